#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Model/OrvaneState.h"
#include "Palette/PaletteCatalog.h"
#include "Runtime.h"
#include "Support/WordSet.h"
#include "Voice/VoiceVocabulary.h"
#include "Workspace.h"

namespace orvane {

/// The installed applications by the names the desktop shows, for the palette (at once,
/// never waiting for the disk) and for voice (scanning on the caller's thread when the list
/// is old), and the system word list that tells ordinary words from names. One per program,
/// owned by its services; the workspace and the runtime outlive it. Any thread.
class InstalledApps {
  public:
    using App = PaletteCatalog::App;
    /// Asked to draw the icons of the scanned bundles after every background scan.
    using IconRender = std::function<void(const std::vector<std::string>& paths)>;

    /// A list this old or older is scanned again.
    static constexpr std::chrono::seconds staleAfter{300};
    static constexpr const char* systemWordList = "/usr/share/dict/words";

    InstalledApps(platform::Workspace& workspace, platform::Runtime& runtime,
                  std::string wordListPath = systemWordList);

    /// The cached list at once (empty before the first scan ends), starting one background
    /// scan on the utility queue when there is none or it is stale and none is running.
    std::vector<App> appsNow();
    /// The cached list when fresh; otherwise a scan on the calling thread, stored.
    std::vector<App> apps();
    /// The names of `apps()`, in its order.
    std::vector<std::string> names();
    /// The recognition vocabulary of the state with the installed names and the word list.
    VoiceVocabulary vocabulary(const OrvaneState& state);
    /// The lower-cased lines of the word list, read once; empty when it cannot be read.
    const WordSet& dictionary();

    /// Set by the palette's icon cache when it exists; nothing is asked before.
    void setIconRender(IconRender render);

  private:
    struct Cached {
        std::vector<App> apps;
        std::chrono::steady_clock::time_point at;
    };
    /// Shared with a running background scan, so the object may go first.
    struct State {
        State(platform::Workspace& w, platform::Runtime& r) : workspace(w), runtime(r) {}
        platform::Workspace& workspace;
        platform::Runtime& runtime;
        std::mutex lock;
        std::optional<Cached> cached;
        bool refreshing = false;
        IconRender iconRender;
    };

    /// One full scan: each folder's bundles, shallow, the earliest folder winning a name,
    /// sorted by name.
    static std::vector<App> scan(platform::Workspace& workspace);
    static bool isFresh(const State& state, const Cached& cached);

    std::shared_ptr<State> state_;
    std::string wordListPath_;
    std::once_flag dictionaryOnce_;
    WordSet dictionary_;
};

}  // namespace orvane
