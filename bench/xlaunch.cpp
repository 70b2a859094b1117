// xlaunch: starts one X client and times it with X events, not screenshots.
// It watches the root window, notes every top-level window the client creates,
// and stamps the moment each becomes mapped and viewable (the window manager's
// frame mapped too). Used by the start-up, instruction and exit benchmarks.
//
//   xlaunch wait-wm [seconds]        wait until a window manager is up
//   xlaunch park-pointer             move the pointer to the screen's top-left corner
//   xlaunch start [options] -- cmd   time cmd's first window and first notice
//   xlaunch exit  [options] -- cmd   time a close request to process exit
//
// Options: --notice dialog|first (what counts as the notice: the first dialog-type
// window, or the first window at all), --timeout seconds (for each window to come),
// --exit-timeout seconds (exit: for the program to end), --on-notice 'shell command'
// (start: run at the notice, %p is the pid), --stamps library (start: preload it into
// the program, see stamps.cpp), --close-notices n (exit: close that many
// notices through the window manager first), --by close|term (exit: the window
// manager's close request to the main window, or SIGTERM).
//
// start prints "window_ms notice_ms peak_rss_kib"; exit prints "exit_ms status" and
// returns 3 when the program outlives the request.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "xlaunch: %s\n", what.c_str());
    std::exit(2);
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

