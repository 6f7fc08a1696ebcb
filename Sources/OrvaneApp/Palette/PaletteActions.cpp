/*
 * Turns a chosen item's action into calls on the daemon, one branch per kind of action. Most
 * commands are sent at once on the calling thread, while opening an app or a tab goes to a
 * background queue after the opening indicator is shown. Queued blocks go through the daemon and
 * runtime pointers.
 */
#include "Palette/PaletteActions.h"

#include "Reducer/WindowSpotlight.h"
#include "Support/Overloaded.h"
#include "Support/UUIDSource.h"

namespace orvane {

// Gives each request a fresh id and drops the response, so a refused command goes unnoticed here.
void PaletteActions::send(OrvaneCommand command) {
    (void)daemon_.handle(IPCRequest{makeUUID(), std::move(command)});
}

// The name must match exactly; the first match wins, and no match means the indicator gets no icon
// path.
std::optional<std::string> PaletteActions::iconPath(const std::string& appName) {
    for (const auto& app : daemon_.installedApps())
        if (app.name == appName) return app.path;
    return std::nullopt;
}

std::optional<Rect> PaletteActions::openingRect(const std::vector<DisplayInfo>& displays,
                                                const platform::Point& pointer) {
    if (displays.empty()) return std::nullopt;
    const DisplayInfo* chosen = &displays.front();
    for (const auto& display : displays) {
        const Rect& f = display.frame;
        // The far edges are excluded, so neighbours never both claim a point: with displays
        // spanning x 0 to 1440 and 1440 to 2880, x 1440 belongs to the second.
        if (f.x <= pointer.x && pointer.x < f.x + f.width && f.y <= pointer.y &&
            pointer.y < f.y + f.height) {
            chosen = &display;
            break;
        }
    }
    const Rect& v = chosen->visibleFrame;
    // A quarter is left on each side: a visible frame at (0, 25) of 1000 by 800 gives (250, 225)
    // and 500 by 400.
    return Rect{v.x + 0.25 * v.width, v.y + 0.25 * v.height, 0.5 * v.width, 0.5 * v.height};
}

void PaletteActions::showOpening(const std::string& appName, const OrvaneState& state) {
    // The pointer in the model's space: the screens' y-up point flipped at the main
    // display's height.
    const platform::ScreenPoint up = displays_.mouseLocation();
    // On a 900-point main display, a pointer at y 850 from the bottom becomes y 50 from the top.
    const double mainHeight = displays_.bounds(displays_.mainDisplay()).height;
    auto rect = openingRect(state.displays, platform::Point{up.x, mainHeight - up.y});
    if (!rect) return;
    daemon_.showOpening(*rect, appName, iconPath(appName));
}

void PaletteActions::perform(const PaletteItem::Action& action,
                             const std::function<void()>& openCentred) {
    using A = PaletteItem::Action;
    // The object may be a temporary, as it is in the embedded palette, so the queued blocks
    // capture these pointers instead of this.
    PaletteDaemon* daemon = &daemon_;
    platform::Runtime* runtime = &runtime_;
    std::visit(
        Overloaded{
            [&](const A::Run& run) {
                if (const auto* open = std::get_if<commands::OpenItem>(&run.command)) {
                    // Only an app item shows the indicator, though the dismissal below is queued
                    // for every kind of item.
                    if (const auto* app = std::get_if<ArrangeItem::App>(&open->item.value))
                        showOpening(app->name, daemon_.publishedState());
                    runtime_.globalQueue(QualityOfService::userInitiated)
                        .async([daemon, runtime, item = open->item] {
                            (void)daemon->handle(IPCRequest{makeUUID(), commands::OpenItem{item}});
                            // Hops back because dismissing belongs to the main thread; it happens
                            // whether or not the request succeeded.
                            runtime->mainQueue().async([daemon] { daemon->dismissOpening(); });
                        });
                    return;
                }
                // True means the daemon has already carried the command out, and sending it as
                // well would run it twice.
                if (daemon_.runAnimated(run.command)) return;
                send(run.command);
            },
            [&](const A::FocusWindow& focus) {
                send(commands::FocusWindow{focus.windowID});
                daemon_.spotlight(focus.windowID);
            },
            [&](const A::CreateWorkspace& create) {
                send(commands::CreateWorkspace{create.name});
                // Read after the create request, because the switch needs the new workspace's id.
                const OrvaneState state = daemon_.publishedState();
                // Searches from the back, so among workspaces sharing the name the last listed is
                // chosen; with no match, no switch is sent.
                for (auto it = state.workspaces.rbegin(); it != state.workspaces.rend(); ++it) {
                    if (it->name != create.name) continue;
                    send(commands::SwitchWorkspace{it->id});
                    break;
                }
            },
            [&](const A::OpenAsTab& tab) {
                const OrvaneState state = daemon_.publishedState();
                // Without a visible rectangle the tab still opens, just with no indicator.
                if (auto rect = WindowSpotlight::visibleRect(tab.beside, state))
                    daemon_.showOpening(*rect, tab.app, iconPath(tab.app));
                // openAsTab blocks, so it must stay off the main thread; it also dismisses the
                // indicator itself, which is why no dismissal is queued here.
                runtime_.globalQueue(QualityOfService::userInitiated).async([daemon, tab] {
                    daemon->openAsTab(tab.app, tab.beside);
                });
            },
            [&](const A::Ask& ask) {
                if (PaletteVoice* voice = daemon_.voice()) voice->run(ask.text);
            },
            [&](const A::Pick&) {},
            [&](const A::ListenHandsFree&) {
                PaletteVoice* voice = daemon_.voice();
                // A session already listening is left as it is, including its hands-free setting.
                if (!voice || voice->listening()) return;
                voice->setHandsFree(true);
                voice->beginListening();
                voice->watchOtherInput();
                voice->stopWatchingOtherInputSoon(1.0);
            },
            [&](const A::PickOpenCentred&) {
                // Calling an empty std::function would throw.
                if (openCentred) openCentred();
            }},
        action.value);
}

}  // namespace orvane
