#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Apps/InstalledApps.h"
#include "Posix/DesktopApplications.h"
#include "Posix/PosixProcesses.h"
#include "Sim/ManualRuntime.h"
#include "Sim/SimDesktop.h"
#include "TestSupport/SampleStates.h"
#include "TestSupport/TemporaryDirectory.h"
#include "Voice/VoiceVocabulary.h"
#include "Voice/VoiceWordsModel.h"

namespace orvane {
namespace {

const std::vector<std::string> appNames{
    "Safari",        "Mail",   "Notes",   "Terminal", "Visual Studio Code",
    "Google Chrome", "Slack",  "Figma",   "Music",    "Maps",
    "Preview",       "Finder", "Xcode",   "Photos",   "Calendar",
    "Zoom",          "Books",  "Spotify", "Messages", "Pages"};

// 300 installed names, about a third of them unusual words, a third with a number.
std::vector<std::string> installedNames() {
    const std::vector<std::string> words{"Atlas",   "Beacon", "Cinder", "Quillr", "Ember",
                                         "Zentrix", "Garnet", "Harbor", "Vexo",   "Juniper",
                                         "Lumen",   "Kryll",  "Nimbus", "Orbit",  "Pixel"};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < 300; ++i) {
        std::string name = words[i % 15] + " " + words[(i / 15) % 15];
        if (i % 3 == 0) name += " " + std::to_string(i);
        names.push_back(name);
    }
    return names;
}

// 10 workspaces, 100 windows of 20 apps, 20 taught words with two spellings each.
OrvaneState desktop() {
    OrvaneState state = testing::largeState(10, 100);
    std::size_t n = 0;
    for (const auto& [id, record] : state.windows) {
        WindowRecord changed = record;
        changed.appName = appNames[n++ % appNames.size()];
        state.windows[id] = changed;
    }
    std::vector<VoiceWord> words;
    for (int i = 0; i < 20; ++i)
        words.push_back(VoiceWord{"Word" + std::to_string(i),
                                  {"ward " + std::to_string(i), "world " + std::to_string(i)}});
    state.setVoiceWords(words);
    return state;
}

// The vocabulary at the start of a listening session: the installed list cached, the word
// list ("/usr/share/dict/words") read once beforehand.
/// The 300 installed names on a simulated desktop, listed and with the word list read.
struct CachedInstalledApps {
    platform::ManualRuntime runtime;
    platform::SimDesktop sim{runtime};
    InstalledApps installed{sim, runtime};
    CachedInstalledApps() {
        for (const auto& name : installedNames())
            sim.installBundle("/Applications", name, std::nullopt);
        installed.dictionary();
        installed.names();
    }
};

void BM_InstalledAppsVocabulary(benchmark::State& state) {
    CachedInstalledApps apps;
    InstalledApps& installed = apps.installed;
    const OrvaneState model = desktop();
    for (auto _ : state) benchmark::DoNotOptimize(installed.vocabulary(model));
    state.counters["dictionaryWords"] = static_cast<double>(installed.dictionary().size());
}
BENCHMARK(BM_InstalledAppsVocabulary)->Unit(benchmark::kMillisecond);

// One refresh of the Voice Words window's model on the main thread, each with a changed word
// list (20 taught words; 300 installed names cached), so both lists are published.
void BM_VoiceWordsModelRefresh(benchmark::State& state) {
    CachedInstalledApps apps;
    InstalledApps& installed = apps.installed;
    OrvaneState models[2] = {desktop(), desktop()};
    auto changed = models[1].voiceWords();
    changed.back().heardAs = {"other"};
    models[1].setVoiceWords(changed);
    VoiceWordsModel model([&](const OrvaneState& state) { return installed.vocabulary(state); });
    std::size_t turn = 0;
    for (auto _ : state) model.update(models[turn++ % 2]);
    state.counters["names"] = static_cast<double>(model.fromThisMac->size());
}
BENCHMARK(BM_VoiceWordsModelRefresh)->Unit(benchmark::kMillisecond);

// A 20-word transcript through 60 corrections.
void BM_VoiceCanonicalizing(benchmark::State& state) {
    std::vector<VoiceWord> words;
    for (int i = 0; i < 60; ++i)
        words.push_back(VoiceWord{"Word" + std::to_string(i), {"heard " + std::to_string(i)}});
    const VoiceVocabulary vocabulary({}, {}, {}, words, [](const std::string&) { return true; });
    const std::string transcript =
        "open i term in dev and put heard 7 on the left with slack and mail on the right at "
        "seventy percent";
    for (auto _ : state) benchmark::DoNotOptimize(vocabulary.canonicalizing(transcript));
    state.counters["corrections"] = static_cast<double>(vocabulary.corrections().size());
}
BENCHMARK(BM_VoiceCanonicalizing)->Unit(benchmark::kMicrosecond);

// One stale scan of 300 desktop entries as the X11 desktop answers it, through its index.
void BM_InstalledAppsScanOfDesktopEntries(benchmark::State& state) {
    testing::TemporaryDirectory data;
    const auto folder = data.path() / "applications";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < 300; ++i)
        testing::writeFileText(
            folder / ("app" + std::to_string(i) + ".desktop"),
            "[Desktop Entry]\nType=Application\nName=App " + std::to_string(i) + "\nExec=true\n");
    ::setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (data.path() / "none").c_str(), 1);
    platform::ManualRuntime runtime;
    platform::PosixProcesses processes({});
    platform::DesktopApplications entries(runtime, processes);
    std::size_t count = 0;
    for (auto _ : state) {
        // What the X11 desktop answers a scan with: the folders, their entries, the names.
        count = 0;
        for (const auto& folder : entries.applicationFolders())
            if (auto paths = platform::DesktopApplications::listDirectory(folder))
                for (const auto& path : *paths)
                    if (entries.menuName(path)) ++count;
    }
    state.counters["apps"] = static_cast<double>(count);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DATA_DIRS");
}
BENCHMARK(BM_InstalledAppsScanOfDesktopEntries)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
