/*
 * Builds the placeholder's three texts from the window's app name, its title and the reason it is
 * away.
 */
#include "Chrome/AwayPlaceholderText.h"

#include "Support/UnicodeText.h"

namespace orvane {

AwayPlaceholderText AwayPlaceholderText::make(const WindowRecord& window,
                                              AwayPlaceholder::Reason reason) {
    // Any reason other than minimized gets the full-screen wording.
    const bool minimized = reason == AwayPlaceholder::Reason::minimized;
    AwayPlaceholderText text;
    text.title = window.appName + (minimized ? " is minimized" : " is in full screen");
    std::string title = UnicodeText::trimmingWhitespace(window.title);
    // A title equal to the app name would only repeat the heading, so the subtitle then says where
    // the window is.
    if (title.empty() || title == window.appName)
        text.subtitle = minimized ? "It's hidden until you show it." : "It's on its own Space.";
    else
        text.subtitle = std::move(title);
    text.button = "Show " + window.appName;
    return text;
}

}  // namespace orvane
