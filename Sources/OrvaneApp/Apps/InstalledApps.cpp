/*
 * Builds a name-sorted list of application bundles, keeps it with the time of its scan, and
 * combines it with a word list for voice. `appsNow` answers from the cache and hands rescanning to
 * a background queue, while `apps` scans on the calling thread once the cache is old. The two meet
 * in the shared `State`, whose lock covers the cached list, the refreshing flag and the icon
 * callback but is not held during a scan. The word list loads separately, under its own once flag.
 */
#include "Apps/InstalledApps.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "Support/UnicodeText.h"

namespace orvane {

InstalledApps::InstalledApps(platform::Workspace& workspace, platform::Runtime& runtime,
                             std::string wordListPath)
    : state_(std::make_shared<State>(workspace, runtime)), wordListPath_(std::move(wordListPath)) {}

// The caller holds the lock, as `cached` lives in the shared state. A list 299 s old is fresh, one
// exactly 300 s old is not.
bool InstalledApps::isFresh(const State& state, const Cached& cached) {
    return state.runtime.clock().uptime() - cached.at < staleAfter;
}

std::vector<InstalledApps::App> InstalledApps::scan(platform::Workspace& workspace) {
    const std::string suffix = "." + workspace.bundleExtension();
    std::map<std::string, App> byName;
    for (const auto& folder : workspace.applicationFolders()) {
        const auto entries = workspace.listDirectory(folder);
        if (!entries) continue;
        for (const auto& path : *entries) {
            // Without a slash `rfind` gives `npos`, and adding 1 wraps to 0, so the whole path is
            // the file name.
            const std::string_view file = std::string_view(path).substr(path.rfind('/') + 1);
            // Something must precede the suffix: with the extension `app`, `A.app` passes and a
            // bare `.app` does not.
            if (file.size() <= suffix.size() || file.substr(file.size() - suffix.size()) != suffix)
                continue;
            auto name = workspace.applicationName(path);
            if (!name || byName.count(*name)) continue;
            byName.emplace(*name, App{*name, path});
        }
    }
    std::vector<App> apps;
    apps.reserve(byName.size());
    for (auto& [name, app] : byName) apps.push_back(std::move(app));
    // The map yields byte order; this puts the names in `UnicodeText` order, and being stable it
    // leaves names that compare equal in byte order.
    std::stable_sort(apps.begin(), apps.end(), [](const App& a, const App& b) {
        return UnicodeText::precedes(a.name, b.name);
    });
    return apps;
}

std::vector<InstalledApps::App> InstalledApps::appsNow() {
    std::vector<App> apps;
    bool rescan = false;
    {
        std::lock_guard guard(state_->lock);
        // Testing and setting the flag under one lock keeps two callers from both starting a scan.
        if (!state_->refreshing && (!state_->cached || !isFresh(*state_, *state_->cached))) {
            state_->refreshing = true;
            rescan = true;
        }
        // A stale list is still returned; the caller sees the new one on a later call.
        if (state_->cached) apps = state_->cached->apps;
    }
    if (rescan) {
        state_->runtime.globalQueue(QualityOfService::utility).async([state = state_] {
            auto scanned = scan(state->workspace);
            IconRender render;
            {
                std::lock_guard guard(state->lock);
                state->cached = Cached{scanned, state->runtime.clock().uptime()};
                state->refreshing = false;
                // Copied here and called after the lock is released, so the callback may itself
                // call `appsNow` or `setIconRender` without deadlock.
                render = state->iconRender;
            }
            if (!render) return;
            std::vector<std::string> paths;
            paths.reserve(scanned.size());
            for (const auto& app : scanned) paths.push_back(app.path);
            render(paths);
        });
    }
    return apps;
}

std::vector<InstalledApps::App> InstalledApps::apps() {
    {
        std::lock_guard guard(state_->lock);
        if (state_->cached && isFresh(*state_, *state_->cached)) return state_->cached->apps;
    }
    // Scanned without the lock, so callers arriving together may each scan, and the last to finish
    // sets the cache. No icons are requested on this path.
    auto scanned = scan(state_->workspace);
    std::lock_guard guard(state_->lock);
    state_->cached = Cached{scanned, state_->runtime.clock().uptime()};
    return scanned;
}

std::vector<std::string> InstalledApps::names() {
    std::vector<std::string> names;
    for (auto& app : apps()) names.push_back(std::move(app.name));
    return names;
}

VoiceVocabulary InstalledApps::vocabulary(const OrvaneState& state) {
    const auto& words = dictionary();
    // The lambda refers to the member `dictionary_`, so it is valid only while this object lives.
    return VoiceVocabulary(state, names(),
                           [&words](const std::string& word) { return words.contains(word); });
}

const WordSet& InstalledApps::dictionary() {
    std::call_once(dictionaryOnce_, [this] {
        std::ifstream file(wordListPath_, std::ios::binary);
        // Returning normally uses up the once flag: an unreadable list stays empty and is not
        // tried again.
        if (!file) return;
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(file, line)) {
            if (line.empty()) continue;
            const bool ascii = std::all_of(line.begin(), line.end(), [](char c) {
                // Where `char` is signed, bytes from 0x80 up are negative and would pass as ASCII
                // without the cast.
                return static_cast<unsigned char>(c) < 0x80;
            });
            if (ascii) {
                std::transform(line.begin(), line.end(), line.begin(), [](char c) {
                    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                });
                lines.push_back(line);
            } else {
                lines.push_back(UnicodeText::lowercased(line));
            }
        }
        dictionary_ = WordSet(lines);
    });
    return dictionary_;
}

void InstalledApps::setIconRender(IconRender render) {
    std::lock_guard guard(state_->lock);
    state_->iconRender = std::move(render);
}

}  // namespace orvane
