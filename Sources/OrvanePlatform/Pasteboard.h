#pragma once

#include <optional>
#include <string>

namespace orvane::platform {

/// The system clipboard for plain text: what copy leaves there and paste reads back. Main
/// thread.
class Pasteboard {
  public:
    virtual ~Pasteboard() = default;
    /// The clipboard's text; none when it holds no text or nobody answers in time.
    virtual std::optional<std::string> string() = 0;
    /// Makes `text` the clipboard's content, owned by us until someone else sets it; false
    /// when the clipboard refused it (nothing of ours is on it then).
    virtual bool setString(std::string text) = 0;
};

}  // namespace orvane::platform
