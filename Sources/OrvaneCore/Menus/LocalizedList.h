#pragma once

#include <string>
#include <vector>

namespace orvane {

/// Names joined for a sentence the way the user's locale lists them ("Mail, Notes and
/// Safari" in English). Pure.
struct LocalizedList {
    static std::string join(const std::vector<std::string>& names);
};

}  // namespace orvane
