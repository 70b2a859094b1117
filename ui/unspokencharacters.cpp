/*
 * Turns characters without a spoken form into Serbian names with their decimal codes. isUnspoken()
 * decides by Unicode category, and unspokenCharacterName() returns an empty string for the rest,
 * which cellTextDescription() takes as the sign to use the character itself.
 * noticeEndDescription() names only the silent run at the end of a text.
 */
#include "unspokencharacters.h"

#include <QStringList>

namespace korvalin {

namespace {

bool isUnspoken(QChar c)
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

} // namespace

QString unspokenCharacterName(QChar c)
{
    if (!isUnspoken(c))
        return {};
    QString name;
    switch (c.unicode()) {
    case 0x20:
        name = QStringLiteral("razmak");
        break;
    case 0xA0:
        name = QStringLiteral("tvrdi razmak");
        break;
    case 0xAD:
        name = QStringLiteral("meka crtica");
        break;
    default:
        name =
            c.category() == QChar::Other_Control ? QStringLiteral("kontrolni znak") : QStringLiteral("nevidljiv znak");
        break;
    }
    // The cells' characters come from an 8-bit set whose silent codes keep their numbers.
    return name + QStringLiteral(", kod ") + QString::number(c.unicode());
}

QString cellTextDescription(const QString& text)
{
    QStringList parts;
    bool anyUnspoken = false;
    for (QChar c : text) {
        const QString name = unspokenCharacterName(c);
        anyUnspoken = anyUnspoken || !name.isEmpty();
        parts << (name.isEmpty() ? QString(c) : name);
    }
    // "a" followed by a space gives "a; razmak, kod 32", while "ab" gives nothing.
    return anyUnspoken ? parts.join(QStringLiteral("; ")) : QString();
}

QString noticeEndDescription(const QString& text)
{
    // Walks back to the first character of the silent tail. "Da", a space and a line feed stop at
    // 2 and give "na kraju: razmak, kod 32; kontrolni znak, kod 10"; a wholly silent text is named
    // from its start.
    qsizetype start = text.size();
    while (start > 0 && isUnspoken(text.at(start - 1)))
        --start;
    if (start == text.size())
        return {};
    QStringList names;
    for (qsizetype i = start; i < text.size(); ++i)
        names << unspokenCharacterName(text.at(i));
    return QStringLiteral("na kraju: ") + names.join(QStringLiteral("; "));
}

} // namespace korvalin
