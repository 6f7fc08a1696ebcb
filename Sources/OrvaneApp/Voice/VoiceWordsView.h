#pragma once

#include <map>
#include <optional>
#include <string>

#include "Declarative/DeclarativeHost.h"
#include "KeyEvent.h"
#include "TextField.h"
#include "Voice/VoiceWordsModel.h"

namespace orvane {

/// The Voice Words window's content: a short explanation, the user's words (each with its
/// misheard spellings to edit and a remove button) above a row to add one, and the names
/// read from this computer behind a disclosure. Built by the declarative host; its entry
/// fields are nodes bound to view state, edited by the keys `key` gets while one of them has
/// the focus (a click on a field gives it the focus; Esc takes it away). The model outlives
/// the view. Main thread.
class VoiceWordsView {
  public:
    VoiceWordsView(VoiceWordsModel& model, ui::TextSystem& text);

    ui::Node body(ui::BuildContext& context);
    /// Typing into the focused field; Return submits it (a row's field saves its word, the
    /// add row's fields run Add when it is enabled). False when no field has the focus.
    bool key(const ui::KeyEvent& event);
    /// The field under `identifier` takes the focus (what a click on it does).
    void focus(const std::string& identifier);
    const std::optional<std::string>& focused() const { return focused_; }
    /// Told when a field took the focus, so the window hands its keys to `key` first.
    std::function<void()> onFocus;

    /// Whether Add is enabled for a name as typed: it has more than spaces and tabs.
    static bool canAdd(const std::string& name);

    static constexpr const char* nameField = "voiceWords.name";
    static constexpr const char* heardField = "voiceWords.heard";
    static constexpr const char* addButton = "voiceWords.add";
    static constexpr const char* emptyText = "voiceWords.empty";
    static constexpr const char* namesToggle = "voiceWords.names.toggle";
    static constexpr const char* namesLabel = "voiceWords.names";
    static constexpr const char* namesText = "voiceWords.names.text";
    /// A row's misheard field and remove button, under the word's text.
    static std::string rowField(const std::string& word) {
        return "voiceWords.row." + word + ".heard";
    }
    static std::string rowRemove(const std::string& word) {
        return "voiceWords.row." + word + ".remove";
    }

  private:
    struct Field {
        ui::ViewState<std::string> value;
        /// What Return in the field does.
        std::function<void()> submit;
    };
    ui::Node field(const std::string& identifier, const std::string& prompt, const Field& bound);
    ui::Node row(ui::BuildContext& context, const VoiceWord& word);
    void add();

    VoiceWordsModel& model_;
    /// The editing of the focused field (caret, selection, the editing keys), off screen.
    ui::TextField editor_;
    std::optional<std::string> focused_;
    std::optional<ui::ViewState<int>> focusChanged_;
    /// The fields of the last build.
    std::map<std::string, Field> fields_;
};

}  // namespace orvane
