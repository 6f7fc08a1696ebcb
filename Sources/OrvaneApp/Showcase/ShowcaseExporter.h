#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Declarative/DeclarativeHost.h"
#include "Preferences.h"
#include "Runtime.h"
#include "ShowcaseNode.h"

namespace orvane::showcase {

/// Renders every showcase to numbered PNG frames off screen, for `--export-showcase`: one
/// folder per scene, 30 frames a second of its loop, each frame the scene at that pinned
/// instant inside 16-point margins on the window background, drawn by the declarative host.
/// Needs no display. Main thread only; everything fails silently and only the count tells.
struct ShowcaseExporter {
    struct Scene {
        std::string name;
        double duration = 0;
        std::function<ui::Node(ui::BuildContext&, const ShowcaseServices&)> view;
    };
    /// An environment variable's value; none when it is not set.
    using Variables = std::function<std::optional<std::string>(const std::string& name)>;

    /// The four fixed scenes, then one voice scene per listed example, with the talk key
    /// read afresh from the "voiceTrigger" preference.
    static std::vector<Scene> scenes(platform::Preferences& preferences);
    /// The one still of the voice gallery.
    static std::vector<Scene> galleryScenes();

    /// Writes the frames under `dir` (made with its parents) at `scale` pixels per point and
    /// returns how many PNG files were written. `runtime` is the process's; a pinned loop asks
    /// it for no frame.
    static int exportTo(const std::filesystem::path& dir, double scale, const Variables& variables,
                        platform::Preferences& preferences, platform::Runtime& runtime);
};

}  // namespace orvane::showcase
