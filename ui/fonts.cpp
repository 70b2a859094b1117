#include "fonts.h"

#include <QStringList>

namespace korvalin {

void installFontSubstitutes()
{
    // Without these, fontconfig answers the Windows names with its default sans
    // (DejaVu Sans), whose wider digits run the two-digit labels into their cells.
    // Liberation Sans has Arial's metrics; where the real fonts exist they win.
    const QStringList arialLike = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                   QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), arialLike);
    QFont::insertSubstitutions(QStringLiteral("Arial"), arialLike);
    QFont::insertSubstitutions(QStringLiteral("Arial Black"), arialLike);
}

namespace {
QFont pixelFont(const QString& family, int pixels, QFont::Weight weight)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
} // namespace

QFont windowFont()
{
    return pixelFont(QStringLiteral("MS Sans Serif"), 11, QFont::Normal);
}

// Arial Black is the Black weight class; where the substitute has no black face
// (Liberation Sans has none), the font matcher takes its heaviest, the bold one.
QFont instructionFont()
{
    return pixelFont(QStringLiteral("Arial Black"), 13, QFont::Black);
}

QFont guessButtonFont()
{
    return pixelFont(QStringLiteral("Arial"), 19, QFont::Bold);
}

} // namespace korvalin
