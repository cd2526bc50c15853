// For the start-up benchmark: a virtual X server of the benchmark's own (Xvfb, a real X
// server drawing into memory) and a client of it that watches windows come and go,
// gives one the focus, presses a key in it and closes it, as a desktop would.
//
// Nothing here waits for a fixed time: each wait is for an event of the X server (a
// window mapped or unmapped, a program's answer to a ping), up to a generous limit.
#pragma once

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

using BenchClock = std::chrono::steady_clock;

// How long any one step may take: far more than it takes on a busy machine.
inline constexpr std::chrono::seconds kXStepLimit{60};

// A program started with `environment`; false, and no child, when it could not be.
inline bool StartProgram(const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment, pid_t &child,
                         posix_spawn_file_actions_t *actions = nullptr) {
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &variable : environment) {
        envp.push_back(const_cast<char *>(variable.c_str()));
    }
    envp.push_back(nullptr);
    return posix_spawn(&child, argv[0], actions, nullptr, argv.data(), envp.data()) == 0;
}

// Ends a program the benchmark started, and waits for it.
inline void EndProgram(pid_t child) {
    if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
}

// The processor time a running process has had so far, all its threads together, in
// milliseconds (the scheduler's own count, in nanoseconds): unlike the time on the
// clock, it hardly depends on what else the machine is doing.
inline double ProcessorMilliseconds(pid_t process) {
    double nanoseconds = 0;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(process) + "/task";
    for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double onProcessor = 0;
        if (schedstat >> onProcessor) {
            nanoseconds += onProcessor;
        }
    }
    return nanoseconds / 1e6;
}

// A line a program writes to descriptor 3 once it is ready (the display's number, the
// bus's address): started with `arguments`, the descriptor's number last among them.
inline std::string StartAndReadLine(std::vector<std::string> arguments, pid_t &child) {
    int ready[2];
    if (pipe(ready) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> environment;
    for (char **variable = environ; *variable != nullptr; ++variable) {
        environment.emplace_back(*variable);
    }
    const bool started = StartProgram(arguments, environment, child, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(ready[1]);
    std::string line;
    char c = 0;
    while (started && read(ready[0], &c, 1) == 1 && c != '\n') {
        line += c;
    }
    close(ready[0]);
    if (line.empty()) {
        EndProgram(started ? child : 0);
        child = 0;
    }
    return line;
}

// Xvfb on a display it chose itself, until destroyed.
class VirtualDisplay {
public:
    // `screen` as Xvfb takes it: "1920x1080x24".
    explicit VirtualDisplay(const std::string &screen) {
        const std::string number =
            StartAndReadLine({"/usr/bin/Xvfb", "-screen", "0", screen, "-nolisten", "tcp",
                              "-noreset", "-displayfd", "3"},
                             xvfb_);
        if (!number.empty()) {
            name_ = ":" + number;
        }
    }
    ~VirtualDisplay() { EndProgram(xvfb_); }
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // Empty when Xvfb could not be started (package xvfb).
    bool Ready() const { return !name_.empty(); }
    // As DISPLAY takes it: ":99".
    const std::string &Name() const { return name_; }

private:
    pid_t xvfb_ = 0;
    std::string name_;
};

// A session bus of its own, as every desktop session has one, until destroyed: the
// accessibility bridge and the desktop's settings are looked up there.
class SessionBus {
public:
    SessionBus() {
        address_ = StartAndReadLine(
            {"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=3"}, daemon_);
    }
    ~SessionBus() { EndProgram(daemon_); }
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    // As DBUS_SESSION_BUS_ADDRESS takes it; empty when the bus could not be started
    // (package dbus-daemon).
    const std::string &Address() const { return address_; }

private:
    pid_t daemon_ = 0;
    std::string address_;
};

// A client of the display that sees every top-level window mapped and unmapped, as a
// window manager does, and acts on windows as a desktop does.
class WindowWatch {
public:
    explicit WindowWatch(const std::string &display) {
        connection_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection_) != 0) {
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // Windows mapped and unmapped on the root; and what is sent to the root itself,
        // where answers to pings come.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        protocols_ = Atom("WM_PROTOCOLS");
        deleteWindow_ = Atom("WM_DELETE_WINDOW");
        ping_ = Atom("_NET_WM_PING");
        f6_ = KeycodeOf(0xffc3); // XK_F6
        xcb_flush(connection_);
    }
    ~WindowWatch() { xcb_disconnect(connection_); }
    WindowWatch(const WindowWatch &) = delete;
    WindowWatch &operator=(const WindowWatch &) = delete;

    bool Connected() const { return xcb_connection_has_error(connection_) == 0 && f6_ != 0; }

    // Forgets what happened before now.
    void Drain() {
        while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
            xcb_poll_for_event(connection_), &std::free}) {
        }
    }

    // The next top-level window mapped (not a menu's or a tooltip's), once it is; none
    // when `program` ends first or the limit passes.
    std::optional<xcb_window_t> NextMapped(pid_t program) {
        std::optional<xcb_window_t> mapped;
        WaitFor(program, [&](const xcb_generic_event_t &event) {
            if ((event.response_type & 0x7f) != XCB_MAP_NOTIFY) {
                return false;
            }
            const auto &map = reinterpret_cast<const xcb_map_notify_event_t &>(event);
            if (map.override_redirect != 0) {
                return false;
            }
            mapped = map.window;
            return true;
        });
        return mapped;
    }

    // Waits until `window` is unmapped.
    bool Unmapped(pid_t program, xcb_window_t window) {
        return WaitFor(program, [&](const xcb_generic_event_t &event) {
            return (event.response_type & 0x7f) == XCB_UNMAP_NOTIFY &&
                   reinterpret_cast<const xcb_unmap_notify_event_t &>(event).window == window;
        });
    }

    // Pings the program that owns `window` as a window manager does, and waits for its
    // answer: the program has then handled every event it had before, its window's
    // first paint included. The answer comes to the root window, with our number.
    bool Answers(pid_t program, xcb_window_t window) {
        const uint32_t number = ++pings_;
        SendProtocol(window, ping_, number);
        return WaitFor(program, [&](const xcb_generic_event_t &event) {
            if ((event.response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
                return false;
            }
            const auto &message = reinterpret_cast<const xcb_client_message_event_t &>(event);
            return message.type == protocols_ && message.data.data32[0] == ping_ &&
                   message.data.data32[1] == number && message.data.data32[2] == window;
        });
    }

    // Gives `window` the keyboard, as clicking it on a desktop does.
    void Focus(xcb_window_t window) {
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }

    // Presses and releases F6 in `window`, which has the keyboard.
    void PressF6(xcb_window_t window) {
        for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_key_press_event_t key{};
            key.response_type = type;
            key.detail = f6_;
            key.time = XCB_CURRENT_TIME;
            key.root = root_;
            key.event = window;
            key.child = XCB_NONE;
            key.same_screen = 1;
            const uint32_t mask =
                type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
            xcb_send_event(connection_, 0, window, mask, reinterpret_cast<const char *>(&key));
        }
        xcb_flush(connection_);
    }

    // Asks the program to close `window`, as its title bar's close button does.
    void Close(xcb_window_t window) { SendProtocol(window, deleteWindow_, XCB_CURRENT_TIME); }

