#pragma once

#include <string>

namespace orvane::platform {

/// The pointer's shape by name ("arrow", "resizeLeftRight", "resizeUpDown",
/// "frameResize:<edge>"...). `push`/`pop` nest; `set` replaces the top. Main thread only.
class Cursors {
  public:
    virtual ~Cursors() = default;
    virtual void set(const std::string& name) = 0;
    virtual void push(const std::string& name) = 0;
    /// Back to the shape before the last push; does nothing at the bottom.
    virtual void pop() = 0;
    virtual std::string current() const = 0;
};

}  // namespace orvane::platform
