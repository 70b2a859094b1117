// Loads fontconfig's configuration and font caches on a thread of their own while
// the application connects to the window system, so that the window's fonts find
// them ready instead of loading them first.
#pragma once

#include <thread>

namespace korvalin {

class FontWarmUp {
public:
    FontWarmUp(); // starts loading
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Returns once fontconfig is loaded; call before anything asks the toolkit for a font.
    void wait();
    // Whether loading started: false where the toolkit has no fontconfig to call.
    bool started() const { return m_started; }

private:
    std::thread m_thread;
    bool m_started = false;
};

} // namespace korvalin
