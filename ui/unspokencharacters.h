// Names for the characters a screen reader reads as nothing (control codes,
// spaces, the soft hyphen), so that cells holding them can still be told apart.
#pragma once

#include <QString>

namespace korvalin {

// The spoken name of a character that has no glyph to read, with its code
// ("razmak, kod 32"); empty for a character a screen reader speaks itself.
QString unspokenCharacterName(QChar c);

// The accessible description of a cell's text: empty while every character is
// spoken, otherwise each character in turn, the silent ones by name.
QString cellTextDescription(const QString& text);

// The accessible description of a notice: the silent characters that end it,
// which a screen reader would drop after the last spoken word; empty if none.
QString noticeEndDescription(const QString& text);

} // namespace korvalin
