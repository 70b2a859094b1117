#include "app/fontwarmup.h"

#include <fontconfig/fontconfig.h>

namespace korvalin {

// FcInit parses the configuration and maps the caches that the toolkit's font
// database reads next (its own FcInit then finds them loaded). Most of it is
// reading files, which overlaps the display connection and the plugins' loading.
FontWarmUp::FontWarmUp() : m_thread([] { FcInit(); }) {}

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
