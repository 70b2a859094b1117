#include "ui/appicon.h"

#include "ui/icons/iconpixels.h"

#include <QImage>
#include <QPixmap>

namespace korvalin {

namespace {

QPixmap drawing(const unsigned int* pixels, int size)
{
    // QImage only borrows the words; the pixmap is a copy of its own.
    return QPixmap::fromImage(
        QImage(reinterpret_cast<const uchar*>(pixels), size, size, size * 4, QImage::Format_ARGB32));
}

} // namespace

QIcon applicationIcon()
{
    // Pixels compiled in: reading the PNGs made Qt load every image format plugin first.
    // The window gets the sizes title bars and taskbars ask for, up to twice the
    // design's; the 128 pixel drawing is for the desktop's icon theme only, as
    // converting it for the window slowed the start.
    QIcon icon;
    icon.addPixmap(drawing(IconPixels32, 32));
    icon.addPixmap(drawing(IconPixels64, 64));
    return icon;
}

} // namespace korvalin
