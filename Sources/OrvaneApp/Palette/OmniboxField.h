#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Omnibox/OmniboxContext.h"
#include "Omnibox/OmniboxStyle.h"
#include "Omnibox/OmniboxView.h"
#include "Runtime.h"

namespace orvane {

/// The search control as a host window's declarative views mount it: the host describes it
/// afresh (callbacks, placeholder, revision) and the field applies each description to the
/// one control it made. A new `revision` clears the query; the wanted height reaches the
/// host's `setHeight` one main-queue turn after the control asked for it. Main thread; the
/// context and the runtime outlive the control.
struct OmniboxField {
    std::string placeholder;
    std::function<std::vector<PaletteSection>(const std::string&)> rank;
    std::function<void(const PaletteItem&)> onChoose;
    std::function<void()> onCancel;
    double maxListHeight = 360;
    OmniboxStyle style;
    int64_t revision = 0;
    /// The height binding: read and written by the field's height callback.
    std::function<double()> height;
    std::function<void(double)> setHeight;

    /// The revision last applied to the control.
    struct Coordinator {
        int64_t revision = 0;
    };

    /// Makes the control, ranks the empty query and gives it the keyboard a turn later.
    std::shared_ptr<OmniboxView> makeView(Coordinator& coordinator, const OmniboxContext& context,
                                          platform::Runtime& runtime) const;
    /// Applies this description to the control made earlier.
    void updateView(OmniboxView& view, Coordinator& coordinator, platform::Runtime& runtime) const;

  private:
    void configure(OmniboxView& view, platform::Runtime& runtime) const;
};

}  // namespace orvane
