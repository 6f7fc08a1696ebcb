/*
 * Spawns a program with its own DISPLAY and no visible output, then polls the X server over a
 * short-lived connection until the awaited selection has an owner. A derived class calls start
 * once; the child's pid is kept from then on, so the destructor ends the child even when the wait
 * for the selection failed.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orvane::test {

/// A program on a test's X server that announces itself by owning a selection (a
/// compositing manager, a system tray), stopped when the object goes. Header-only: its
/// users link XCB themselves.
class SelectionOwnerProcess {
  public:
    ~SelectionOwnerProcess() {
        // Without a child there is nothing to stop, and kill with -1 would signal every process it
        // may reach.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    SelectionOwnerProcess(const SelectionOwnerProcess&) = delete;
    SelectionOwnerProcess& operator=(const SelectionOwnerProcess&) = delete;

  protected:
    SelectionOwnerProcess() = default;

    /// Starts `argv` on `display` and waits at most 10 s for it to own `selection`; its
    /// output goes to /dev/null.
    bool start(const std::string& display, std::vector<std::string> argv,
               const std::string& selection) {
        // Must outlive the spawn, since env only points into it.
        const std::string variable = "DISPLAY=" + display;
        std::vector<char*> env;
        // The inherited DISPLAY is left out, so the child finds just the one added below.
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
        env.push_back(const_cast<char*>(variable.c_str()));
        env.push_back(nullptr);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            ::posix_spawnp(&pid_, args[0], &quiet, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) {
            // A failed spawn leaves the pid unspecified; -1 keeps the destructor from signalling
            // it.
            pid_ = -1;
            return false;
        }
        return waitForSelection(display, selection);
    }

  private:
    static bool waitForSelection(const std::string& display, const std::string& name) {
        xcb_connection_t* x = xcb_connect(display.c_str(), nullptr);
        bool owned = false;
        if (xcb_connection_has_error(x) == 0) {
            // The 0 creates the atom if the program has not named it yet, so the wait can begin
            // before the program is up.
            if (auto* atom = xcb_intern_atom_reply(
                    x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
                    nullptr)) {
                const xcb_atom_t selection = atom->atom;
                std::free(atom);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!owned && std::chrono::steady_clock::now() < deadline) {
                    auto* owner = xcb_get_selection_owner_reply(
                        x, xcb_get_selection_owner(x, selection), nullptr);
                    owned = owner && owner->owner != XCB_NONE;
                    std::free(owner);
                    if (!owned) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
        }
        // Needed for a failed connection too: xcb_connect returns an object even then.
        xcb_disconnect(x);
        return owned;
    }

    pid_t pid_ = -1;
};

}  // namespace orvane::test
