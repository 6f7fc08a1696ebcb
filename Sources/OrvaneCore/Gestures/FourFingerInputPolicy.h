#pragma once

#include <cstdint>
#include <string_view>

namespace orvane {

/// Decides, for each left-button and scroll event of the session, what the pointer guard
/// does with it while fingers rest on the trackpad: pass it, drop it, hold a press back for
/// at most `holdWindow`, release or throw away what is held, or end a delivered drag. Pure;
/// its owner serialises every `decide`.
class FourFingerInputPolicy {
  public:
    struct Input {
        enum class Kind : std::uint8_t { scroll, mouseDown, mouseDragged, mouseUp, holdExpired };
        Kind kind = Kind::mouseDown;
        /// Scroll only: the event ends a scroll or its momentum.
        bool isEnd = false;
        /// Scroll only: the event starts a new scroll sequence.
        bool startsNew = false;

        static Input scroll(bool isEnd, bool startsNew) { return {Kind::scroll, isEnd, startsNew}; }
        static Input mouseDown() { return {Kind::mouseDown}; }
        static Input mouseDragged() { return {Kind::mouseDragged}; }
        static Input mouseUp() { return {Kind::mouseUp}; }
        static Input holdExpired() { return {Kind::holdExpired}; }
        bool operator==(const Input&) const = default;
    };

    enum class Action : std::uint8_t {
        pass,
        drop,
        hold,
        replayHeld,
        discardHeld,
        endDeliveredDrag
    };

    static constexpr double holdWindow = 0.07;

    /// `handOwned`: a four-finger hand owns the trackpad; `touches`: the touching fingers of
    /// the latest contact frame.
    Action decide(Input input, bool handOwned, int64_t touches);

    static std::string_view name(Action action);

    /// What happened to the current left-button press.
    enum class Drag : std::uint8_t { none, holding, delivered, swallowing };
    Drag dragState() const { return drag; }
    /// The events of the current scroll sequence are being deleted.
    bool isSwallowingScroll() const { return swallowingScroll; }

  private:
    Drag drag = Drag::none;
    bool swallowingScroll = false;
};

}  // namespace orvane
