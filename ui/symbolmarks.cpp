#include "symbolmarks.h"

namespace korvalin {

namespace {

// Control Pictures for the C0 controls and delete; the replacement character
// for the C1 codes, which have no pictures (the five codes Windows-1250 leaves
// undefined arrive as these).
QChar markFor(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\n' || u == u'\r')
        return c;
    if (u < 0x20)
        return QChar(char16_t(0x2400 + u));
    if (u == 0x7f)
        return QChar(char16_t(0x2421));
    if (u >= 0x80 && u <= 0x9f)
        return QChar(char16_t(0xfffd));
    return c;
}

} // namespace

QString withVisibleMarks(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = markFor(c);
    return out;
}

} // namespace korvalin
