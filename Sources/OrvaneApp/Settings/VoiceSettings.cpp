/*
 * Lays out the Voice page from the model's current values, with an optional gallery above two
 * cards. Each picker is given the stored choice as a string tag, and its handler passes the picked
 * tag back to a setter of the model. The page keeps no copy of a choice, so what it shows next
 * comes from the model again at the next build. The tools card's buttons go through the model's
 * actions instead and change no setting here.
 */
#include "Settings/VoiceSettings.h"

#include "Declarative/PopUpPicker.h"
#include "Settings/SettingsCard.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsRow.h"
#include "Settings/VoiceSettingsText.h"
#include "Showcase/VoiceExamples.h"

namespace orvane {

using ui::Node;
using ui::PopUpPicker;
using Text = VoiceSettingsText;

Node VoiceSettings::body(ui::BuildContext& context) const {
    context.observe(model);
    std::vector<Node> items;
    // Without showcase services the gallery is left out and the page starts with the voice card.
    if (auto services = model.pageServices.showcases())
        items.push_back(showcase::VoiceExamples(model.voiceTrigger())
                            .body(context, *services)
                            .frame(std::nullopt, 220)
                            .identifier(examplesIdentifier));
    items.push_back(voiceCard());
    items.push_back(toolsCard());
    return Node::vstack(std::move(items), ui::HorizontalAlignment::leading, 18);
}

// The talk key and recogniser pickers use the raw value of the enum as the tag, both for the
// selection and for the choices. The two must come from the same `rawValue` call, or the selection
// would match none of the choices. The handlers parse the tag back into the enum.
Node VoiceSettings::voiceCard() const {
    // The handlers outlive this call, so they capture a pointer to the model, which must outlive
    // the page, rather than `this` or a local reference.
    SettingsModel* target = &model;
    const SettingsSnapshot& snapshot = model.snapshot.get();

    PopUpPicker talkKey{Text::talkKeyIdentifier,
                        "",
                        {},
                        std::string(rawValue(model.voiceTrigger())),
                        [target](const std::string& tag) {
                            // A tag that parses to no trigger is dropped, and the stored talk key
                            // stays as it was.
                            if (auto trigger = voiceTrigger(tag)) target->setVoiceTrigger(*trigger);
                        },
                        180};
    for (VoiceTrigger trigger : Text::talkKeys)
        talkKey.choices.push_back({std::string(rawValue(trigger)), Text::talkKeyTitle(trigger)});

    PopUpPicker recognizer{Text::recognizerIdentifier,
                           "",
                           {},
                           std::string(rawValue(model.recognizer())),
                           [target](const std::string& tag) {
                               // As with the talk key, an unknown tag leaves the stored recogniser
                               // alone.
                               if (auto chosen = voiceRecognizer(tag))
                                   target->setRecognizer(*chosen);
                           },
                           200};
    for (VoiceRecognizer choice : Text::recognizers)
        recognizer.choices.push_back(
            {std::string(rawValue(choice)), Text::recognizerTitle(choice)});

    // Microphones are identified by plain strings, not an enum, so the tag goes to the model
    // without parsing. The choices are the snapshot's rows at the time of this build, while the
    // selection is read from the model.
    PopUpPicker microphone{Text::microphoneIdentifier,
                           "",
                           {},
                           model.microphone(),
                           [target](const std::string& tag) { target->setMicrophone(tag); },
                           200};
    for (const SettingsSnapshot::MicrophoneRow& row : snapshot.microphones)
        microphone.choices.push_back({row.id, row.title});

    // Made once and used twice below, as the row's visible detail and as its accessibility value,
    // so the two cannot differ. The microphone row does the same with `inUse`.
    const std::string recognition =
        Text::recognitionDetail(model.recognizer(), snapshot.parakeetStatus);
    const std::string inUse = Text::microphoneDetail(snapshot.microphoneInUse);
    return SettingsCard{
        Text::caption,
        Node::vstack({SettingsRow{"Talk key", std::nullopt, true, talkKey.body()},
                      Node(SettingsRow{"Recognition", recognition, true, recognizer.body()})
                          .identifier(recognitionRowIdentifier)
                          .accessibilityValue(recognition),
                      Node(SettingsRow{"Microphone", inUse, false, microphone.body()})
                          .identifier(microphoneRowIdentifier)
                          .accessibilityValue(inUse)},
                     ui::HorizontalAlignment::centre, 0)};
}

// Both handlers ask the model for its actions at the moment of the press, not when the card is
// built, so actions set or removed in between are respected.
Node VoiceSettings::toolsCard() const {
    SettingsModel* target = &model;
    return SettingsCard{
        std::nullopt,
        Node::vstack({SettingsRow{Text::wordsTitle, Text::wordsDetail, true,
                                  Node::button(Text::wordsEdit,
                                               [target] {
                                                   // With no actions at that moment the press does
                                                   // nothing.
                                                   if (auto actions = target->actions())
                                                       actions->showVoiceWords();
                                               })
                                      .identifier(Text::wordsEditIdentifier)},
                      SettingsRow{Text::testTitle, Text::testDetail, false,
                                  Node::button(Text::testButton,
                                               [target] {
                                                   if (auto actions = target->actions())
                                                       actions->settingsTestMicrophone();
                                               })
                                      .identifier(testIdentifier)}},
                     ui::HorizontalAlignment::centre, 0)};
}

}  // namespace orvane
