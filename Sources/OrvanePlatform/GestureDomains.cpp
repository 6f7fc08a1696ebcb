#include "GestureDomains.h"

namespace orvane::platform {

namespace {

/// What a desktop without system swipe gestures behaves as: every gesture switch off (the
/// Dock's two booleans false, every swipe setting 0), so the swipes are this program's from
/// the first launch, and nothing there can be written.
class NoSystemGestures final : public GestureDomains {
  public:
    std::optional<PlistValue> copyValue(std::string_view application, Host,
                                        std::string_view) override {
        if (application == "com.apple.dock") return PlistValue{false};
        return PlistValue{std::int64_t{0}};
    }
    bool setValue(std::string_view, Host, std::string_view, std::optional<PlistValue>) override {
        return false;
    }
    /// There is nothing to write and nothing another process could have changed.
    bool synchronize(std::string_view, Host) override { return true; }
};

}  // namespace

GestureDomains& GestureDomains::withoutSystemGestures() {
    static NoSystemGestures instance;
    return instance;
}

}  // namespace orvane::platform
