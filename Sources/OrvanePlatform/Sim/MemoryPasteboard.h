#pragma once

#include "Pasteboard.h"

namespace orvane::platform {

/// The simulated clipboard: the text held in memory; tests read and set it directly.
class MemoryPasteboard final : public Pasteboard {
  public:
    std::optional<std::string> string() override { return text_; }
    void setString(std::string text) override { text_ = std::move(text); }
    void clear() { text_.reset(); }

  private:
    std::optional<std::string> text_;
};

}  // namespace orvane::platform
