#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace orvane::test {

/// `xcompmgr` on a test's X server, stopped when the object goes. Header-only: its users
/// link XCB themselves.
class CompositorProcess {
  public:
    /// Started and compositing (it owns the screen's _NET_WM_CM_S0 selection) within 10 s;
    /// none otherwise. Its complaints about windows that went away go to /dev/null.
    static std::unique_ptr<CompositorProcess> start(const std::string& display) {
        std::unique_ptr<CompositorProcess> process(new CompositorProcess);
        const std::string variable = "DISPLAY=" + display;
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
        env.push_back(const_cast<char*>(variable.c_str()));
        env.push_back(nullptr);
        char program[] = "xcompmgr";
        char* argv[] = {program, nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            ::posix_spawnp(&process->pid_, program, &quiet, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) {
            process->pid_ = -1;
            return nullptr;
        }
        return process->waitForSelection(display) ? std::move(process) : nullptr;
    }

    ~CompositorProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    CompositorProcess(const CompositorProcess&) = delete;
    CompositorProcess& operator=(const CompositorProcess&) = delete;

  private:
    CompositorProcess() = default;

    bool waitForSelection(const std::string& display) {
        xcb_connection_t* x = xcb_connect(display.c_str(), nullptr);
        bool owned = false;
        if (xcb_connection_has_error(x) == 0) {
            const char name[] = "_NET_WM_CM_S0";
            if (auto* atom = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, sizeof name - 1, name),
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
        xcb_disconnect(x);
        return owned;
    }

    pid_t pid_ = -1;
};

}  // namespace orvane::test
