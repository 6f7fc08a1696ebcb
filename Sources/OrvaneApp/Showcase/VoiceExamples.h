#pragma once

#include <string>
#include <vector>

#include "Declarative/DeclarativeHost.h"
#include "Showcase/VoiceExample.h"
#include "ShowcaseNode.h"
#include "Voice/VoiceTrigger.h"

namespace orvane::showcase {

/// The voice examples gallery: the voice showcase of one example on the left, and a row per
/// example the grammar really understands on the right; a click plays that row's example,
/// and on the playing row plays it again. It records nothing and changes nothing on the
/// desktop. Its state (`VoiceGallery`) is view state of the body that builds it, starting on
/// `work` whenever the gallery is new.
struct VoiceExamples {
    VoiceTrigger trigger = VoiceTrigger::rightCommand;
    /// The rows: the catalogue's examples (`VoiceExampleCatalogue::examples`) unless a caller
    /// gives others.
    std::vector<VoiceExample> listed;

    explicit VoiceExamples(VoiceTrigger trigger);
    VoiceExamples(VoiceTrigger trigger, std::vector<VoiceExample> listed)
        : trigger(trigger), listed(std::move(listed)) {}

    static constexpr const char* caption = "Preview only \u00b7 No recording or changes";
    /// The preview's identifier.
    static constexpr const char* previewIdentifier = "settings.voice.preview";

    ui::Node body(ui::BuildContext& context, const ShowcaseServices& services) const;
};

}  // namespace orvane::showcase
