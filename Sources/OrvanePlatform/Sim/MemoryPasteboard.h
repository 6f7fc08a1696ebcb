#pragma once

#include "Pasteboard.h"

namespace orvane::platform {

/// The simulated clipboard: the text held in memory; tests read and set it directly, count
/// the copies offered to it and make it refuse them.
class MemoryPasteboard final : public Pasteboard {
  public:
    std::optional<std::string> string() override { return text_; }
    bool setString(std::string text) override {
        ++offered_;
        if (refusing_) return false;
        text_ = std::move(text);
        return true;
    }
    void clear() { text_.reset(); }

    /// While set, every copy fails and the content stays as it was.
    void setRefusing(bool refusing) { refusing_ = refusing; }
    /// How many times a text was offered, refused ones included.
    int offered() const { return offered_; }

  private:
    std::optional<std::string> text_;
    bool refusing_ = false;
    int offered_ = 0;
};

}  // namespace orvane::platform
