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
    for (int size : {32, 64, 128})
        icon.addFile(QStringLiteral(":/icons/korvalin-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace korvalin
