#include "ui/fontprefetch.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace korvalin {

namespace {

constexpr std::array files{
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", // the window's font (Debian 12)
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",  // the same (Debian 13)
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",             // the instruction lines
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",                  // the notices (the toolkit's default)
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",    // the guess button (Debian 12)
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",     // the same (Debian 13)
};

} // namespace

std::span<const char* const> designFontFiles()
{
    return files;
}

void prefetchDesignFontFiles()
{
    for (const char* path : files) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Read-ahead by the kernel: no thread of ours, and nothing waits for it.
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
        ::close(fd);
    }
}

} // namespace korvalin
