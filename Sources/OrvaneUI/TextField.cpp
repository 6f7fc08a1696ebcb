/*
 * Keeps one line of UTF-8 text together with a table that gives every character's byte offset and
 * UTF-16 offset, and edits it through an anchor and a caret counted in UTF-16 units. A key press
 * becomes a command string or typed text; a command goes to the hook first and then to the field's
 * own handling. User edits end in one replace step that changes the bytes, rebuilds the table,
 * places the caret, corrects the scroll and reports the change. The table must be rebuilt after
 * each change of the text, before any position is looked up.
 */
#include "TextField.h"

#include <algorithm>
#include <cmath>

#include "InputEvent.h"
#include "Support/UnicodeText.h"
#include "ViewWindowContent.h"

namespace orvane::ui {

namespace {

/// Room left of the text and right of the caret, so the caret never touches the edges.
constexpr double padding = 1;

bool isShortcut(std::uint32_t modifiers) {
    return (modifiers & (platform::ModifierFlag::control | platform::ModifierFlag::command)) != 0;
}

}  // namespace

// The text system is held by reference, so it must outlive the field.
TextField::TextField(ViewRect frame, TextSystem& text) : View(frame), system_(text) {
    setAcceptsFirstResponder(true);
}

// Rebuilds the table before placing the caret, since the new end is known only from the new
// `units_`. Both anchor and caret move, so no selection into the old text survives.
void TextField::setText(std::string text) {
    text_ = UnicodeText::validUTF8(text);
    reindex();
    anchor_ = caret_ = units_;
    keepCaretVisible();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
    font_ = font;
    // New glyph widths move the caret's x, so the old scroll offset may no longer show it.
    keepCaretVisible();
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setPlaceholderColor(const Color& color) {
    placeholderColor_ = color;
    setNeedsDisplay();
}

void TextField::setSelectionColor(const Color& color) {
    selectionColor_ = color;
    setNeedsDisplay();
}

// The anchor may lie on either side of the caret: anchor 5 and caret 2 give location 2, length 3.
TextRange TextField::selection() const {
    return {std::min(anchor_, caret_), std::max(anchor_, caret_) - std::min(anchor_, caret_)};
}

void TextField::setSelection(TextRange range) {
    const std::int64_t start =
        boundaryAtOrBefore(std::clamp<std::int64_t>(range.location, 0, units_));
    // The end is counted from the requested location, not from the rounded start. In "a😀b" the
    // emoji holds units 1 and 2, so a request for location 1, length 1 ends at 2, inside it, and
    // is widened to 3.
    std::int64_t end = std::clamp<std::int64_t>(
        range.location + std::max<std::int64_t>(range.length, 0), start, units_);
    if (range.length <= 0)
        end = start;
    else if (boundaryAtOrBefore(end) != end)
        end = nextBoundary(end);
    anchor_ = start;
    caret_ = end;
    keepCaretVisible();
    setNeedsDisplay();
}

// Walks the text once, adding up both offsets. "a😀" gives one entry at byte 0, unit 0 and one at
// byte 1, unit 1 with 4 bytes and 2 units, so `units_` becomes 3.
void TextField::reindex() {
    characters_.clear();
    std::size_t byte = 0;
    std::int64_t unit = 0;
    for (const std::string& c : UnicodeText::characters(text_)) {
        std::int64_t units = 0;
        // A scalar from 0x10000 up takes a surrogate pair in UTF-16, hence two units.
        for (char32_t s : UnicodeText::scalars(c)) units += s >= 0x10000 ? 2 : 1;
        characters_.push_back({byte, c.size(), unit, units});
        byte += c.size();
        unit += units;
    }
    units_ = unit;
}

// A unit inside a character gives the start of the next one: in "a😀b", unit 2 gives byte 5. Past
// the last start it is the end of the text.
std::size_t TextField::byteAt(std::int64_t unit) const {
    for (const auto& c : characters_)
        if (c.unit >= unit) return c.byte;
    return text_.size();
}

std::int64_t TextField::boundaryAtOrBefore(std::int64_t unit) const {
    std::int64_t at = 0;
    for (const auto& c : characters_) {
        if (c.unit > unit) break;
        at = c.unit;
    }
    // The table holds only starts, so the end of the text, which is a boundary too, needs its own
    // case.
    return unit >= units_ ? units_ : at;
}

// Strictly before `unit`, so that a step from a boundary moves; at the start it stays 0.
std::int64_t TextField::previousBoundary(std::int64_t unit) const {
    std::int64_t at = 0;
    for (const auto& c : characters_) {
        if (c.unit >= unit) break;
        at = c.unit;
    }
    return at;
}

std::int64_t TextField::nextBoundary(std::int64_t unit) const {
    for (const auto& c : characters_)
        if (c.unit > unit) return c.unit;
    return units_;
}

void TextField::moveCaret(std::int64_t to, bool extend) {
    caret_ = to;
    // Leaving the anchor behind is what makes or extends a selection.
    if (!extend) anchor_ = to;
    keepCaretVisible();
    setNeedsDisplay();
}

void TextField::insertText(std::string_view text) {
    std::string clean;
    for (const std::string& c : UnicodeText::characters(text)) {
        const char32_t first = UnicodeText::firstScalar(c);
        // The first scalar decides for the whole character: "a\tb" comes out as "ab".
        if (first >= 0x20 && first != 0x7F) clean += c;
    }
    // Input with nothing left must not delete the selection or report a change.
    if (clean.empty()) return;
    replaceSelection(clean, true);
}

void TextField::replaceSelection(std::string_view text, bool notify) {
    const TextRange range = selection();
    // Both byte offsets come from the old table, so they are taken before the text changes.
    const std::size_t from = byteAt(range.location), to = byteAt(range.end());
    text_.replace(from, to - from, text);
    reindex();
    // The caret goes after the inserted text, counted in units of the new text.
    std::int64_t caret = units_;
    // Looked up in the new table, because inserted text may join its neighbours into one
    // character. Replacing "b" in "abc" with "xy" gives "axyc"; the first character at byte 3 or
    // later is "c", so the caret is 3.
    for (const auto& c : characters_)
        if (c.byte >= from + text.size()) {
            caret = c.unit;
            break;
        }
    anchor_ = caret_ = caret;
    keepCaretVisible();
    setNeedsDisplay();
    if (notify) changed();
}

void TextField::changed() {
    if (onTextChange_) onTextChange_();
}

std::string TextField::commandFor(const KeyEvent& event) {
    const bool shift = (event.modifiers & platform::ModifierFlag::shift) != 0;
    const std::string modify = shift ? "AndModifySelection:" : ":";
    if (isShortcut(event.modifiers)) {
        switch (event.keyCode) {
            case KeyCode::a:
                return "selectAll:";
            case KeyCode::c:
                return "copy:";
            case KeyCode::x:
                return "cut:";
            case KeyCode::v:
                return "paste:";
            default:
                break;
        }
    }
    // Also reached with Control or Command held, so Control+Left gives the same command as Left.
    switch (event.keyCode) {
        case KeyCode::left:
            return "moveLeft" + modify;
        case KeyCode::right:
            return "moveRight" + modify;
        case KeyCode::home:
            return "moveToBeginningOfLine" + modify;
        case KeyCode::end:
            return "moveToEndOfLine" + modify;
        case KeyCode::up:
            return "moveUp:";
        case KeyCode::down:
            return "moveDown:";
        case KeyCode::tab:
            return shift ? "insertBacktab:" : "insertTab:";
        case KeyCode::returnKey:
        case KeyCode::keypadEnter:
            return "insertNewline:";
        case KeyCode::escape:
            return "cancelOperation:";
        case KeyCode::backspace:
            return "deleteBackward:";
        case KeyCode::forwardDelete:
            return "deleteForward:";
        default:
            return {};
    }
}

bool TextField::key(const KeyEvent& event) {
    if (!event.down) return false;
    const std::string command = commandFor(event);
    if (!command.empty()) {
        // The key counts as handled whether or not the hook or the field acted on the command.
        doCommand(command);
        return true;
    }
    // An unclaimed shortcut such as Control+B is left to others and types no letter.
    if (isShortcut(event.modifiers) || event.characters.empty()) return false;
    insertText(event.characters);
    return true;
}

void TextField::doCommand(const std::string& selector) {
    if (commandHook_ && commandHook_(selector)) return;
    perform(selector);
}

bool TextField::perform(const std::string& s) {
    const TextRange range = selection();
    static const std::string modifies = "AndModifySelection:";
    // "moveLeftAndModifySelection:" becomes base "moveLeft:" with `extend` set, so one branch
    // serves both forms. Commands compared through `s` have no extending form.
    const bool extend = s.size() > modifies.size() && s.ends_with(modifies);
    const std::string base = extend ? s.substr(0, s.size() - modifies.size()) + ":" : s;
    if (base == "moveLeft:") {
        // Without Shift, a selection collapses to its near edge instead of moving one character
        // on.
        moveCaret(!extend && range.length > 0 ? range.location : previousBoundary(caret_), extend);
    } else if (base == "moveRight:") {
        moveCaret(!extend && range.length > 0 ? range.end() : nextBoundary(caret_), extend);
    } else if (base == "moveToBeginningOfLine:" || s == "moveUp:") {
        moveCaret(0, extend);
    } else if (base == "moveToEndOfLine:" || s == "moveDown:") {
        moveCaret(units_, extend);
    } else if (s == "selectAll:") {
        anchor_ = 0;
        // Extending keeps the anchor just set to 0.
        moveCaret(units_, true);
    } else if (s == "deleteBackward:" || s == "deleteForward:") {
        if (range.length == 0) {
            const std::int64_t other =
                s == "deleteBackward:" ? previousBoundary(caret_) : nextBoundary(caret_);
            if (other == caret_) return true;
            // Selects the neighbouring character, so the replace step below removes it. At either
            // end of the text there is none, and no change is reported.
            anchor_ = other;
        }
        replaceSelection({}, true);
    } else if (s == "copy:" || s == "cut:") {
        if (range.length == 0 || !pasteboard_) return true;
        const std::size_t from = byteAt(range.location), to = byteAt(range.end());
        // A cut whose copy was refused keeps its text.
        if (!pasteboard_->setString(text_.substr(from, to - from))) return true;
        if (s == "cut:") replaceSelection({}, true);
    } else if (s == "paste:") {
        auto pasted = pasteboard_ ? pasteboard_->string() : std::nullopt;
        if (!pasted) return true;
        const std::size_t lineEnd = pasted->find_first_of("\r\n");
        // "one\ntwo" inserts "one". Without a line break `lineEnd` is npos and the whole string
        // goes in.
        insertText(std::string_view(*pasted).substr(0, lineEnd));
    } else if (s == "insertNewline:" || s == "insertTab:" || s == "insertBacktab:" ||
               s == "cancelOperation:") {
        // A single-line field ends no line and moves no focus on its own.
    } else {
        return false;
    }
    return true;
}

double TextField::xOf(std::int64_t unit) const {
    return system_.measure(std::string_view(text_).substr(0, byteAt(unit)), font_).width;
}

double TextField::caretX() const {
    return padding + xOf(caret_) - scroll_;
}

// With room 100 and text 150 wide, a caret at 150 scrolls to 50; moving it to 20 then scrolls back
// to 20. Shortening the text to 80 brings the offset to 0 through the final clamp.
void TextField::keepCaretVisible() {
    const double room = std::max(0.0, frame().width - 2 * padding);
    const double caret = xOf(caret_);
    const double total = system_.measure(text_, font_).width;
    if (caret - scroll_ > room) scroll_ = caret - room;
    if (caret < scroll_) scroll_ = caret;
    // No empty room right of the text while the text is wider than the field.
    scroll_ = std::clamp(scroll_, 0.0, std::max(0.0, total - room));
}

bool TextField::mouse(const MouseEvent& event) {
    if (event.kind != MouseEvent::Kind::down) return event.kind == MouseEvent::Kind::up;
    if (auto* window = windowContent(); window && window->firstResponder() != this)
        window->makeFirstResponder(this);
    // The caret goes to the character boundary nearest the click.
    const double x = event.location.x - padding + scroll_;
    std::int64_t best = 0;
    // Starts with the boundary at 0; the loop then tries the end of each character. With
    // characters 10 wide, x = 14 is 4 from the first end and 6 from the second, so the caret goes
    // after the first. A tie keeps the earlier boundary.
    double bestDistance = std::abs(x);
    for (const auto& c : characters_) {
        const std::int64_t after = c.unit + c.units;
        const double d = std::abs(xOf(after) - x);
        if (d < bestDistance) bestDistance = d, best = after;
    }
    moveCaret(best, false);
    return true;
}

bool TextField::becomeFirstResponder() {
    editing_ = true;
    setNeedsDisplay();
    return true;
}

void TextField::resignFirstResponder() {
    editing_ = false;
    // Drops the selection but leaves the caret where it was.
    anchor_ = caret_;
    setNeedsDisplay();
}

void TextField::draw(Canvas& canvas) {
    const ViewRect box = bounds();
    cairo_t* cr = canvas.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, box.width, box.height);
    // Scrolled text starts left of the field and may run past its right edge; the clip keeps it
    // inside.
    cairo_clip(cr);
    // At 13 points the line is 15.6 high, so in a box 22 high it starts at 3.2.
    const double lineHeight = font_.pointSize * 1.2;
    const double lineY = (box.height - lineHeight) / 2;
    if (text_.empty() && !placeholder_.empty()) {
        system_.draw(canvas, placeholder_, font_, placeholderColor_,
                     {padding, 0, box.width - 2 * padding, box.height});
    }
    const TextRange range = selection();
    // Filled before the text is drawn, so the glyphs lie on top of the highlight.
    if (editing_ && range.length > 0) {
        const double from = padding + xOf(range.location) - scroll_;
        const double to = padding + xOf(range.end()) - scroll_;
        canvas.fillRect({from, lineY, to - from, lineHeight}, selectionColor_);
    }
    if (!text_.empty()) {
        const double width = system_.measure(text_, font_).width;
        // The rectangle is as wide as the whole text plus 1, not the field, because `draw` would
        // otherwise cut the tail with "…".
        system_.draw(canvas, text_, font_, textColor_,
                     {padding - scroll_, 0, width + 1, box.height});
    }
    if (editing_ && range.length == 0)
        canvas.fillRect({std::round(caretX()), lineY, 1, lineHeight}, textColor_);
    cairo_restore(cr);
}

}  // namespace orvane::ui
