/*
 * Builds the form as a tree of nodes and turns clicks, typing and the copy key into model calls or
 * view state. Each `body` run stores its state handles in members, and `add`, `key` and
 * `selectedText` read them between builds, so these do nothing before the first one. Edits leave
 * through the model's `save` and `remove`, and their result comes back as a newly published list,
 * which `body` observes.
 */
#include "Voice/VoiceWordsView.h"

namespace orvane {

using ui::Node;
using ui::Paint;
using ui::TextFont;
using ui::TextStyle;

namespace {

// The separator goes in front of a part only once some text is there: "a" and "b" give "a, b", and
// no parts give an empty string. An empty part at the front therefore leaves no separator behind.
std::string joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

Node caption(std::string text) {
    return Node::text(std::move(text), TextFont::styled(TextStyle::caption))
        .foreground(Paint::secondary())
        .fillWidth(ui::HorizontalAlignment::leading)
        .padding(10, 0);
}

/// A grouped form's section: an optional header, its rows on a card, an optional footer.
Node section(std::optional<std::string> header, std::vector<Node> rows,
             std::optional<std::string> footer = std::nullopt) {
    std::vector<Node> parts;
    if (header)
        parts.push_back(Node::text(*header, TextFont::styled(TextStyle::headline))
                            .fillWidth(ui::HorizontalAlignment::leading)
                            .padding(10, 0));
    std::vector<Node> separated;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Dividers go between rows only, so three rows get two and a single row gets none.
        if (i > 0) separated.push_back(Node::divider());
        separated.push_back(rows[i].fillWidth(ui::HorizontalAlignment::leading).padding(10, 7));
    }
    parts.push_back(Node::vstack(std::move(separated), ui::HorizontalAlignment::leading, 0)
                        .background(Node::roundedRectangle(8).fill(Paint::primary(0.05)))
                        .overlay(Node::roundedRectangle(8).strokeInside(Paint::primary(0.10), 1)));
    if (footer) parts.push_back(caption(*footer));
    return Node::vstack(std::move(parts), ui::HorizontalAlignment::leading, 6);
}

}  // namespace

VoiceWordsView::VoiceWordsView(VoiceWordsModel& model, platform::Pasteboard* pasteboard)
    : model_(model), pasteboard_(pasteboard) {}

bool VoiceWordsView::canAdd(const std::string& name) {
    return name.find_first_not_of(" \t") != std::string::npos;
}

void VoiceWordsView::add() {
    if (!newText_ || !newHeard_) return;
    const std::string text = newText_->get();
    // Checked here as well as on the button, so a blank name is not saved whichever way this is
    // reached. The text itself goes on untrimmed.
    if (!canAdd(text)) return;
    // Both fields are read out before they are cleared, and cleared before `save`, whose callback
    // may refresh the model and with it the form.
    const std::string spellings = newHeard_->get();
    newText_->set("");
    newHeard_->set("");
    if (model_.save) model_.save(text, VoiceWord::spellings(spellings));
}

std::optional<std::string> VoiceWordsView::selectedText() const {
    if (!selected_ || !selected_->get()) return std::nullopt;
    const Selected& what = *selected_->get();
    // Joined from the current list, so names that arrived after the click are included; an empty
    // list gives an empty string, not none.
    if (what.names) return joined(*model_.fromThisMac, ", ");
    // The selection holds the word's text and not its position, so it survives a reordered list
    // and gives none once the word is removed.
    for (const auto& word : *model_.words)
        if (word.text == what.word) return word.text;
    return std::nullopt;
}

bool VoiceWordsView::key(const ui::KeyEvent& event) {
    // Either modifier is enough and others are not excluded, so Ctrl+Shift+C copies too.
    const bool shortcut =
        (event.modifiers & (platform::ModifierFlag::control | platform::ModifierFlag::command)) !=
        0;
    if (!event.down || !shortcut || event.keyCode != ui::KeyCode::c) return false;
    auto text = selectedText();
    // False leaves the key unhandled when there is nothing to copy or nowhere to put it.
    if (!text || !pasteboard_) return false;
    pasteboard_->setString(*text);
    return true;
}

Node VoiceWordsView::selectable(Node text, Selected what) {
    const bool selected = selected_ && selected_->get() == what;
    Node shown = std::move(text);
    if (selected)
        shown =
            shown.background(Node::roundedRectangle(3).fill(Paint::named("systemBlueColor", 0.25)));
    // Needs `selected_` to be set, since it is dereferenced without a check. The handle is
    // captured by value, so the tap does not go through the member.
    return shown.onTap([selectedState = *selected_, what] { selectedState.set(what); });
}

