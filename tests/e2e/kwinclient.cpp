// KWin's side of a Plasma desktop for the end-to-end tests, as one Wayland
// client: the window list that Plasma's task manager reads
// (org_kde_plasma_window_management) and the input that a user gives (KWin's
// fake input). KWin offers both only to a program that a desktop file names
// with X-KDE-Wayland-Interfaces.
//
// Commands on standard input, one a line; each answer ends with a line ".":
//   windows                 one line per window: uuid, pid, state flags, parent uuid
//                           or "-", geometry x,y,w,h and title, tab-separated
//   stacking                the windows' uuids, bottom to top, separated by ";"
//   activate|minimise|restore|maximise|close UUID
//   key CODE...             Linux input key codes, pressed in turn, released backwards
//   click X Y               the left button at a point of the screen
// An answer that is an error is one line starting "error:".
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fake-input-client-protocol.h"
#include "plasma-window-management-client-protocol.h"

namespace {

constexpr std::uint32_t ButtonLeft = 0x110; // BTN_LEFT
// Both values serve key and button requests alike; the fake input takes the same pressed and
// released numbers for each.
constexpr std::uint32_t Pressed = 1;
constexpr std::uint32_t Released = 0;

// What KWin has said about one window so far. Only uuid is known when the record is made; the
// other fields hold these defaults until their events arrive, so a fresh window can show an empty
// title and a 0,0,0,0 geometry.
struct Window {
    std::string uuid;
    std::string title;
    std::uint32_t pid = 0;
    std::uint32_t state = 0;
    // A key into Client::windows, not an owned object; null for a window without a parent.
    // printWindows() turns it into a uuid only when it prints.
    org_kde_plasma_window* parent = nullptr;
    int x = 0, y = 0;
    std::uint32_t width = 0, height = 0;
    // Set when the window is gone. The record stays in the map, so events still on their way find
    // it, and printWindows() and proxyOf() pass over it.
    bool unmapped = false;
};

// The state shared by the event callbacks and the commands. All listeners are added with null user
// data, so the callbacks reach it through the one global object.
struct Client {
    wl_display* display = nullptr;
    org_kde_plasma_window_management* management = nullptr;
    org_kde_kwin_fake_input* input = nullptr;
    // Ordered by proxy address, so the "windows" answer is in no meaningful order; the stacking
    // order comes only from the string below.
    std::map<org_kde_plasma_window*, std::unique_ptr<Window>> windows;
    std::string stacking; // the windows' uuids, bottom to top, separated by ";"
};

Client client;

// Returns null for a proxy without a record. The window callbacks use the result unchecked, which
// holds because a record is stored before events for its proxy can be dispatched and is never
// erased.
Window* windowOf(org_kde_plasma_window* proxy)
{
    auto found = client.windows.find(proxy);
    return found == client.windows.end() ? nullptr : found->second.get();
}

// Fits any window event whatever its arguments. libwayland aborts when an event arrives whose
// listener entry is null, so even events of no interest need a function.
template <typename... Args> void ignore(void*, org_kde_plasma_window*, Args...) {}

// Each handler copies its value into the record and does no more; strings must be copied, since
// the event's text lasts only for the call.
const org_kde_plasma_window_listener windowListener = {
    .title_changed = [](void*, org_kde_plasma_window* w, const char* title) { windowOf(w)->title = title; },
    .app_id_changed = ignore<const char*>,
    .state_changed = [](void*, org_kde_plasma_window* w, std::uint32_t flags) { windowOf(w)->state = flags; },
    .virtual_desktop_changed = ignore<std::int32_t>,
    .themed_icon_name_changed = ignore<const char*>,
    .unmapped = [](void*, org_kde_plasma_window* w) { windowOf(w)->unmapped = true; },
    .initial_state = ignore<>,
    .parent_window = [](void*, org_kde_plasma_window* w,
                        org_kde_plasma_window* parent) { windowOf(w)->parent = parent; },
    .geometry =
        [](void*, org_kde_plasma_window* w, std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
            Window* window = windowOf(w);
            window->x = x;
            window->y = y;
            window->width = width;
            window->height = height;
        },
    .icon_changed = ignore<>,
    .pid_changed = [](void*, org_kde_plasma_window* w, std::uint32_t pid) { windowOf(w)->pid = pid; },
    .virtual_desktop_entered = ignore<const char*>,
    .virtual_desktop_left = ignore<const char*>,
    .application_menu = ignore<const char*, const char*>,
    .activity_entered = ignore<const char*>,
    .activity_left = ignore<const char*>,
    .resource_name_changed = ignore<const char*>,
};

// Windows are followed by uuid, so the events that carry numeric ids are empty. The interface is
// bound at version 13, which keeps events added in later versions from being sent to this
// listener.
const org_kde_plasma_window_management_listener managementListener = {
    .show_desktop_changed = [](void*, org_kde_plasma_window_management*, std::uint32_t) {},
    .window = [](void*, org_kde_plasma_window_management*, std::uint32_t) {},
    .stacking_order_changed = [](void*, org_kde_plasma_window_management*, wl_array*) {},
    .stacking_order_uuid_changed = [](void*, org_kde_plasma_window_management*,
                                      const char* uuids) { client.stacking = uuids; },
    .window_with_uuid =
        [](void*, org_kde_plasma_window_management* management, std::uint32_t, const char* uuid) {
            // The request creates the proxy at once, but the window's title, state and other
            // details can come only in a later round trip. Record and listener must both be in
            // place before this callback returns to the dispatcher.
            org_kde_plasma_window* proxy = org_kde_plasma_window_management_get_window_by_uuid(management, uuid);
            auto window = std::make_unique<Window>();
            window->uuid = uuid;
            client.windows[proxy] = std::move(window);
            org_kde_plasma_window_add_listener(proxy, &windowListener, nullptr);
        },
};

// Called for each global during the first round trip in main(). Binding a version above the
// announced one is a protocol error, so an interface that is too old is passed over; its pointer
// stays null and main() reports it as not offered.
void global(void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
{
    if (std::strcmp(interface, org_kde_plasma_window_management_interface.name) == 0 && version >= 13) {
        client.management = static_cast<org_kde_plasma_window_management*>(
            wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface, 13));
        org_kde_plasma_window_management_add_listener(client.management, &managementListener, nullptr);
    } else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        client.input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
    }
}

