/*
 * Opens the Wayland module at run time and hands out its requests. waylandGlue() checks the
 * platform first. Only on Wayland does load() run, once, and its answer is kept.
 */
#include "windowsystem/waylandmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace korvalin {

namespace {

void say(const std::string& problem)
{
    std::fprintf(stderr, "korvalin: %s; boxes are not marked as modal dialogs, maximising is not taken back\n",
                 problem.c_str());
}

const KorvalinWaylandGlue* load()
{
    // Found from the program's own place, as installed or as built, never from a search path.
    const QByteArray path = QFile::encodeName(QDir::cleanPath(
        QCoreApplication::applicationDirPath() + QStringLiteral("/") + QStringLiteral(KORVALIN_WAYLAND_MODULE)));
    // RTLD_NOW makes an unresolved function fail here, not at the first call through it.
    void* module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        say(dlerror()); // names the file
        return nullptr;
    }
    auto entry = reinterpret_cast<const KorvalinWaylandGlue* (*)()>(dlsym(module, KorvalinWaylandGlueSymbol));
    const KorvalinWaylandGlue* glue = entry ? entry() : nullptr;
    if (!glue || glue->version != KorvalinWaylandGlueVersion) {
        say(path.toStdString() + ": not the module this program was built with");
        dlclose(module);
        return nullptr;
    }
    // The module stays open from here on, so the returned pointer holds for the rest of the run.
    return glue;
}

} // namespace

const KorvalinWaylandGlue* waylandGlue()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return nullptr;
    // A null is kept too, so a failed load is neither retried nor reported again.
    static const KorvalinWaylandGlue* const glue = load();
    return glue;
}

} // namespace korvalin
