#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Declarative/ObservableObject.h"
#include "Model/OrvaneState.h"
#include "Model/VoiceWord.h"
#include "Voice/VoiceVocabulary.h"

namespace orvane {

/// What the Voice Words window shows: the user's taught words as the model holds them, and
/// the names recognition gathers from this computer that the user has not taught. It keeps
/// no words of its own; `save` and `remove` send the changes to the daemon. A list is
/// published only when it really changed, so an unchanged refresh rebuilds nothing.
/// Main thread.
class VoiceWordsModel : public ui::ObservableObject {
  public:
    using Vocabulary = std::function<VoiceVocabulary(const OrvaneState&)>;
    explicit VoiceWordsModel(Vocabulary vocabulary) : vocabulary_(std::move(vocabulary)) {}

    ui::Published<std::vector<VoiceWord>> words{*this, {}};
    ui::Published<std::vector<std::string>> fromThisMac{*this, {}};
    /// Teaches a word (`text` as typed) with its misheard spellings.
    std::function<void(const std::string& text, const std::vector<std::string>& heardAs)> save;
    std::function<void(const std::string& text)> remove;

    /// Both lists from `state`: its words, and the vocabulary's terms without those whose
    /// lower-case form is a word's.
    void update(const OrvaneState& state);

  private:
    Vocabulary vocabulary_;
};

}  // namespace orvane