class Display {
public:
    Display()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            fail("cannot open the display");
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        m_idMask = setup->resource_id_mask;
        m_ownBase = setup->resource_id_base;
    }
    ~Display() { xcb_disconnect(m_c); }

    xcb_connection_t* c() const { return m_c; }
    xcb_window_t root() const { return m_root; }
    uint32_t base(xcb_window_t w) const { return w & ~m_idMask; }
    uint32_t ownBase() const { return m_ownBase; }

    xcb_atom_t atom(const char* name) const
    {
        Reply<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr),
            &std::free);
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The first 32-bit values of a property, empty when it is missing.
    std::vector<uint32_t> property32(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) const
    {
        Reply<xcb_get_property_reply_t> r(
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, prop, type, 0, 32), nullptr), &std::free);
        std::vector<uint32_t> out;
        if (r && r->format == 32) {
            auto* v = static_cast<uint32_t*>(xcb_get_property_value(r.get()));
            out.assign(v, v + xcb_get_property_value_length(r.get()) / 4);
        }
        return out;
    }

    bool viewable(xcb_window_t w) const
    {
        Reply<xcb_get_window_attributes_reply_t> r(
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr), &std::free);
        return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    bool overrideRedirect(xcb_window_t w) const
    {
        Reply<xcb_get_window_attributes_reply_t> r(
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr), &std::free);
        return !r || r->override_redirect;
    }

    void select(xcb_window_t w, uint32_t mask) const { xcb_change_window_attributes(m_c, w, XCB_CW_EVENT_MASK, &mask); }

    // The window manager's check window, or 0 while none is up.
    xcb_window_t wmCheck() const
    {
        const auto v = property32(m_root, atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
        return v.empty() ? 0 : v[0];
    }

    // What a pager or a title-bar close button asks of the window manager.
    void requestClose(xcb_window_t w) const
    {
        xcb_client_message_event_t ev = {};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = atom("_NET_CLOSE_WINDOW");
        ev.data.data32[0] = XCB_CURRENT_TIME;
        ev.data.data32[1] = 2; // source: pager, which the window manager always honours
        xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(m_c);
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root;
    uint32_t m_idMask;
    uint32_t m_ownBase;
};

// The client's top-level windows, in the order they became viewable.
struct Shown {
    xcb_window_t window;
    bool dialog;
    double ms;
};

class Launch {
public:
    Launch(Display& d, char** argv, const char* stamps = nullptr) : m_d(d)
    {
        m_wmBase = d.base(d.wmCheck());
        d.select(d.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
        m_timeline = std::getenv("XLAUNCH_TIMELINE") != nullptr;
        m_activeWindow = d.atom("_NET_ACTIVE_WINDOW");
        xcb_aux_sync();
        m_dialogType = d.atom("_NET_WM_WINDOW_TYPE_DIALOG");
        m_windowType = d.atom("_NET_WM_WINDOW_TYPE");

        m_t0 = Clock::now();
        m_pid = fork();
        if (m_pid < 0)
            fail("fork failed");
        if (m_pid == 0) {
            if (stamps) {
                // The preloaded stamps count from the same moment, on the same clock.
                setenv("XLAUNCH_T0_NS",
                       std::to_string(
                           std::chrono::duration_cast<std::chrono::nanoseconds>(m_t0.time_since_epoch()).count())
                           .c_str(),
                       1);
                setenv("LD_PRELOAD", stamps, 1);
            }
            execvp(argv[0], argv);
            std::fprintf(stderr, "xlaunch: cannot run %s: %s\n", argv[0], std::strerror(errno));
            _exit(127);
        }
        m_pidfd = int(syscall(SYS_pidfd_open, m_pid, 0));
    }

    pid_t pid() const { return m_pid; }
    Clock::time_point t0() const { return m_t0; }
    const std::vector<Shown>& shown() const { return m_shown; }
    bool exited() const { return m_exited; }
    int status() const { return m_status; }
    Clock::time_point exitAt() const { return m_exitAt; }

    // Processes events until pred() holds, the client exits or the deadline passes.
    template <typename Pred> bool waitFor(Pred pred, double seconds)
    {
        const auto deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (!pred()) {
            if (m_exited)
                return false;
            if (!pumpOnce(deadline))
                return false;
        }
        return true;
    }

    // Waits for the client to end; returns false at the deadline.
    bool waitExit(double seconds)
    {
        const auto deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (!m_exited) {
            if (!pumpOnce(deadline))
                return false;
        }
        return true;
    }

    const Shown* firstDialog(size_t after = 0) const
    {
        size_t seen = 0;
        for (const Shown& s : m_shown)
            if (s.dialog && seen++ >= after)
                return &s;
        return nullptr;
    }

    bool stillViewable(xcb_window_t w) const { return m_d.viewable(w); }

    void xcb_aux_sync() const { free(xcb_get_input_focus_reply(m_d.c(), xcb_get_input_focus(m_d.c()), nullptr)); }

private:
    bool pumpOnce(Clock::time_point deadline)
    {
        xcb_flush(m_d.c());
        if (xcb_generic_event_t* ev = xcb_poll_for_event(m_d.c())) {
            handle(ev);
            free(ev);
            return true;
        }
        const double left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fds[2] = {{xcb_get_file_descriptor(m_d.c()), POLLIN, 0}, {m_pidfd, POLLIN, 0}};
        const int n = m_pidfd >= 0 ? 2 : 1;
        // Without a pidfd the exit is noticed by polling every 5 ms.
        const int timeout = m_pidfd >= 0 ? int(left) + 1 : std::min(int(left) + 1, 5);
        poll(fds, n, timeout);
        if (xcb_connection_has_error(m_d.c()))
            fail("lost the display");
        reap();
        if (xcb_generic_event_t* ev = xcb_poll_for_event(m_d.c())) {
            handle(ev);
            free(ev);
        }
        return true;
    }

    void reap()
    {
        if (m_exited)
            return;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exitAt = Clock::now();
            m_exited = true;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }

    void handle(xcb_generic_event_t* ev)
    {
        switch (ev->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            auto* e = reinterpret_cast<xcb_create_notify_event_t*>(ev);
            const uint32_t b = m_d.base(e->window);
            if (e->parent == m_d.root() && !e->override_redirect && b != m_wmBase && b != m_d.ownBase()) {
                m_candidates[e->window] = false;
                m_d.select(e->window, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE);
                note("created", e->window);
            }
            break;
        }
        case XCB_FOCUS_IN:
            note("focus in", reinterpret_cast<xcb_focus_in_event_t*>(ev)->event);
            break;
        case XCB_PROPERTY_NOTIFY: {
            auto* e = reinterpret_cast<xcb_property_notify_event_t*>(ev);
            if (e->window == m_d.root() && e->atom == m_activeWindow) {
                const auto v = m_d.property32(m_d.root(), m_activeWindow, XCB_ATOM_WINDOW);
                note("active window", v.empty() ? 0 : v[0]);
            }
            break;
        }
        case XCB_DESTROY_NOTIFY:
            m_candidates.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window);
            break;
        case XCB_MAP_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
            checkCandidates();
            break;
        default:
            break;
        }
    }

    // A window counts once it and every ancestor (the frame) are mapped.
    void checkCandidates()
    {
        for (auto& [w, seen] : m_candidates) {
            if (seen || !m_d.viewable(w))
                continue;
            seen = true;
            const auto types = m_d.property32(w, m_windowType, XCB_ATOM_ATOM);
            const bool dialog = std::find(types.begin(), types.end(), m_dialogType) != types.end();
            m_shown.push_back({w, dialog, msSince(m_t0)});
            note(dialog ? "viewable (dialog)" : "viewable", w);
        }
    }

    // XLAUNCH_TIMELINE set in the environment: every step, with its time, on stderr.
    void note(const char* what, xcb_window_t w) const
    {
        if (m_timeline)
            std::fprintf(stderr, "%8.2f ms  %-18s 0x%x\n", msSince(m_t0), what, w);
    }

    Display& m_d;
    bool m_timeline = false;
    xcb_atom_t m_activeWindow = 0;
    uint32_t m_wmBase = 0;
    xcb_atom_t m_dialogType = 0;
    xcb_atom_t m_windowType = 0;
    Clock::time_point m_t0;
    pid_t m_pid = -1;
    int m_pidfd = -1;
    bool m_exited = false;
    int m_status = 0;
    Clock::time_point m_exitAt;
    std::map<xcb_window_t, bool> m_candidates;
    std::vector<Shown> m_shown;
};

long peakRssKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

struct Options {
    std::string notice = "dialog"; // "dialog": the first dialog window; "first": the first window
    double timeout = 30;
    double exitTimeout = 10;        // exit: how long the program may outlive the request
    int closeNotices = 0;           // exit: notices closed before the main window is asked to close
    const char* onNotice = nullptr; // start: a shell command run at the notice; %p is the pid
    const char* stamps = nullptr;   // start: a library to preload (bench/stamps.cpp)
    std::string by = "close";       // exit: "close" asks the window manager, "term" sends SIGTERM
    char** command = nullptr;
};

Options parse(int argc, char** argv, int from)
{
    Options o;
    for (int i = from; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            o.command = argv + i + 1;
            break;
        } else if (a == "--notice" && i + 1 < argc) {
            o.notice = argv[++i];
        } else if (a == "--timeout" && i + 1 < argc) {
            o.timeout = std::atof(argv[++i]);
        } else if (a == "--exit-timeout" && i + 1 < argc) {
            o.exitTimeout = std::atof(argv[++i]);
        } else if (a == "--by" && i + 1 < argc) {
            o.by = argv[++i];
        } else if (a == "--stamps" && i + 1 < argc) {
            o.stamps = argv[++i];
        } else if (a == "--on-notice" && i + 1 < argc) {
            o.onNotice = argv[++i];
        } else if (a == "--close-notices" && i + 1 < argc) {
            o.closeNotices = std::atoi(argv[++i]);
        } else {
            fail("unknown option " + a);
        }
    }
    if (!o.command || !o.command[0])
        fail("no command after --");
    return o;
}

// Ends the client for good: a polite SIGTERM, then SIGKILL if it lingers.
void finish(Launch& l, double seconds)
{
    if (!l.exited()) {
        kill(l.pid(), SIGTERM);
        if (!l.waitExit(seconds)) {
            kill(l.pid(), SIGKILL);
            waitpid(l.pid(), nullptr, 0);
        }
    }
}