const wl_registry_listener registryListener = {global, [](void*, wl_registry*, std::uint32_t) {}};

void printWindows()
{
    for (const auto& [proxy, window] : client.windows) {
        if (window->unmapped)
            continue;
        // The parent may itself be unmapped; its record is still there, so its uuid is printed all
        // the same.
        const Window* parent = window->parent ? windowOf(window->parent) : nullptr;
        // The title comes last because it is free text: a tab inside it cannot shift the fields
        // before it. State is the raw flag word in decimal.
        std::printf("%s\t%u\t%u\t%s\t%d,%d,%u,%u\t%s\n", window->uuid.c_str(), window->pid, window->state,
                    parent ? parent->uuid.c_str() : "-", window->x, window->y, window->width, window->height,
                    window->title.c_str());
    }
}

// Finds a window that is still mapped by its uuid, or returns null, so a command cannot be sent to
// a window that has gone.
org_kde_plasma_window* proxyOf(const std::string& uuid)
{
    for (const auto& [proxy, window] : client.windows)
        if (window->uuid == uuid && !window->unmapped)
            return proxy;
    return nullptr;
}

// One command; returns an error text, or an empty one.
std::string run(const std::string& line)
{
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "windows") {
        printWindows();
        return {};
    }
    if (command == "stacking") {
        std::printf("%s\n", client.stacking.c_str());
        return {};
    }
    if (command == "key") {
        std::vector<std::uint32_t> codes;
        // Codes are read as decimal numbers, up to the first word that is not one or the end of
        // the line.
        for (std::uint32_t code; words >> code;)
            codes.push_back(code);
        for (std::uint32_t code : codes)
            org_kde_kwin_fake_input_keyboard_key(client.input, code, Pressed);
        // Releasing backwards keeps a modifier down until the key it modifies is up: "key 29 46"
        // sends 29 down, 46 down, 46 up, 29 up.
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            org_kde_kwin_fake_input_keyboard_key(client.input, *code, Released);
        return {};
    }
    if (command == "click") {
        double x = 0, y = 0;
        words >> x >> y;
        // The button requests carry no position, so the pointer has to be moved first. Wayland's
        // fixed-point numbers have steps of 1/256: 100.5 is sent as 25728.
        org_kde_kwin_fake_input_pointer_motion_absolute(client.input, wl_fixed_from_double(x), wl_fixed_from_double(y));
        org_kde_kwin_fake_input_button(client.input, ButtonLeft, Pressed);
        org_kde_kwin_fake_input_button(client.input, ButtonLeft, Released);
        return {};
    }
    // The remaining commands all need a window, and it is looked up before the command word is
    // checked. A misspelt command with an unknown uuid is therefore answered with "no window", not
    // "unknown command".
    std::string uuid;
    words >> uuid;
    org_kde_plasma_window* window = proxyOf(uuid);
    if (!window)
        return "error: no window " + uuid;
    // Each pair is a mask of the flags to change and their new values. "restore" has the minimised
    // flag in the mask and 0 as value, which clears that flag and leaves the others, such as
    // maximised, alone.
    const std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> states = {
        {"activate", {ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE, ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE}},
        {"minimise",
         {ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED, ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED}},
        {"restore", {ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED, 0}},
        {"maximise",
         {ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MAXIMIZED, ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MAXIMIZED}},
    };
    // Closing is a request of its own, not a state flag. The window stays in the list until KWin
    // reports it unmapped.
    if (command == "close") {
        org_kde_plasma_window_close(window);
        return {};
    }
    const auto state = states.find(command);
    if (state == states.end())
        return "error: unknown command " + command;
    // The record's state is not touched here; it changes when KWin sends state_changed, so a later
    // "windows" shows what KWin really did.
    org_kde_plasma_window_set_state(window, state->second.first, state->second.second);
    return {};
}

} // namespace

