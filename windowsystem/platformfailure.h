// The one line printed when no Qt platform plugin could start: what is missing,
// where that can be told from the platform asked for and Qt's own fatal text.
#pragma once

#include <string>
#include <string_view>

namespace korvalin {

// requested is QT_QPA_PLATFORM's value ("wayland", "wayland;xcb", "xcb:option");
// qtFatal is Qt's fatal message, which lists the platform plugins it found;
// howToGetOne ends the line where nothing more precise can be said.
std::string platformFailure(std::string_view requested, std::string_view qtFatal, std::string_view howToGetOne);

} // namespace korvalin