const Shown* noticeOf(const Launch& l, const Options& o, size_t after = 0)
{
    if (o.notice == "first")
        return l.shown().size() > after ? &l.shown()[after] : nullptr;
    return l.firstDialog(after);
}

int start(Display& d, const Options& o)
{
    Launch l(d, o.command, o.stamps);
    const bool ok = l.waitFor([&] { return noticeOf(l, o) != nullptr; }, o.timeout);
    const long rss = peakRssKib(l.pid());
    if (ok && o.onNotice) {
        std::string command = o.onNotice;
        for (size_t at; (at = command.find("%p")) != std::string::npos;)
            command.replace(at, 2, std::to_string(l.pid()));
        if (std::system(command.c_str()) != 0)
            fail("the command at the notice failed: " + command);
    }
    finish(l, o.timeout);
    if (!ok)
        fail("no notice appeared");
    std::printf("%.2f %.2f %ld\n", l.shown().front().ms, noticeOf(l, o)->ms, rss);
    return 0;
}

int exitAfterClose(Display& d, const Options& o)
{
    Launch l(d, o.command);
    // With no notice to close, the close request comes while the first one is open.
    const int waitFor = std::max(o.closeNotices, 1);
    for (int i = 0; i < waitFor; ++i) {
        if (!l.waitFor([&] { return noticeOf(l, o, size_t(i)) != nullptr; }, o.timeout)) {
            finish(l, 5);
            fail("notice " + std::to_string(i + 1) + " did not appear");
        }
        if (i < o.closeNotices) {
            const xcb_window_t box = noticeOf(l, o, size_t(i))->window;
            d.requestClose(box);
            if (!l.waitFor([&] { return !l.stillViewable(box); }, o.timeout)) {
                finish(l, 5);
                fail("a notice did not close");
            }
        }
    }
    if (o.closeNotices > 0) {
        // The last box is gone; the main window gets the focus back and the deal is written
        // in the same turn of the event loop. A short settle keeps that out of the timing.
        usleep(200 * 1000);
    }
    const xcb_window_t main = l.shown().front().window;
    const auto t0 = Clock::now();
    if (o.by == "term")
        kill(l.pid(), SIGTERM);
    else
        d.requestClose(main);
    if (!l.waitExit(o.exitTimeout)) {
        finish(l, 5);
        std::fprintf(stderr, "xlaunch: the program did not end within %g s of the request\n", o.exitTimeout);
        return 3;
    }
    std::printf("%.2f %d\n", std::chrono::duration<double, std::milli>(l.exitAt() - t0).count(), l.status());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        fail("usage: xlaunch wait-wm [seconds] | park-pointer | start [options] -- cmd | exit [options] -- cmd");
    std::signal(SIGPIPE, SIG_IGN);
    const std::string mode = argv[1];
    Display d;
    if (mode == "wait-wm") {
        const double seconds = argc > 2 ? std::atof(argv[2]) : 10;
        const auto t0 = Clock::now();
        while (!d.wmCheck()) {
            if (msSince(t0) > seconds * 1000)
                fail("no window manager came up");
            usleep(10 * 1000);
        }
        return 0;
    }
    if (mode == "park-pointer") {
        // Where no window is ever placed: a pointer resting on a cell would make the
        // program load the I-beam cursor before its first notice.
        xcb_warp_pointer(d.c(), XCB_NONE, d.root(), 0, 0, 0, 0, 0, 0);
        free(xcb_get_input_focus_reply(d.c(), xcb_get_input_focus(d.c()), nullptr));
        return 0;
    }
    const Options o = parse(argc, argv, 2);
    if (mode == "start")
        return start(d, o);
    if (mode == "exit")
        return exitAfterClose(d, o);
    fail("unknown mode " + mode);
}
