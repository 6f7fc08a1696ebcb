/*
 * Builds the app lists for the palette's narrower modes: opening an app as a tab, in place or
 * centred, and picking one from a list. Each list goes through one shared helper, which fills in
 * what the rows have in common, while a small callback supplies the ID, hint and action. Boosts
 * recorded under one mode's IDs can be carried over to another's by swapping the ID prefix.
 */
#include <array>

#include "Palette/PaletteCatalog.h"
#include "Support/UnicodeText.h"

namespace orvane {

namespace {

// `make` sets only the ID, hint and action; the fields assigned below overwrite anything it puts
// there. The order of `installedApps` is kept.
template <class Make>
std::vector<PaletteItem> appList(const std::vector<PaletteCatalog::App>& installedApps,
                                 const std::set<std::string>& running, Make&& make) {
    std::vector<PaletteItem> items;
    items.reserve(installedApps.size());
    for (const PaletteCatalog::App& app : installedApps) {
        PaletteItem item = make(app);
        item.kind = PaletteItem::Kind::app;
        item.title = app.name;
        // `running` must hold lowercased names: "Mail" is looked up as "mail", so an entry "Mail"
        // in the set would not be found.
        item.subtitle = running.contains(UnicodeText::lowercased(app.name)) ? "Running" : "";
        item.icon = PaletteItem::Icon::appBundle(app.path);
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

std::vector<PaletteItem> PaletteCatalog::newTabItems(const std::vector<App>& installedApps,
                                                     const std::set<std::string>& running,
                                                     uint32_t targetWindowID) {
    return appList(installedApps, running, [&](const App& app) {
        PaletteItem item;
        item.id = "tab:" + app.name;
        item.hint = "New Tab";
        item.action = {PaletteItem::Action::OpenAsTab{app.name, targetWindowID}};
        return item;
    });
}

std::vector<PaletteItem> PaletteCatalog::openHereItems(const std::vector<App>& installedApps,
                                                       const std::set<std::string>& running) {
    return appList(installedApps, running, [](const App& app) {
        PaletteItem item;
        item.id = "here:" + app.name;
        item.hint = "Open Here";
        item.action = PaletteItem::Action::run(
            commands::OpenItem{ArrangeItem{ArrangeItem::App{app.name, true}}});
        return item;
    });
}

std::vector<PaletteItem> PaletteCatalog::openCentredItems(const std::vector<App>& installedApps,
                                                          const std::set<std::string>& running) {
    return appList(installedApps, running, [](const App& app) {
        PaletteItem item;
        item.id = "centred:" + app.name;
        item.hint = "Open Centred";
        item.action = PaletteItem::Action::run(commands::OpenCentred{app.name});
        return item;
    });
}

std::vector<PaletteItem> PaletteCatalog::appPickerItems(const std::vector<App>& installedApps,
                                                        const std::set<std::string>& running,
                                                        const std::set<std::string>& excluding,
                                                        const std::string& hint) {
    // Exclusion and the item ID both go by path, so two apps sharing a name stay separate rows and
    // can be excluded one at a time.
    std::vector<App> offered;
    for (const App& app : installedApps) {
        if (!excluding.contains(app.path)) offered.push_back(app);
    }
    return appList(offered, running, [&](const App& app) {
        PaletteItem item;
        item.id = "pick:" + app.path;
        item.hint = hint;
        item.action = {PaletteItem::Action::Pick{app.path}};
        return item;
    });
}

// With the prefix "here:", boosts of 3 for "tab:Mail" and 5 for "app:Mail" become a single 5 for
// "here:Mail". Keys under other schemes, such as "win:" or "cmd:", are dropped.
PaletteBoosts PaletteCatalog::appBoosts(const PaletteBoosts& boosts, std::string_view prefix) {
    static constexpr std::array<std::string_view, 4> schemes{"tab:", "here:", "centred:", "app:"};
    PaletteBoosts carried;
    for (const auto& [key, value] : boosts) {
        for (std::string_view scheme : schemes) {
            if (!key.starts_with(scheme)) continue;
            int64_t& stored = carried[std::string(prefix) + key.substr(scheme.size())];
            // A new entry starts at 0, so the result is never negative, and the largest boost wins
            // whatever order the keys come in.
            stored = std::max(stored, value);
            break;
        }
    }
    return carried;
}

}  // namespace orvane
