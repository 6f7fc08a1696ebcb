# The program's layers, lowest first (cmake/OrvaneAppLayers.cmake). A folder sees the folders
# it depends on and what they see; `./dev layers` prints what each one includes. A new
# folder is declared here, after every layer it includes and before every layer that
# includes it; the build stops on a folder that is not.
#
# The window services and the shared services of the process.
orvane_app_layer(Windows)
orvane_app_layer(Apps)
orvane_app_layer(Shortcuts)
orvane_app_layer(AppServices.h DEPENDS Apps Shortcuts Windows)
# Drawing over the desktop: overlays, tab bars, pictures, animation.
orvane_app_layer(Overlays)
orvane_app_layer(TabBars DEPENDS Overlays)
orvane_app_layer(Stage DEPENDS Overlays TabBars Windows)
orvane_app_layer(Capture)
orvane_app_layer(Animation DEPENDS Capture Overlays)
orvane_app_layer(Swipe DEPENDS Animation Capture Overlays)
orvane_app_layer(Dragging DEPENDS Overlays Windows)
orvane_app_layer(Gestures DEPENDS Swipe)
# The interface subsystems.
orvane_app_layer(Omnibox DEPENDS Overlays TabBars)
orvane_app_layer(Palette DEPENDS Omnibox Overlays)
orvane_app_layer(Overview DEPENDS Animation Capture Overlays Palette TabBars)
orvane_app_layer(Voice DEPENDS Apps Overlays Palette TabBars)
orvane_app_layer(Showcase)
orvane_app_layer(Settings/Store)
orvane_app_layer(Settings FOLDERS AppPins DEPENDS Overlays Palette Settings/Store Shortcuts Showcase)
orvane_app_layer(LayoutPreview)
orvane_app_layer(Onboarding DEPENDS Settings Showcase)
orvane_app_layer(StatusMenu DEPENDS AppServices.h Overlays Shortcuts)
# The backends the entry picks from, over the platform's parts alone; the daemon's layer
# reads the command line's choice of one and ends the process over them.
orvane_app_layer(Backends)
# The composition root: the controller and what wires the subsystems to it.
# Its parts, each in a folder of its own, belong to it: they reach the model and each
# other through the ports the controller fills.
orvane_app_layer(Daemon
                 FOLDERS Arrange Desktop Diagnostics Effects Interface Model Requests SettingsBridge StageControl TabActions
                 DEPENDS AppServices.h Backends Dragging Gestures LayoutPreview Overview Settings Stage StatusMenu Voice)
# The program's entry sees everything.
orvane_app_top(main.cpp LeakSuppressions.cpp)
