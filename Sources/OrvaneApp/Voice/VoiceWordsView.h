#pragma once

#include <map>
#include <optional>
#include <string>

#include "Declarative/DeclarativeHost.h"
#include "KeyEvent.h"
#include "Pasteboard.h"
#include "Voice/VoiceWordsModel.h"

namespace orvane {

/// The Voice Words window's content: a short explanation, the user's words (each with its
/// misheard spellings to edit and a remove button) above a row to add one, and the names
/// read from this computer behind a disclosure. Built by the declarative host; its entry
/// fields are the host's text fields bound to view state (Return in a row's field saves its
/// word; in the add row's fields it runs Add when it is enabled). A click on a word's name
/// or on the names from this computer selects that text, which the copy key (Ctrl+C or
/// Command+C) puts on the pasteboard. The model and the pasteboard outlive the view. Main
/// thread.
class VoiceWordsView {
  public:
    /// `pasteboard` null: nothing is copied.
    VoiceWordsView(VoiceWordsModel& model, platform::Pasteboard* pasteboard);

    ui::Node body(ui::BuildContext& context);
    /// The copy key while a text of the list is selected (keys the host's fields did not
    /// take); false for every other key.
    bool key(const ui::KeyEvent& event);
    /// The text a click selected: a word's name, or the names from this computer joined.
    std::optional<std::string> selectedText() const;

    /// Whether Add is enabled for a name as typed: it has more than spaces and tabs.
    static bool canAdd(const std::string& name);

    static constexpr const char* nameField = "voiceWords.name";
    static constexpr const char* heardField = "voiceWords.heard";
    static constexpr const char* addButton = "voiceWords.add";
    static constexpr const char* emptyText = "voiceWords.empty";
    static constexpr const char* namesToggle = "voiceWords.names.toggle";
    static constexpr const char* namesLabel = "voiceWords.names";
    static constexpr const char* namesText = "voiceWords.names.text";
    /// A row's name, misheard field and remove button, under the word's text.
    static std::string rowName(const std::string& word) {
        return "voiceWords.row." + word + ".name";
    }
    static std::string rowField(const std::string& word) {
        return "voiceWords.row." + word + ".heard";
    }
    static std::string rowRemove(const std::string& word) {
        return "voiceWords.row." + word + ".remove";
    }

  private:
    /// What a click selected: a word's text, or the names from this computer.
    struct Selected {
        bool names = false;
        std::string word;
        bool operator==(const Selected&) const = default;
    };
    ui::Node selectable(ui::Node text, Selected what);
    ui::Node row(ui::BuildContext& context, const VoiceWord& word);
    void add();

    VoiceWordsModel& model_;
    platform::Pasteboard* pasteboard_;
    /// The view state of the last build.
    std::optional<ui::ViewState<std::string>> newText_, newHeard_;
    std::optional<ui::ViewState<std::optional<Selected>>> selected_;
};

}  // namespace orvane
