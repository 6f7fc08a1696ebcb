#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Omnibox/OmniboxContext.h"
#include "Palette/PaletteSection.h"
#include "Sim/ManualRuntime.h"
#include "TextSystem.h"
#include "Theme.h"

namespace orvane::testing {

/// A search control's surroundings on virtual time with exact text widths (7 points a
/// character at 14 points), and items made from a title alone.
struct OmniboxFixture {
    platform::ManualRuntime runtime;
    std::unique_ptr<ui::TextSystem> text = ui::makeFixedAdvanceTextSystem(0.5);
    ui::Theme theme;
    CenteredSymbol symbols;
    PaletteIconCache icons{runtime, [](const std::string&) { return ui::SharedImage{}; }};
    OmniboxContext context{*text, theme, symbols, &icons};

    static PaletteItem item(const std::string& title, const std::string& hint = "Open",
                            PaletteItem::Kind kind = PaletteItem::Kind::app) {
        PaletteItem i;
        i.id = "app:" + title;
        i.kind = kind;
        i.title = title;
        i.hint = hint;
        i.icon = PaletteItem::Icon::symbol("macwindow");
        return i;
    }
    /// A row of an item with no highlights.
    static PaletteResult row(PaletteItem item) {
        PaletteResult r;
        r.item = std::move(item);
        return r;
    }
    /// One section per count, of rows titled "<section> <row>".
    static std::vector<PaletteSection> sections(const std::vector<int>& counts) {
        std::vector<PaletteSection> out;
        for (std::size_t s = 0; s < counts.size(); ++s) {
            PaletteSection section{"Section " + std::to_string(s), {}};
            for (int r = 0; r < counts[s]; ++r)
                section.results.push_back(row(item(std::to_string(s) + " " + std::to_string(r))));
            out.push_back(std::move(section));
        }
        return out;
    }
};

}  // namespace orvane::testing
