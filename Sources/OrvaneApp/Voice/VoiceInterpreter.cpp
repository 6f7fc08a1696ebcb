/*
 * Turns one transcript into a checked plan by asking a language model. `plan` opens a session with
 * the fixed instructions, sends the context and the request together with a JSON schema, decodes
 * the answer and checks the resulting plan against the transcript. A failure of the model and a
 * failure to decode both come back as this class's `Error`. `unavailableReason` is a separate
 * query that `plan` does not make itself.
 */
#include "Voice/VoiceInterpreter.h"

namespace orvane {

// Each kind of error in the variant has to have a `message`. The spelled-out return type keeps the
// result a reference into this error; a deduced one would copy the string and return a reference
// to a temporary. The text lives as long as the error does.
const std::string& VoiceInterpreter::Error::description() const {
    return std::visit([](const auto& error) -> const std::string& { return error.message; },
                      reason);
}

// Built on the first call and shared afterwards, so the reference stays valid. The text tells the
// model to give size 0 when no number was said and an empty workspace when none was named, so code
// that reads the answer has to take these as not given.
const std::string& VoiceInterpreter::instructions() {
    static const std::string text =
        "You control Tindra, a macOS window manager. Turn one spoken request into one "
        "action.\n"
        "\n"
        "Actions: arrange, switchWorkspace, nextWorkspace, previousWorkspace, createWorkspace, "
        "moveApp, pinApp, focusApp, openCentred, floatApp, unfloatApp, showOverview, tidy, "
        "saveLayout, loadLayout, unknown.\n"
        "\n"
        "arrange opens apps, web pages and terminals and tiles them into panes. Items in the "
        "same pane become tabs of one container.\n"
        "- Give each pane its position as the user said it (left, right, top, bottom), else "
        "none.\n"
        "- size: only when the user says a number or fraction (\"70 percent\", \"a third\"); "
        "otherwise 0.\n"
        "- workspace: the workspace named in the request (\"in dev\" means workspace Dev), even "
        "if it does not exist yet. Empty if none was named.\n"
        "- App items: value is the app name, e.g. Mail, Calendar.\n"
        "- Web pages: kind url, value is the site's real https address, e.g. \"python docs\" "
        "\u2192 https://docs.python.org/3/, \"Wikipedia\" \u2192 https://www.wikipedia.org.\n"
        "- Terminals: kind terminal, value empty. A named command-line tool runs its command, "
        "e.g. \"Claude Code\" \u2192 command claude. folder only if a folder is said. "
        "terminalApp only if the user names iTerm, Ghostty or Warp.\n"
        "\n"
        "Examples:\n"
        "\"start a claude code terminal in design on the right and next to it Mail and Notes\" "
        "\u2192 arrange, workspace Design, panes: [left: Mail, Notes] [right: terminal command "
        "claude]\n"
        "\"wikipedia above a terminal running top\" \u2192 arrange, vertical, panes: [top: url "
        "https://www.wikipedia.org] [bottom: terminal command top]\n"
        "\"three columns: Mail, Calendar and a terminal\" \u2192 arrange, panes: [Mail] "
        "[Calendar] [terminal]\n"
        "\"move Music to home\" \u2192 moveApp, app Music, workspace Home\n"
        "\"switch to Mail\" or \"show me Mail\" (Mail is an app, not a workspace) \u2192 "
        "focusApp, app Mail\n"
        "\"always open Xcode on studio\" \u2192 pinApp, app Xcode, workspace Studio\n"
        "\"open Calculator in the middle\" \u2192 openCentred, app Calculator\n"
        "\"Settings should always float\" \u2192 floatApp, app System Settings\n"
        "\"stop floating Finder\" \u2192 unfloatApp, app Finder";
    return text;
}

// The request goes last, on a line of its own, after the block that describes the current context.
std::string VoiceInterpreter::prompt(const std::string& transcript, const VoiceContext& context) {
    return context.promptBlock() + "\nRequest: " + transcript;
}

platform::LanguageModelSession::Options VoiceInterpreter::options() {
    platform::LanguageModelSession::Options options;
    // Zero asks for the least random choice, so that the same request tends to give the same plan.
    options.temperature = 0.0;
    return options;
}

// Makes a new session for each request and keeps none, so nothing is carried over here from an
// earlier one. The steps return at the first failure, and an answer is decoded only after the
// model reports success.
Result<VoicePlan, VoiceInterpreter::Error> VoiceInterpreter::plan(const std::string& transcript,
                                                                  const VoiceContext& context,
                                                                  platform::LanguageModel& model,
                                                                  const SystemVersion& system) {
    // The same three values on every release; the newer releases only name the sampling
    // argument differently, which this port's interface does not distinguish.
    auto session = model.makeSession(instructions());
    auto answer =
        session->respond(prompt(transcript, context), GeneratedPlan::schemaJSON(), true, options());
    if (!answer.ok()) return Failure{Error{answer.error()}};
    auto generated = GeneratedPlan::decode(answer.value(), system);
    if (!generated.ok()) return Failure{Error{generated.error()}};
    // The transcript goes along because the check compares against what was said, not only the
    // decoded plan.
    return generated->plan().checked(transcript);
}

// Asks the model each time instead of keeping the answer, so a change in availability shows on the
// next call. The model's own reason is put in parentheses after the fixed words.
std::string VoiceInterpreter::unavailableReason(platform::LanguageModel& model) {
    auto availability = model.availability();
    if (availability.available) return "";
    return "Apple Intelligence model unavailable (" + availability.reason + ")";
}

}  // namespace orvane
