#include "ui/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace korvalin {

namespace {

// Liberation Sans has Arial's metrics; the others are its nearest look-alikes.
QStringList arialLike()
{
    return {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Nimbus Sans"),
            QStringLiteral("DejaVu Sans")};
}

// Arial Black's stand-ins, nearest first: DejaVu Sans Bold sets the two
// instruction lines within 4 % of Arial Black's widths; the Black and Heavy
// faces of Debian's free fonts (Inter, Lato, Roboto, League Spartan) and
// Liberation Sans Bold are 11 to 20 % narrower.
QStringList arialBlackLike()
{
    return QStringList{QStringLiteral("DejaVu Sans")} + arialLike();
}

// The design's family where it is installed, else the first installed look-alike.
// Asking for an installed family by name lets the toolkit take the face straight from
// its database; a Windows name that is not installed makes it first ask fontconfig to
// sort every installed font as a fallback for it (FcFontSort, for each of the three
// fonts, all before the window can be painted; bench/README.md has the cost).
QString installedFamily(const QString& design, const QStringList& lookAlikes)
{
    static const QStringList installed = QFontDatabase::families();
    if (installed.contains(design, Qt::CaseInsensitive))
        return design;
    for (const QString& family : lookAlikes)
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    return design; // none of them: fontconfig's own choice
}

QFont pixelFont(const QString& design, int pixels, QFont::Weight weight, const QStringList& lookAlikes = arialLike())
{
    QFont font(installedFamily(design, lookAlikes));
    font.setPixelSize(pixels);
    font.setWeight(weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

void installFontSubstitutes()
{
    // Without these, fontconfig answers the Windows names with its default sans
    // (DejaVu Sans), whose wider digits run the two-digit labels into their cells.
    // The window's own fonts name installed families already (see installedFamily);
    // these keep any other font that names the Windows families on the same faces.
    for (const char* windowsFamily : {"MS Sans Serif", "Arial"})
        QFont::insertSubstitutions(QLatin1String(windowsFamily), arialLike());
    QFont::insertSubstitutions(QStringLiteral("Arial Black"), arialBlackLike());
}

QFont windowFont()
{
    return pixelFont(QStringLiteral("MS Sans Serif"), 11, QFont::Normal);
}

// Arial Black is the Black weight class; where the substitute has no black face
// (DejaVu Sans has none), the font matcher takes its heaviest, the bold one.
QFont instructionFont()
{
    return pixelFont(QStringLiteral("Arial Black"), 13, QFont::Black, arialBlackLike());
}

QFont guessButtonFont()
{
    return pixelFont(QStringLiteral("Arial"), 19, QFont::Bold);
}

} // namespace korvalin
