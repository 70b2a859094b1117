// Names for the characters a screen reader may read as nothing: control codes,
// spaces and invisible marks, which no reader speaks, and punctuation and
// symbols, which readers leave out at their default punctuation level.
#pragma once

#include <QString>

namespace korvalin {

// The spoken name of such a character with its code ("uzvicnik, kod 33");
// empty for letters and digits, which every reader speaks.
QString characterName(QChar c);

// What a cell holds as a reader should say it, letters and digits as they
// are and every other character by name; "prazno" when it is empty. The
// cell's accessible name is its number and this.
QString cellAccessibleName(const QString& text);

// The accessible description of a notice. For the reveal (the notice the guess
// button opens: its prefix and the symbol), the symbol it names if a reader may
// leave it unspoken ("uzvicnik, kod 33"), or "prazno" for none; for any other
// text the silent characters that end it ("na kraju: razmak, kod 32"). Empty
// otherwise.
QString noticeDescription(const QString& text, bool reveal);

// A notice's text as a reader should speak it: the text followed by its
// description, and for the reveal of a symbol a reader may leave unspoken the
// sentence with the symbol's name in place of the symbol ("Zamislili ste znak
// uzvicnik, kod 33").
QString spokenNoticeText(const QString& text, bool reveal);

} // namespace korvalin
