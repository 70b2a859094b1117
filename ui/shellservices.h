// What the message box needs of the application shell: the title for every
// box and the terminate request that closes open boxes.
#pragma once

#include <QString>

namespace korvalin {

class ShellServices {
public:
    virtual ~ShellServices() = default;
    virtual QString title() const = 0;
    virtual bool terminateRequested() const = 0;
};

} // namespace korvalin
