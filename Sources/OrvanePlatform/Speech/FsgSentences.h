#pragma once

#include <string_view>

#include <sphinxbase/fsg_model.h>

namespace orvane::platform {

/// Whether a word sequence is a whole sentence of a finite-state grammar: its words lead
/// from the start state to the final state. The decoder gives its best path even when the
/// speech ended inside a sentence ("switch to"); such a result is no command.
struct FsgSentences {
    /// `words` are separated by spaces; no grammar accepts nothing.
    static bool isComplete(fsg_model_t* fsg, std::string_view words);
};

}  // namespace orvane::platform
