/*
 * Passes seconds since the reference date through unchanged, so writing and reading must share
 * that unit.
 */
#include "Codec/JSONDate.h"

#include "Codec/JSONCodec.h"

namespace orvane {

void JSONCodec<Date>::write(JSONWriter& w, const Date& date) {
    w.value(date.secondsSinceReferenceDate);
}

Date JSONCodec<Date>::read(const JSONReader& r) {
    return Date{r.number()};
}

}  // namespace orvane
