#include "text/symbolmarks.h"

namespace korvalin {

namespace {

// The replacement character, Unicode's mark for a character that cannot be
// shown: the fonts the program depends on all draw it. (Control Pictures would
// tell the codes apart, but no font of a plain Debian desktop has them, and a
// missing glyph is the empty box this mark is there to avoid.)
constexpr QChar Mark(char16_t(0xfffd));

bool hasNoGlyph(char16_t u)
{
    if (u == u'\t' || u == u'\n' || u == u'\r')
        return false;
    // The C0 controls, delete, and the C1 controls (as which the five codes
    // Windows-1250 leaves undefined arrive).
    return u < 0x20 || (u >= 0x7f && u <= 0x9f);
}

} // namespace

QString withVisibleMarks(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (hasNoGlyph(c.unicode()))
            c = Mark;
    return out;
}

} // namespace korvalin
