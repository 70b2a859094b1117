#include "app/fontwarmup.h"

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

namespace korvalin {

namespace {

// The toolkit's own fontconfig, looked up rather than linked: a library the program
// named itself would be searched for every symbol the libraries look up at load.
decltype(&FcInit) fontconfigInit()
{
    return reinterpret_cast<decltype(&FcInit)>(::dlsym(RTLD_DEFAULT, "FcInit"));
}

} // namespace

// FcInit parses the configuration and maps the caches that the toolkit's font
// database reads next (its own FcInit then finds them loaded). Most of it is
// reading files, which overlaps the display connection and the plugins' loading.
FontWarmUp::FontWarmUp()
{
    if (const auto init = fontconfigInit()) {
        m_thread = std::thread(init);
        m_started = true;
    }
}

FontWarmUp::~FontWarmUp()
{
    wait();
}

void FontWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace korvalin
