// A request line as the socket reads it: decoded, and a decoded request written back and
// read again to the same request, as a client gets it. Then held to the reducer's entry
// rules, which every request meets before anything is done with it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Codec/JSONCodec.h"
#include "Protocol/IPCRequest.h"
#include "Reducer/StateReducer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    auto request = decodeJSON<IPCRequest>(line);
    if (!request) return 0;
    (void)StateReducer::inputError(request->command);
    auto written = encodeJSON(*request);
    if (!written) return 0;
    auto again = decodeJSON<IPCRequest>(*written);
    if (!again || !(*again == *request)) std::abort();
    return 0;
}
