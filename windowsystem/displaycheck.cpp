#include "windowsystem/displaycheck.h"

#include "windowsystem/platformfailure.h"

#include <QString>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace korvalin {

namespace {

constexpr const char* HowToGetOne = "start KORVALIN from a desktop session, or over ssh with X forwarding (ssh -X)";

std::string_view env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct Choice {
    std::string_view platform; // as Qt will pick it; may be a list of fallbacks
    std::string_view display;  // -display, if given
};

// The platform the way QGuiApplication picks it: -platform, else QT_QPA_PLATFORM,
// else Wayland in a Wayland session, else xcb.
Choice platformChoice(int argc, char** argv)
{
    Choice choice{"xcb", {}};
    if (env("XDG_SESSION_TYPE") == "wayland")
        choice.platform = "wayland";
    if (!env("QT_QPA_PLATFORM").empty())
        choice.platform = env("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.substr(0, 2) == "--")
            arg.remove_prefix(1);
        if (arg == "-platform")
            choice.platform = argv[i + 1];
        else if (arg == "-display")
            choice.display = argv[i + 1];
    }
    return choice;
}

// Connects and disconnects. A server that refuses the client says why, and
// libxcb writes that reason straight to stderr; it is taken from there into the
// one line the program prints instead.
int tryConnect(const std::string& display, std::string& refusal)
{
    int pipe[2];
    const int savedStderr = ::dup(STDERR_FILENO);
    const bool captured = savedStderr >= 0 && ::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) == 0;
    if (captured)
        ::dup2(pipe[1], STDERR_FILENO);
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (captured) {
        ::dup2(savedStderr, STDERR_FILENO);
        char text[512]; // a server's reason is at most 255 bytes
        const ssize_t n = ::read(pipe[0], text, sizeof text);
        if (n > 0)
            refusal.assign(text, size_t(n));
        while (!refusal.empty() && (refusal.back() == '\n' || refusal.back() == ' '))
            refusal.pop_back();
        ::close(pipe[0]);
        ::close(pipe[1]);
    }
    if (savedStderr >= 0)
        ::close(savedStderr);
    return error;
}

} // namespace

std::string displayProblem(int argc, char** argv)
{
    const Choice choice = platformChoice(argc, argv);
    // A list ("wayland;xcb") falls back from one to the next: left to Qt.
    const std::string_view plugin = choice.platform.substr(0, choice.platform.find(':'));
    if (plugin != "xcb")
        return {};

    const std::string display(choice.display.empty() ? env("DISPLAY") : choice.display);
    if (display.empty())
        return std::string("korvalin: no X display: DISPLAY is not set; ") + HowToGetOne;
    std::string refusal;
    const int error = tryConnect(display, refusal);
    if (error == 0)
        return {};
    std::string reason = "no X server answers there, or it refused the connection (check DISPLAY and XAUTHORITY)";
    if (!refusal.empty())
        reason = "the server refused the connection (\"" + refusal + "\"; check XAUTHORITY)";
    else if (error == XCB_CONN_CLOSED_PARSE_ERR)
        reason = "not a display name";
    else if (error == XCB_CONN_CLOSED_INVALID_SCREEN)
        reason = "the server has no such screen";
    return "korvalin: cannot open the X display \"" + display + "\": " + reason + "; " + HowToGetOne;
}

namespace {

QtMessageHandler qtHandler = nullptr;

void onStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg)
        return qtHandler(type, context, message);
    // Qt's own text advises reinstalling; what is wrong is that no window system answered.
    const std::string line = platformFailure(env("QT_QPA_PLATFORM"), message.toStdString(), HowToGetOne);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    ::_exit(1);
}

} // namespace

void failStartCleanly()
{
    qtHandler = qInstallMessageHandler(onStartMessage);
}

void stopFailingStartCleanly()
{
    qInstallMessageHandler(qtHandler);
}

} // namespace korvalin
