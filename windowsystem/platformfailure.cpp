/*
 * Picks the line to print from two texts: the requested platforms, separated by semicolons, and
 * the plugin list inside Qt's fatal message. The package advice needs both a request for Wayland
 * and a list naming no Wayland plugin; otherwise the caller's hint ends the line.
 */
#include "windowsystem/platformfailure.h"

#include <vector>

namespace korvalin {

namespace {

constexpr std::string_view AvailableList = "Available platform plugins are: ";

// The parts are views into text, whose characters must outlive them; empty text gives one empty
// part.
std::vector<std::string_view> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> parts;
    for (size_t end; (end = text.find(separator)) != std::string_view::npos; text.remove_prefix(end + separator.size()))
        parts.push_back(text.substr(0, end));
    parts.push_back(text);
    return parts;
}

bool isWayland(std::string_view plugin)
{
    return plugin.substr(0, 7) == "wayland";
}

// Qt names every plugin it found ("..., wayland-egl, wayland, xcb."); a
// message without that list tells nothing.
bool waylandPluginMissing(std::string_view requested, std::string_view qtFatal)
{
    bool askedForWayland = false;
    // Options after a colon are cut off: "xcb:option" is compared as "xcb".
    for (std::string_view platform : split(requested, ";"))
        askedForWayland = askedForWayland || isWayland(platform.substr(0, platform.find(':')));
    const size_t start = qtFatal.find(AvailableList);
    if (!askedForWayland || start == std::string_view::npos)
        return false;
    std::string_view list = qtFatal.substr(start + AvailableList.size());
    // The list ends at the full stop or line break, so "wayland, xcb." yields "wayland" and "xcb".
    list = list.substr(0, list.find_first_of(".\n"));
    for (std::string_view plugin : split(list, ", "))
        if (isWayland(plugin))
            return false;
    return true;
}

} // namespace

std::string platformFailure(std::string_view requested, std::string_view qtFatal, std::string_view howToGetOne)
{
    if (waylandPluginMissing(requested, qtFatal))
        return "korvalin: cannot open a window system: Qt's Wayland platform plugin is not installed; "
               "install the package qt6-wayland";
    return "korvalin: cannot open a window system: no Qt platform plugin could connect (see above); " +
           std::string(howToGetOne);
}

} // namespace korvalin
