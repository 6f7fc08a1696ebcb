#pragma once

#include <xcb/xcb.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Pasteboard.h"

namespace orvane::platform {

/// The X server's CLIPBOARD selection as plain UTF-8 text. Copying takes ownership of the
/// selection and keeps the text to answer other clients' requests (TARGETS, UTF8_STRING,
/// TEXT, and STRING in Latin-1) until another client takes it; without a clipboard manager
/// the text is gone when the program ends. Pasting asks the owner to convert it to
/// UTF8_STRING and waits at most `timeout` seconds for the answer. Transfers in pieces
/// (INCR) are not supported: a text that large reads as none. Runs on a connection and a
/// thread of its own, so nothing waits on the program's event connection. Main thread.
class X11Pasteboard final : public Pasteboard {
  public:
    static constexpr double timeout = 0.5;

    /// None when the display cannot be reached.
    static std::unique_ptr<X11Pasteboard> open(const std::string& display);
    ~X11Pasteboard() override;

    std::optional<std::string> string() override;
    /// False when the server did not make us the owner.
    bool setString(std::string text) override;

  private:
    X11Pasteboard() = default;
    void run();
    void answer(const xcb_selection_request_event_t& request);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE, utf8_ = XCB_NONE, targets_ = XCB_NONE, property_ = XCB_NONE;
    xcb_atom_t textTarget_ = XCB_NONE;
    int wake_[2] = {-1, -1};
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable answered_;
    /// The text we own the selection with; none once another client took it.
    std::optional<std::string> owned_;
    /// The answer to the last conversion asked for: whether one came, and the property.
    std::uint64_t asked_ = 0, heard_ = 0;
    xcb_atom_t heardProperty_ = XCB_NONE;
};

}  // namespace orvane::platform
