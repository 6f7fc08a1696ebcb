/*
 * Measures what a change to the settings model costs on a page of 20 rows, and checks that a
 * refresh with equal data costs no rebuild. Fixture ties a model over in-memory preferences to a
 * host whose builder observes that model. A benchmark changes or refreshes the model, then drains
 * the manual runtime so that queued work runs inside the timed loop. The host's build count shows
 * whether the page was built again.
 */
#include <benchmark/benchmark.h>

#include <map>

#include "Declarative/DeclarativeHost.h"
#include "Settings/KeyCap.h"
#include "Settings/SettingsCard.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsRow.h"
#include "Sim/ManualRuntime.h"

namespace orvane {
namespace {

using ui::Node;

class MemoryPreferences final : public platform::Preferences {
  public:
    // The first argument is ignored, so a key has one value whichever domain asks for it.
    std::optional<platform::PlistValue> get(std::string_view, std::string_view key) override {
        auto it = values_.find(std::string(key));
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void set(std::string_view, std::string_view key,
             std::optional<platform::PlistValue> value) override {
        // An empty optional removes the key, after which get returns nullopt again.
        if (value)
            values_[std::string(key)] = std::move(*value);
        else
            values_.erase(std::string(key));
    }
    bool synchronize(std::string_view) override { return true; }

  private:
    std::map<std::string, platform::PlistValue> values_;
};

class SameSnapshot final : public SettingsActions {
  public:
    SettingsSnapshot settingsSnapshot() override { return snapshot; }
    void settingsSetDisplayTiled(const std::string&, bool) override {}
    void settingsSetDisplayPinned(const std::string&, bool) override {}
    void settingsShowAppPins() override {}
    void settingsRetryShortcuts() override {}
    void showVoiceWords() override {}
    void settingsTestMicrophone() override {}
    void settingsUseRecognizer(VoiceRecognizer) override {}
    void settingsSetFloating(const std::string&, const std::string&, bool) override {}
    SettingsSnapshot snapshot;
};

/// A settings-sized page: four cards of five rows, each row with a detail and a control.
Node page(SettingsModel& model) {
    std::vector<Node> cards;
    for (int c = 0; c < 4; ++c) {
        std::vector<Node> rows;
        for (int r = 0; r < 5; ++r) {
            const int n = c * 5 + r;
            // Odd rows get a key cap and even rows a button: card 2, row 3 gives n = 13, a key cap
            // ending in 13. The button keeps a reference to the model, which must therefore
            // outlive the nodes.
            Node control = n % 2 ? Node(KeyCap{"\u2303\u2325" + std::to_string(n)})
                                 : Node::button(model.autosavesLayout() ? "On" : "Off", [&model] {
                                       model.setAutosavesLayout(!model.autosavesLayout());
                                   });
            rows.push_back(SettingsRow{"Setting number " + std::to_string(n),
                                       "What this setting changes, said in a sentence that wraps.",
                                       r < 4, control});
        }
        cards.push_back(
            SettingsCard{"Card " + std::to_string(c),
                         Node::vstack(std::move(rows), ui::HorizontalAlignment::centre, 0)});
    }
    return Node::scroll(
        Node::vstack(std::move(cards), ui::HorizontalAlignment::leading, 18).padding(24));
}

struct Fixture {
    platform::ManualRuntime runtime;
    ui::Theme theme;
    std::unique_ptr<ui::TextSystem> text = ui::makePangoTextSystem();
    MemoryPreferences preferences;
    AIIntegrations integrations{AssistantEnvironment{}};
    SettingsModel model{preferences, integrations};
    // The host is declared last because members are built in order and destroyed in reverse: what
    // it refers to exists before it and outlives it. The builder captures this, so a Fixture must
    // stay where it was constructed.
    ui::DeclarativeHost host{{runtime, theme, *text, nullptr}, [this](ui::BuildContext& context) {
                                 context.observe(model);
                                 return page(model);
                             }};
    Fixture() { host.setSize(640, 900); }
};

// One published change: the page is rebuilt, laid out and drawn at scale 1.
void BM_SettingsPageAfterOneChange(benchmark::State& state) {
    Fixture f;
    // The first build and drawing happen here, outside the timing.
    f.host.render(1);
    bool on = false;
    for (auto _ : state) {
        // Flipping the flag passes true, false, true and so on, so consecutive iterations never
        // set the same value.
        f.model.setAutosavesLayout(on = !on);
        f.runtime.drain();
        benchmark::DoNotOptimize(f.host.render(1));
    }
    state.counters["builds"] = f.host.buildCount();
}
BENCHMARK(BM_SettingsPageAfterOneChange)->Unit(benchmark::kMillisecond);

// The panel's one-second refresh with nothing changed: no rebuild at all.
void BM_SettingsUnchangedSnapshot(benchmark::State& state) {
    Fixture f;
    auto actions = std::make_shared<SameSnapshot>();
    actions->snapshot.displays = {{"D1", "Built-in", true, false}};
    f.model.setActions(actions);
    // The first refresh brings in the display set above. Draining before the count is read keeps
    // any rebuild it causes out of the baseline.
    f.model.refresh();
    f.runtime.drain();
    const int before = f.host.buildCount();
    for (auto _ : state) {
        f.model.refresh();
        f.runtime.drain();
    }
    state.counters["rebuilds"] = f.host.buildCount() - before;
    // A single rebuild in the loop marks the run as failed, so this also works as a check.
    if (f.host.buildCount() != before)
        state.SkipWithError("an unchanged snapshot rebuilt the page");
}
BENCHMARK(BM_SettingsUnchangedSnapshot)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