int main()
{
    // A null name makes libwayland take the display from the environment.
    client.display = wl_display_connect(nullptr);
    if (!client.display) {
        std::fprintf(stderr, "kwinclient: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(client.display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    // Waits until the registry has announced its globals, so that a pointer still null afterwards
    // means the interface was not offered.
    wl_display_roundtrip(client.display);
    if (!client.management || !client.input) {
        std::fprintf(stderr, "kwinclient: KWin offers %s%s to this program\n",
                     client.management ? "" : "no window list ", client.input ? "" : "no fake input");
        return 1;
    }
    // Has to come before any key or click, as KWin accepts fake input only from a client that has
    // introduced itself.
    org_kde_kwin_fake_input_authenticate(client.input, "korvalin e2e", "the end-to-end tests' input");
    // Brings in the announcements of the windows already open. The requests made for them go out
    // with the next round trip, the one before the first command's answer, which fetches their
    // details.
    wl_display_roundtrip(client.display);
    // Ends with "." like any answer, so the reader can wait for it in the same way.
    std::printf("ready\n.\n");
    // Standard output to a pipe is buffered in blocks; without the flush the other side would wait
    // for ever.
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
        // Everything KWin has said so far is read before the answer.
        if (wl_display_roundtrip(client.display) < 0) {
            std::fprintf(stderr, "kwinclient: KWin closed the connection\n");
            return 1;
        }
        const std::string error = run(line);
        // Sends the command's requests and waits until KWin has handled them, so the answer is not
        // printed ahead of that.
        wl_display_roundtrip(client.display);
        // Success adds only the closing "."; an error gives its own line first, as in "error: no
        // window abc" and then ".".
        std::printf("%s%s.\n", error.c_str(), error.empty() ? "" : "\n");
        std::fflush(stdout);
    }
    return 0;
}