Node VoiceWordsView::row(ui::BuildContext& context, const VoiceWord& word) {
    // Serves both as the field's identifier and as its state key, so what is typed in one row
    // stays apart from the others.
    const std::string identifier = rowField(word.text);
    auto heard = context.state<std::string>(identifier, joined(word.heardAs, ", "));
    // The word's text is copied because `word` refers into the model's list, which a refresh can
    // replace. `heard` is read when the save runs, so it sends what the field holds then, split
    // into spellings.
    auto save = [this, text = word.text, heard] {
        if (model_.save) model_.save(text, VoiceWord::spellings(heard.get()));
    };
    return Node::hstack(
               {selectable(Node::text(word.text).lineLimit(1), {false, word.text})
                    .identifier(rowName(word.text))
                    .frame(ui::Node::Frame{150, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, std::nullopt, ui::Alignment::leading()}),
                Node::textField(
                    "Misheard as, comma separated", heard.get(),
                    [heard](const std::string& text) { heard.set(text); }, save)
                    .foreground(Paint::secondary())
                    .identifier(identifier),
                Node::button(
                    Node::zstack({Node::circle().fill(Paint::secondary()),
                                  Node::symbol("minus", 8, 700)
                                      .foreground(Paint::named("windowBackgroundColor"))})
                        .frame(15, 15),
                    [this, text = word.text] {
                        if (model_.remove) model_.remove(text);
                    },
                    ui::ButtonStyle::borderless)
                    .identifier(rowRemove(word.text))},
               ui::VerticalAlignment::centre, 8)
        .id(word.text);
}

Node VoiceWordsView::body(ui::BuildContext& context) {
    context.observe(model_);
    auto newText = context.state<std::string>(nameField, "");
    auto newHeard = context.state<std::string>(heardField, "");
    auto expanded = context.state<bool>("voiceWords.names.expanded", false);
    newText_ = newText;
    newHeard_ = newHeard;
    // Set before the rows are built, because `selectable` dereferences it.
    selected_ = context.state<std::optional<Selected>>("voiceWords.selected", std::nullopt);

    std::vector<Node> yours;
    if (model_.words->empty())
        yours.push_back(
            Node::text("No words yet").foreground(Paint::secondary(0.6)).identifier(emptyText));
    for (const auto& word : *model_.words) yours.push_back(row(context, word));
    // Return in these fields goes to the default button, Add, which runs only when enabled.
    auto bound = [](ui::ViewState<std::string> state) {
        // Copies the handle, since the parameter is gone by the time the field calls this.
        return [state](const std::string& text) { state.set(text); };
    };
    yours.push_back(Node::hstack(
        {Node::textField("New name", newText.get(), bound(newText))
             .identifier(nameField)
             .frame(150, std::nullopt),
         Node::textField("Misheard as, comma separated", newHeard.get(), bound(newHeard))
             .identifier(heardField),
         Node::button("Add", [this] { add(); })
             .keyboardShortcutDefault()
             .disabled(!canAdd(newText.get()))
             .identifier(addButton)},
        ui::VerticalAlignment::centre, 8));

    // Counted after the taught words were taken out: 40 gathered terms, 3 of them taught, show as
    // 37.
    const std::size_t count = model_.fromThisMac->size();
    std::vector<Node> names{
        Node::hstack({Node::text(expanded.get() ? "\u25BE" : "\u25B8").frame(12, std::nullopt),
                      Node::text(std::to_string(count) + " names read from this computer")
                          .identifier(namesLabel)},
                     ui::VerticalAlignment::centre, 4)
            .fillWidth(ui::HorizontalAlignment::leading)
            .identifier(namesToggle)
            .onTap([expanded] { expanded.set(!expanded.get()); })};
    // Collapsing drops only the node. The selection stays in its state, so the copy key still
    // yields the names.
    if (expanded.get())
        names.push_back(selectable(Node::text(joined(*model_.fromThisMac, ", "),
                                              TextFont::styled(TextStyle::callout))
                                       .foreground(Paint::secondary()),
                                   {true, {}})
                            .identifier(namesText));

    Node form = Node::vstack(
        {section(std::nullopt,
                 {Node::text("Names voice commands should hear right: products, sites, tools, "
                             "people. Add how a name gets misheard to have it corrected.",
                             TextFont::styled(TextStyle::callout))
                      .foreground(Paint::secondary())}),
         section("Your Words", std::move(yours),
                 "Example: OpenZeppelin, misheard as \u201Copen zeplin\u201D."),
         section(std::nullopt, std::move(names),
                 "Workspaces, open and pinned apps, installed apps with unusual names, and "
                 "Tindra\u2019s own words. Kept up to date automatically.")},
        ui::HorizontalAlignment::leading, 18);
    // The padding sits inside the scroll, so it moves with the form; the frame goes around the
    // scroll and bounds the visible area.
    return Node::scroll(form.padding(20))
        .frame(ui::Node::Frame{std::nullopt, std::nullopt, 520, ui::infinity, 380, ui::infinity,
                               ui::Alignment::topLeading()});
}

}  // namespace orvane
