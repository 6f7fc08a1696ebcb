/*
 * Settles the desktop first and only then copies its window list, so the rows are not stale.
 */
#include "X11/X11SettledWindowList.h"

namespace orvane::platform {

std::optional<PlistArray> X11SettledWindowList::copyWindowInfo(std::uint32_t options,
                                                               WindowNumber relativeTo) {
    desktop_.settle();
    return desktop_.copyWindowInfo(options, relativeTo);
}

}  // namespace orvane::platform
