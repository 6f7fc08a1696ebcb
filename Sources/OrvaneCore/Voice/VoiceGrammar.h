#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Model/OrvaneState.h"
#include "Voice/VoicePlan.h"

namespace orvane {

/// The fixed grammar of voice commands: the common requests (workspaces, the overview,
/// tidying, focusing, pinning and floating apps) become plans by fixed phrases and a few
/// patterns, the same answer every time and with no language model. Every text it knows is
/// in the lists below, and the patterns are built from them, so whatever generates the
/// language a recogniser listens for reads the grammar itself rather than a copy of it.
///
/// Texts are matched after `VoicePlan::normalized`; the patterns are anchored at both ends.
/// Plans made here set only `action`, `workspace` and `app`, with the spoken text (or, for
/// an installed application, its listed name); the step builder resolves them later.
struct VoiceGrammar {
    struct FixedPhrase {
        std::string_view text;
        VoicePlan::Action action;
    };

    /// Removed once each, in this order, from the start of the text.
    static constexpr std::array<std::string_view, 3> courtesyPrefixes{"please ", "hey orvane ",
                                                                      "orvane "};
    /// Removed once each, in this order, from the end of the text.
    static constexpr std::array<std::string_view, 2> courtesySuffixes{" please", " now"};
    /// Whole texts that are a plan with only the action set.
    static constexpr std::array<FixedPhrase, 21> fixedPhrases{{
        {"next workspace", VoicePlan::Action::nextWorkspace},
        {"next", VoicePlan::Action::nextWorkspace},
        {"next space", VoicePlan::Action::nextWorkspace},
        {"previous workspace", VoicePlan::Action::previousWorkspace},
        {"previous", VoicePlan::Action::previousWorkspace},
        {"last workspace", VoicePlan::Action::previousWorkspace},
        {"previous space", VoicePlan::Action::previousWorkspace},
        {"back", VoicePlan::Action::previousWorkspace},
        {"show overview", VoicePlan::Action::showOverview},
        {"overview", VoicePlan::Action::showOverview},
        {"open overview", VoicePlan::Action::showOverview},
        {"show mission control", VoicePlan::Action::showOverview},
        {"mission control", VoicePlan::Action::showOverview},
        {"open mission control", VoicePlan::Action::showOverview},
        {"show all windows", VoicePlan::Action::showOverview},
        {"tidy", VoicePlan::Action::tidy},
        {"tidy up", VoicePlan::Action::tidy},
        {"tidy all windows", VoicePlan::Action::tidy},
        {"tidy windows", VoicePlan::Action::tidy},
        {"tidy everything", VoicePlan::Action::tidy},
        {"clean up windows", VoicePlan::Action::tidy},
    }};
    /// Followed by a workspace reference: `switchWorkspace`.
    static constexpr std::array<std::string_view, 7> workspacePrefixes{
        "switch to ",           "go to ", "jump to ", "open workspace ", "show workspace ",
        "switch workspace to ", "open "};
    /// Followed by an app name: `focusApp`.
    static constexpr std::array<std::string_view, 9> appPrefixes{"switch to ", "go to ", "jump to ",
                                                                 "show me ",   "show ",  "focus ",
                                                                 "bring up ",  "open ",  "launch "};
    /// A whole text beginning with it that names a workspace: `switchWorkspace`.
    static constexpr std::string_view bareWorkspacePrefix = "workspace ";

    // Centred opening: one of the verbs, the app, one of the endings. "show me" comes before
    // "show": tried the other way round, "show me mail centred" would ask for an app called
    // "me mail" and never for Mail.
    static constexpr std::array<std::string_view, 5> centringVerbs{"open", "show me", "show",
                                                                   "launch", "bring up"};
    static constexpr std::array<std::string_view, 9> centringEndings{
        "centred",  "centered",   "in the centre", "in the center", "in the middle",
        "floating", "as a popup", "as a pop up",   "on top"};
    // Stop floating: one of the verbs, then the app.
    static constexpr std::array<std::string_view, 7> unfloatVerbs{
        "stop floating", "don't float", "dont float", "do not float",
        "never float",   "unfloat",     "tile"};
    // Floating: a verb then the app ("float notes"), "make" the app a make-ending
    // ("make notes float"), or "keep" the app the keep-ending ("keep notes floating").
    static constexpr std::array<std::string_view, 2> floatVerbs{"always float", "float"};
    static constexpr std::string_view floatMakeVerb = "make";
    static constexpr std::array<std::string_view, 2> floatMakeEndings{"float", "floating"};
    static constexpr std::string_view floatKeepVerb = "keep";
    static constexpr std::string_view floatKeepEnding = "floating";
    // Pinning: a verb, the app, a preposition, optionally "the " and "workspace ", the
    // workspace, optionally " workspace".
    static constexpr std::array<std::string_view, 6> pinVerbs{
        "always open", "always put", "always keep", "always show", "pin", "keep"};
    static constexpr std::array<std::string_view, 3> pinPrepositions{"on", "in", "to"};

    /// Spoken app keys of applications whose names people rarely say.
    static const std::map<std::string, std::string, std::less<>>& spokenAliases();

    /// The plan for the text, or absent when no rule accepts it (the caller then asks the
    /// language model). `installedApps` are the installed applications' names.
    static std::optional<VoicePlan> plan(std::string_view text, const OrvaneState& state,
                                         const std::vector<std::string>& installedApps);
    /// The centring, stop-floating and floating patterns alone, on normalised text, for an
    /// app the desktop or the installed list knows.
    static std::optional<VoicePlan> floatingPlan(std::string_view text, const OrvaneState& state,
                                                 const std::vector<std::string>& installedApps);
    /// The installed application a spoken name means: equal app keys, else an alias whose
    /// application is installed; spelled as the list spells it.
    static std::optional<std::string> installedApp(std::string_view spoken,
                                                   const std::vector<std::string>& installed);

    // The patterns, as built from the lists above (ICU syntax).
    static const std::string& centringPattern();
    static const std::string& unfloatPattern();
    static const std::string& floatPattern();
    static const std::string& pinPattern();
};

}  // namespace orvane
