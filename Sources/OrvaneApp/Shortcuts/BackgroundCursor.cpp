/*
 * Sets one property on the program's own window-server connection; without the library or either
 * of its two functions it returns with no effect.
 */
#include "Shortcuts/BackgroundCursor.h"

namespace orvane {

void BackgroundCursor::enable(platform::WindowServer& windowServer) {
    const auto skyLight = windowServer.loadSkyLight();
    if (!skyLight || !skyLight->mainConnectionID || !skyLight->setConnectionProperty) return;
    const platform::ConnectionID connection = skyLight->mainConnectionID();
    skyLight->setConnectionProperty(connection, connection, "SetsCursorInBackground", true);
}

}  // namespace orvane
