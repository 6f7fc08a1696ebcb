#pragma once

#include <functional>
#include <memory>

#include "Declarative/DeclarativeHost.h"
#include "DisplayServer.h"
#include "KeyPanel.h"
#include "Protocol/OrvaneCommand.h"
#include "TabBars/OverlayServices.h"
#include "ViewWindowContent.h"
#include "Voice/VoiceWordsModel.h"
#include "Voice/VoiceWordsView.h"

namespace orvane {

/// The Voice Words window, where the user teaches recognition names and their mishearings.
/// It keeps no words: it reads them from the daemon's state (`readState`) and sends every
/// change as a command through the daemon's request path (`handle`, which returns once the
/// command was handled, so the refresh after it sees the change). The model is refreshed on
/// every `show`, when the window becomes key and after every command. The window is made by
/// the first `show` and kept for the controller's life; closing it only hides it.
///
/// Made through `make` and kept by the daemon for the rest of the run; the model's commands
/// hold the controller weakly. The services outlive it. Main thread.
class VoiceWordsWindowController : public std::enable_shared_from_this<VoiceWordsWindowController> {
  public:
    static constexpr double width = 560, height = 440, titleHeight = 28;
    static constexpr std::int32_t level = 27;
    static constexpr const char* title = "Voice Words";
    static constexpr const char* closeButton = "voiceWords.close";
    static constexpr const char* titleText = "voiceWords.title";

    using ReadState = std::function<OrvaneState()>;
    using Handle = std::function<void(const OrvaneCommand&)>;

    /// `pasteboard` (null: none) is what the window's fields and list copy to.
    static std::shared_ptr<VoiceWordsWindowController> make(OverlayServices& overlays,
                                                            platform::DisplayServer& displays,
                                                            platform::Pasteboard* pasteboard,
                                                            VoiceWordsModel::Vocabulary vocabulary,
                                                            ReadState readState, Handle handle);

    /// Refreshes the model and brings the window forward, making it the first time.
    void show();
    /// The window's notice that it became key: a refresh.
    void windowDidBecomeKey();
    /// Hides the window (its close button).
    void close();

    VoiceWordsModel& model() { return model_; }
    VoiceWordsView& view() { return view_; }
    /// Null until the first `show`.
    platform::Window* window() const { return window_.get(); }
    ui::DeclarativeHost* host() const { return host_.get(); }

    struct Token {};
    VoiceWordsWindowController(Token, OverlayServices& overlays, platform::DisplayServer& displays,
                               platform::Pasteboard* pasteboard,
                               VoiceWordsModel::Vocabulary vocabulary, ReadState readState);

  private:
    void refresh();
    void makeWindow();

    OverlayServices& overlays_;
    platform::DisplayServer& displays_;
    platform::Pasteboard* pasteboard_;
    std::shared_ptr<platform::Window> window_;
    VoiceWordsModel model_;
    ReadState readState_;
    VoiceWordsView view_;
    std::unique_ptr<ui::DeclarativeHost> host_;
    std::shared_ptr<ui::ViewWindowContent> content_;
    /// Escape, Super-W and the window manager's close.
    std::unique_ptr<ui::KeyPanel> panel_;
    bool wasKey_ = false;
};

}  // namespace orvane
