#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Pasteboard.h"
#include "TextSystem.h"
#include "View.h"

namespace orvane::ui {

/// A range of a text in UTF-16 code units, the unit in which fields count their selection.
struct TextRange {
    std::int64_t location = 0;
    std::int64_t length = 0;
    std::int64_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

/// An editable line of text: a placeholder while empty, a caret and a selection that always
/// sit between whole characters, horizontal scrolling that keeps the caret in view, and the
/// editing keys (typed text, Backspace, Delete, Left, Right, Home, End, Shift with those to
/// extend the selection, Control+A to select all, Control+C, X and V through the pasteboard;
/// Command works as Control). Keys are turned into editor commands named by their selectors
/// ("moveDown:", "insertTab:", "insertNewline:", "cancelOperation:"...); the command hook
/// sees each first and answers whether it handled it, otherwise the field does its own.
/// A line break never enters the text: pasted text is cut before the first one. Main thread.
class TextField : public View {
  public:
    using CommandHook = std::function<bool(const std::string& selector)>;

    TextField(ViewRect frame, TextSystem& text);

    const std::string& text() const { return text_; }
    /// Replaces the text and puts the caret at its end; the text-change callback is not
    /// called (it reports the user's edits).
    void setText(std::string text);
    /// The text's length in UTF-16 units.
    std::int64_t length() const { return units_; }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    void setTextColor(const Color& color);
    void setPlaceholderColor(const Color& color);
    void setSelectionColor(const Color& color);

    /// The selection in UTF-16 units; empty: the caret.
    TextRange selection() const;
    /// Clamped to the text and widened to whole characters.
    void setSelection(TextRange range);
    /// True while the field is its window's first responder.
    bool isEditing() const { return editing_; }

    void setOnTextChange(std::function<void()> handler) { onTextChange_ = std::move(handler); }
    void setCommandHook(CommandHook hook) { commandHook_ = std::move(hook); }
    void setPasteboard(platform::Pasteboard* pasteboard) { pasteboard_ = pasteboard; }

    /// Replaces the selection with `text` as typing does (control characters dropped).
    void insertText(std::string_view text);
    /// Offers the command to the hook, then does the field's own part when the hook did not
    /// handle it.
    void doCommand(const std::string& selector);
    /// The field's own handling of an editor command; false for one it does not know.
    bool perform(const std::string& selector);
    /// The command a key gives, or empty for a key that types or does nothing.
    static std::string commandFor(const KeyEvent& event);

    /// How far the text is scrolled to the left, in points.
    double scrollOffset() const { return scroll_; }
    /// The x of the caret in the field's bounds.
    double caretX() const;
    /// The x of a UTF-16 position in the unscrolled text.
    double xOf(std::int64_t unit) const;

    bool key(const KeyEvent& event) override;
    bool mouse(const MouseEvent& event) override;
    bool becomeFirstResponder() override;
    void resignFirstResponder() override;
    void draw(Canvas& canvas) override;

  private:
    /// One user-perceived character: its bytes and its UTF-16 units.
    struct Character {
        std::size_t byte = 0, bytes = 0;
        std::int64_t unit = 0, units = 0;
    };

    void reindex();
    std::size_t byteAt(std::int64_t unit) const;
    /// The character boundary at or before `unit`.
    std::int64_t boundaryAtOrBefore(std::int64_t unit) const;
    std::int64_t previousBoundary(std::int64_t unit) const;
    std::int64_t nextBoundary(std::int64_t unit) const;
    void moveCaret(std::int64_t to, bool extend);
    void replaceSelection(std::string_view text, bool notify);
    void changed();
    void keepCaretVisible();

    TextSystem& system_;
    std::string text_;
    std::vector<Character> characters_;
    std::int64_t units_ = 0;
    std::int64_t anchor_ = 0, caret_ = 0;
    std::string placeholder_;
    Font font_;
    Color textColor_ = Color::black(0.85);
    Color placeholderColor_ = Color::black(0.3);
    Color selectionColor_ = Color::systemBlue().withAlpha(0.3);
    double scroll_ = 0;
    bool editing_ = false;
    std::function<void()> onTextChange_;
    CommandHook commandHook_;
    platform::Pasteboard* pasteboard_ = nullptr;
};

}  // namespace orvane::ui
