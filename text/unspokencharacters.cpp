#include "text/unspokencharacters.h"

#include "engine/trick.h"
#include "text/cp1250.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <utility>

namespace korvalin {

namespace {

struct CharacterName {
    char16_t c;
    const char* name;
};

// Every character of Windows-1250 that is neither a letter nor a digit and has
// a name of its own, in code order.
constexpr CharacterName Names[] = {
    {0x20, "razmak"},
    {0x21, "uzvicnik"},
    {0x22, "navodnik"},
    {0x23, "taraba"},
    {0x24, "dolar"},
    {0x25, "procenat"},
    {0x26, "ampersand"},
    {0x27, "apostrof"},
    {0x28, "otvorena zagrada"},
    {0x29, "zatvorena zagrada"},
    {0x2A, "zvezdica"},
    {0x2B, "plus"},
    {0x2C, "zarez"},
    {0x2D, "crtica"},
    {0x2E, "tacka"},
    {0x2F, "kosa crta"},
    {0x3A, "dve tacke"},
    {0x3B, "tacka i zarez"},
    {0x3C, "manje od"},
    {0x3D, "jednako"},
    {0x3E, "vece od"},
    {0x3F, "upitnik"},
    {0x40, "majmunce"},
    {0x5B, "otvorena uglasta zagrada"},
    {0x5C, "obrnuta kosa crta"},
    {0x5D, "zatvorena uglasta zagrada"},
    {0x5E, "kapica"},
    {0x5F, "donja crta"},
    {0x60, "gravis"},
    {0x7B, "otvorena viticasta zagrada"},
    {0x7C, "uspravna crta"},
    {0x7D, "zatvorena viticasta zagrada"},
    {0x7E, "tilda"},
    {0xA0, "tvrdi razmak"},
    {0xA4, "znak valute"},
    {0xA6, "isprekidana uspravna crta"},
    {0xA7, "paragraf"},
    {0xA8, "trema"},
    {0xA9, "znak autorskog prava"},
    {0xAB, "levi dvostruki ugaoni navodnik"},
    {0xAC, "znak negacije"},
    {0xAD, "meka crtica"},
    {0xAE, "registrovani znak"},
    {0xB0, "stepen"},
    {0xB1, "plus minus"},
    {0xB4, "akut"},
    {0xB6, "znak pasusa"},
    {0xB7, "tacka na sredini"},
    {0xB8, "cedilja"},
    {0xBB, "desni dvostruki ugaoni navodnik"},
    {0xD7, "puta"},
    {0xF7, "podeljeno"},
    {0x2C7, "kvacica"},
    {0x2D8, "breve"},
    {0x2D9, "tacka iznad"},
    {0x2DB, "ogonek"},
    {0x2DD, "dvostruki akut"},
    {0x2013, "kratka crta"},
    {0x2014, "duga crta"},
    {0x2018, "levi jednostruki navodnik"},
    {0x2019, "desni jednostruki navodnik"},
    {0x201A, "donji jednostruki navodnik"},
    {0x201C, "levi navodnik"},
    {0x201D, "desni navodnik"},
    {0x201E, "donji navodnik"},
    {0x2020, "krstic"},
    {0x2021, "dvostruki krstic"},
    {0x2022, "znak nabrajanja"},
    {0x2026, "tri tacke"},
    {0x2030, "promil"},
    {0x2039, "levi jednostruki ugaoni navodnik"},
    {0x203A, "desni jednostruki ugaoni navodnik"},
    {0x20AC, "evro"},
    {0x2122, "zastitni znak"},
};

// Never spoken at any punctuation level.
bool isSilent(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:    // soft hyphen and the zero-width marks
    case QChar::Separator_Space: // space, no-break space
        return true;
    default:
        return false;
    }
}

// Spacing accents such as the caron are modifier letters, but readers treat them as symbols.
bool mayBeUnspoken(QChar c)
{
    return !c.isLetterOrNumber() || c.category() == QChar::Letter_Modifier;
}

// The code the program's 8-bit texts give the character, which is what the
// user's table holds; a character from elsewhere (typed into a cell) keeps its
// Unicode number.
int codeOf(QChar c)
{
    static const QHash<char16_t, int> codes = [] {
        QHash<char16_t, int> out;
        for (int code = 1; code < 256; ++code)
            out.insert(fromWindows1250(std::string(1, char(code))).at(0).unicode(), code);
        return out;
    }();
    return codes.value(c.unicode(), c.unicode());
}

QString nameWithoutCode(QChar c)
{
    const auto* end = std::end(Names);
    const auto* found = std::lower_bound(std::begin(Names), end, c.unicode(),
                                         [](const CharacterName& n, char16_t u) { return n.c < u; });
    if (found != end && found->c == c.unicode())
        return QString::fromLatin1(found->name);
    switch (c.category()) {
    case QChar::Other_Control:
        return QStringLiteral("kontrolni znak");
    case QChar::Separator_Space:
        return QStringLiteral("razmak");
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return QStringLiteral("znak interpunkcije");
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return QStringLiteral("simbol");
    default:
        return QStringLiteral("nevidljiv znak");
    }
}

} // namespace

QString characterName(QChar c)
{
    if (!mayBeUnspoken(c))
        return {};
    return nameWithoutCode(c) + QStringLiteral(", kod ") + QString::number(codeOf(c));
}

QString cellAccessibleName(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("prazno");
    // Runs of letters and digits as they are, each other character by name, joined by "; ".
    QStringList parts;
    QString run;
    for (QChar c : text) {
        if (!mayBeUnspoken(c)) {
            run += c;
            continue;
        }
        if (!run.isEmpty())
            parts << std::exchange(run, QString());
        parts << characterName(c);
    }
    if (!run.isEmpty())
        parts << run;
    return parts.join(QStringLiteral("; "));
}

QString spokenNoticeText(const QString& text, bool reveal)
{
    const QString description = noticeDescription(text, reveal);
    if (description.isEmpty())
        return text;
    // The reveal says its symbol in the words its cells use, never the character a second time.
    if (reveal)
        return text.left(QLatin1String(RevealPrefix).size()) + description;
    return text + QStringLiteral(", ") + description;
}

QString noticeDescription(const QString& text, bool reveal)
{
    if (reveal) {
        // Only its symbol, never the two spaces before it; a symbol of code 0 ends the text.
        if (text.size() <= QLatin1String(RevealPrefix).size())
            return QStringLiteral("prazno");
        return characterName(text.back());
    }
    qsizetype start = text.size();
    while (start > 0 && isSilent(text.at(start - 1)))
        --start;
    if (start == text.size())
        return {};
    QStringList names;
    for (qsizetype i = start; i < text.size(); ++i)
        names << characterName(text.at(i));
    return QStringLiteral("na kraju: ") + names.join(QStringLiteral("; "));
}

} // namespace korvalin
