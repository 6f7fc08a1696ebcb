#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Posix/XdgDirectories.h"

namespace orvane::platform {

/// One "mimeapps.list" file: per MIME type, the desktop entry ids named as its default and
/// those added to or removed from its associations. Lines it cannot read are passed over,
/// as every desktop does.
struct MimeAppsList {
    using Table = std::map<std::string, std::vector<std::string>, std::less<>>;
    Table defaults;
    Table added;
    Table removed;

    static MimeAppsList parse(std::string_view text);

    /// The files that may hold associations, most important first: for the configuration
    /// home, the configuration folders, the data home's and each data folder's
    /// "applications", the current desktops' "<desktop>-mimeapps.list" before "mimeapps.list".
    static std::vector<std::string> files(const XdgDirectories& directories);
};

}  // namespace orvane::platform
