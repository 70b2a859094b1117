#include "appicon.h"

// The resources live in a static library, whose registration the linker would
// drop unless something names it; Q_INIT_RESOURCE must stand outside namespaces.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace korvalin {

QIcon applicationIcon()
{
    initIconResources();
    QIcon icon;
    // The window gets the sizes title bars and taskbars ask for, up to twice the
    // design's; the 128 pixel drawing is for the desktop's icon theme only:
    // decoding it for the window cost 5 M instructions before the first notice.
    for (int size : {32, 64})
        icon.addFile(QStringLiteral(":/icons/korvalin-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace korvalin
