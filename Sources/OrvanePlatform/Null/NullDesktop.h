/*
 * Implements five platform interfaces in one object, so that code written against them can run
 * where no desktop exists. The inline members mostly return the empty answer of their type, such
 * as nullopt, an empty vector, false or zero, and drop the callbacks they are given. The only
 * state that changes after construction is the preferences map, which `get` and `set` reach under
 * the mutex.
 */
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "Accessibility.h"
#include "DisplayServer.h"
#include "Preferences.h"
#include "Processes.h"
#include "WindowServer.h"
#include "Workspace.h"

namespace orvane::platform {

/// A desktop with nothing on it, for a daemon that runs on its model alone: no display is
/// online, the process counts as trusted, there are no windows and no other applications,
/// no window list ("no answer") and no SkyLight; preferences live in memory. Nothing it is
/// asked to do happens, and no notification ever comes, except that with `processes` a new
/// instance of this program itself can be launched (its own executable, detached).
class NullDesktop final : public Accessibility,
                          public WindowServer,
                          public DisplayServer,
                          public Workspace,
                          public Preferences {
  public:
    // Without `processes`, `launchNewInstance` reports an error like the other open requests.
    explicit NullDesktop(Pid ownPid, Processes* processes = nullptr);

    // Callers that check for trust first will go on to the element calls, so they must cope with
    // `invalidUIElement` there.
    bool isProcessTrusted() override { return true; }
    AXElement application(Pid pid) override {
        // Both fields come from the pid: `application(42)` holds 42 twice, and `pidOf` reads it
        // back. Nothing checks that the process exists.
        return AXElement{static_cast<std::uint64_t>(pid), pid};
    }
    void setMessagingTimeout(const AXElement&, double) override {}
    AXError copyAttribute(const AXElement&, std::string_view, AXValue& out) override;
    AXError setAttribute(const AXElement&, std::string_view, const AXValue&) override;
    AXError isAttributeSettable(const AXElement&, std::string_view, bool& out) override;
    AXError performAction(const AXElement&, std::string_view) override;
    AXError windowNumber(const AXElement&, WindowNumber& out) override;
    AXError pidOf(const AXElement& element, Pid& out) override;
    std::shared_ptr<AXObserver> createObserver(Pid, ObserverCallback, AXError& error) override;

    std::optional<PlistArray> copyWindowInfo(std::uint32_t, WindowNumber) override {
        // Not the same as an empty array, which would be an answer that lists no windows.
        return std::nullopt;
    }
    std::optional<SkyLight> loadSkyLight() override { return std::nullopt; }

    // This list, `activeDisplays` and `screens` are all empty and so agree with each other.
    // Callers must check before they take a first element.
    std::vector<DisplayID> onlineDisplays() override { return {}; }
    std::vector<DisplayID> activeDisplays() override { return {}; }
    // Every ID gets the same default rectangle, with no sign that the display is unknown.
    Rect bounds(DisplayID) override { return {}; }
    // As the display lists are empty, this 0 matches no entry in them.
    DisplayID mainDisplay() override { return 0; }
    bool isBuiltin(DisplayID) override { return false; }
    std::uint32_t vendorNumber(DisplayID) override { return 0; }
    std::uint32_t modelNumber(DisplayID) override { return 0; }
    std::optional<std::string> uuidString(DisplayID) override { return std::nullopt; }
    std::vector<Screen> screens() override { return {}; }
    // The callback is discarded and the default subscription stands for no registration.
    Subscription onReconfiguration(ReconfigurationCallback) override { return {}; }
    ScreenPoint mouseLocation() override { return {}; }

    // The pid handed to the constructor, not one asked of the system. `runningApplications` does
    // not list it, so a search there for this process finds nothing.
    Pid ownPid() override { return ownPid_; }
    std::vector<RunningApplication> runningApplications() override { return {}; }
    std::optional<RunningApplication> runningApplication(Pid) override { return std::nullopt; }
    std::vector<RunningApplication> runningApplications(std::string_view) override { return {}; }
    std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
    bool unhide(Pid) override { return false; }
    // False for this program's own pid too, as the argument is not looked at.
    bool activate(Pid) override { return false; }
    std::optional<std::string> applicationPath(std::string_view) override { return std::nullopt; }
    std::optional<std::string> applicationPathToOpen(std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::string> bundleIdentifierOfBundle(std::string_view) override {
        return std::nullopt;
    }
    std::vector<std::string> applicationFolders() override { return {}; }
    // A fixed value, unlike the empty answers around it, so code that builds or strips bundle
    // names still has an extension to work with.
    std::string bundleExtension() override { return "app"; }
    // Nullopt for any path, even a directory that exists on disk: the file system is not
    // consulted.
    std::optional<std::vector<std::string>> listDirectory(std::string_view) override {
        return std::nullopt;
    }
    std::string homeDirectory() override;
    void openApplication(std::string_view, const OpenConfiguration&,
                         OpenCompletion completion) override;
    void openURLs(const std::vector<std::string>&, std::string_view, const OpenConfiguration&,
                  OpenCompletion completion) override;
    void launchNewInstance(const std::vector<std::string>&, OpenCompletion completion) override;
    std::optional<std::string> launchApplication(std::string_view,
                                                 const std::vector<std::string>&) override;
    std::optional<TerminalProgram> userTerminal() override { return std::nullopt; }
    void revealInFileViewer(const std::vector<std::string>&) override {}
    // The handler is dropped here and in `observeDistributed`, so code that waits for a
    // notification before going on would wait forever.
    Subscription observe(SystemEvent, NoteHandler) override { return {}; }
    Subscription observeDistributed(std::string, NoteHandler) override { return {}; }

    std::optional<PlistValue> get(std::string_view domain, std::string_view key) override;
    void set(std::string_view domain, std::string_view key,
             std::optional<PlistValue> value) override;
    // True although nothing reaches a disk: `set` has already stored the value where `get` looks.
    // The values are gone when this object is destroyed.
    bool synchronize(std::string_view) override { return true; }

  private:
    Pid ownPid_;
    // Not owned and may be null. When given, it must outlive this object, because
    // `launchNewInstance` calls it later.
    Processes* processes_;
    // Guards `preferences_` alone; the two members above are set in the constructor and only read
    // afterwards.
    std::mutex mutex_;
    // Domain, then key, then value. `std::less<>` at both levels lets `find` take a `string_view`
    // without building a string.
    std::map<std::string, std::map<std::string, PlistValue, std::less<>>, std::less<>> preferences_;
};

}  // namespace orvane::platform
