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

// FcInit reads and parses the configuration and maps the caches that the toolkit's
// font database reads next (its own FcInit then finds them loaded); on this thread
// that work overlaps the main thread's display connection and plugin loading.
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
