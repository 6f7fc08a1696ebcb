#pragma once

#include "Codec/JSONField.h"
#include "Support/Date.h"

namespace orvane {

/// A date is a plain JSON number.
template <>
struct JSONCodec<Date> {
    static void write(JSONWriter& w, const Date& date);
    static Date read(const JSONReader& r);
};

}  // namespace orvane
