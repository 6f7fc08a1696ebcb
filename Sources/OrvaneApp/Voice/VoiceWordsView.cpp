#include "Voice/VoiceWordsView.h"

namespace orvane {

using ui::Node;
using ui::Paint;
using ui::TextFont;
using ui::TextStyle;

namespace {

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

VoiceWordsView::VoiceWordsView(VoiceWordsModel& model, ui::TextSystem& text)
    : model_(model), editor_({0, 0, 10000, 22}, text) {}

bool VoiceWordsView::canAdd(const std::string& name) {
    return name.find_first_not_of(" \t") != std::string::npos;
}

void VoiceWordsView::add() {
    auto name = fields_.find(nameField);
    auto heard = fields_.find(heardField);
    if (name == fields_.end() || heard == fields_.end()) return;
    const std::string text = name->second.value.get();
    if (!canAdd(text)) return;
    const std::string spellings = heard->second.value.get();
    name->second.value.set("");
    heard->second.value.set("");
    if (focused_ == nameField || focused_ == heardField) editor_.setText("");
    if (model_.save) model_.save(text, VoiceWord::spellings(spellings));
}

void VoiceWordsView::focus(const std::string& identifier) {
    auto found = fields_.find(identifier);
    if (found == fields_.end()) return;
    focused_ = identifier;
    editor_.setText(found->second.value.get());
    if (focusChanged_) focusChanged_->set(focusChanged_->get() + 1);
    if (onFocus) onFocus();
}

bool VoiceWordsView::key(const ui::KeyEvent& event) {
    if (!focused_ || !event.down) return false;
    auto found = fields_.find(*focused_);
    if (found == fields_.end()) {
        focused_.reset();
        return false;
    }
    if (event.keyCode == ui::KeyCode::escape) {
        focused_.reset();
        if (focusChanged_) focusChanged_->set(focusChanged_->get() + 1);
        return true;
    }
    if (event.keyCode == ui::KeyCode::returnKey || event.keyCode == ui::KeyCode::keypadEnter) {
        // The field's value as the submit reads it, then the submit, which may end the row.
        std::function<void()> submit = found->second.submit;
        if (submit) submit();
        return true;
    }
    if (!editor_.key(event)) return false;
    found->second.value.set(editor_.text());
    return true;
}

Node VoiceWordsView::field(const std::string& identifier, const std::string& prompt,
                           const Field& bound) {
    fields_.insert_or_assign(identifier, bound);
    const std::string& value = bound.value.get();
    const bool focused = focused_ == identifier;
    Node text = value.empty() ? Node::text(prompt).foreground(Paint::secondary(0.6))
                              : Node::text(value + (focused ? "\u200A|" : ""));
    return text.lineLimit(1)
        .fillWidth(ui::HorizontalAlignment::leading)
        .padding(6, 3)
        .background(Node::roundedRectangle(5).fill(Paint::named("controlBackgroundColor")))
        .overlay(Node::roundedRectangle(5).strokeInside(
            focused ? Paint::named("systemBlueColor") : Paint::primary(0.15), focused ? 2 : 1))
        .identifier(identifier)
        .onTap([this, identifier] { focus(identifier); })
        .onSet([value = bound.value](const ui::NodeValue& set) {
            if (const auto* text = std::get_if<std::string>(&set)) value.set(*text);
        });
}

Node VoiceWordsView::row(ui::BuildContext& context, const VoiceWord& word) {
    const std::string identifier = rowField(word.text);
    auto heard = context.state<std::string>(identifier, joined(word.heardAs, ", "));
    Field bound{heard, [this, text = word.text, heard] {
                    if (model_.save) model_.save(text, VoiceWord::spellings(heard.get()));
                }};
    return Node::hstack({Node::text(word.text).lineLimit(1).frame(
                             ui::Node::Frame{150, std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt, ui::Alignment::leading()}),
                         field(identifier, "Misheard as, comma separated", bound)
                             .foreground(Paint::secondary()),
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
    fields_.clear();
    focusChanged_ = context.state<int>("voiceWords.focus", 0);
    auto newText = context.state<std::string>(nameField, "");
    auto newHeard = context.state<std::string>(heardField, "");
    auto expanded = context.state<bool>("voiceWords.names.expanded", false);

    std::vector<Node> yours;
    if (model_.words->empty())
        yours.push_back(
            Node::text("No words yet").foreground(Paint::secondary(0.6)).identifier(emptyText));
    for (const auto& word : *model_.words) yours.push_back(row(context, word));
    auto submitAdd = [this] { add(); };
    yours.push_back(
        Node::hstack({field(nameField, "New name", {newText, submitAdd}).frame(150, std::nullopt),
                      field(heardField, "Misheard as, comma separated", {newHeard, submitAdd}),
                      Node::button("Add", submitAdd)
                          .keyboardShortcutDefault()
                          .disabled(!canAdd(newText.get()))
                          .identifier(addButton)},
                     ui::VerticalAlignment::centre, 8));
    if (focused_ && !fields_.contains(*focused_)) focused_.reset();

    const std::size_t count = model_.fromThisMac->size();
    std::vector<Node> names{
        Node::hstack({Node::text(expanded.get() ? "\u25BE" : "\u25B8").frame(12, std::nullopt),
                      Node::text(std::to_string(count) + " names read from this Mac")
                          .identifier(namesLabel)},
                     ui::VerticalAlignment::centre, 4)
            .fillWidth(ui::HorizontalAlignment::leading)
            .identifier(namesToggle)
            .onTap([expanded] { expanded.set(!expanded.get()); })};
    if (expanded.get())
        names.push_back(
            Node::text(joined(*model_.fromThisMac, ", "), TextFont::styled(TextStyle::callout))
                .foreground(Paint::secondary())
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
    return Node::scroll(form.padding(20))
        .frame(ui::Node::Frame{std::nullopt, std::nullopt, 520, ui::infinity, 380, ui::infinity,
                               ui::Alignment::topLeading()});
}

}  // namespace orvane