private:
    xcb_atom_t Atom(const char *name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply{
            xcb_intern_atom_reply(
                connection_,
                xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free};
        return reply ? reply->atom : XCB_NONE;
    }

    xcb_keycode_t KeycodeOf(xcb_keysym_t keysym) {
        const xcb_setup_t *setup = xcb_get_setup(connection_);
        const auto count = static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1);
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply{
            xcb_get_keyboard_mapping_reply(
                connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count),
                nullptr),
            &std::free};
        if (!reply) {
            return 0;
        }
        const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(reply.get());
        const int perKey = reply->keysyms_per_keycode;
        for (int k = 0; k < count; ++k) {
            for (int s = 0; s < perKey; ++s) {
                if (symbols[k * perKey + s] == keysym) {
                    return static_cast<xcb_keycode_t>(setup->min_keycode + k);
                }
            }
        }
        return 0;
    }

    void SendProtocol(xcb_window_t window, xcb_atom_t protocol, uint32_t number) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols_;
        message.data.data32[0] = protocol;
        message.data.data32[1] = number;
        message.data.data32[2] = window;
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
        xcb_flush(connection_);
    }

    // Reads events until `wanted` takes one; false when `program` ends first or the
    // limit passes.
    bool WaitFor(pid_t program, const std::function<bool(const xcb_generic_event_t &)> &wanted) {
        const auto deadline = BenchClock::now() + kXStepLimit;
        pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (BenchClock::now() < deadline) {
            while (std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event{
                xcb_poll_for_event(connection_), &std::free}) {
                if (wanted(*event)) {
                    return true;
                }
            }
            if (xcb_connection_has_error(connection_) != 0) {
                return false;
            }
            // Ended before it showed what was awaited (left for EndProgram to reap).
            siginfo_t ended{};
            if (waitid(P_PID, static_cast<id_t>(program), &ended, WEXITED | WNOHANG | WNOWAIT) ==
                    0 &&
                ended.si_pid == program) {
                return false;
            }
            // A short poll, to notice a program that ends without a word.
            poll(&descriptor, 1, 100);
        }
        return false;
    }

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t protocols_ = XCB_NONE;
    xcb_atom_t deleteWindow_ = XCB_NONE;
    xcb_atom_t ping_ = XCB_NONE;
    xcb_keycode_t f6_ = 0;
    uint32_t pings_ = 0;
};
