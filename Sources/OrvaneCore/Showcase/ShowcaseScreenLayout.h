#pragma once

#include "ShowcasePoints.h"

namespace orvane::showcase {

/// Where a miniature screen sits in the space offered to it: the largest 16:10 rectangle
/// that fits, centred (the rest of the space stays empty).
struct ShowcaseScreenLayout {
    static Size screenSize(Size offered) {
        return {offered.height * 1.6 < offered.width ? offered.height * 1.6 : offered.width,
                offered.width / 1.6 < offered.height ? offered.width / 1.6 : offered.height};
    }
    static PointRect screenFrame(Size offered) {
        return PointRect::centred({offered.width / 2, offered.height / 2}, screenSize(offered));
    }
};

}  // namespace orvane::showcase
