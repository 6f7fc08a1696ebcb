#include "Model/VoiceWord.h"

#include "Support/UnicodeText.h"

namespace orvane {

std::string VoiceWord::identity() const {
    return UnicodeText::lowercased(text);
}

}  // namespace orvane
