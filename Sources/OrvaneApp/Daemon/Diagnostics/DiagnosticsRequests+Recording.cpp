#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "Capture/DisplayRecorder.h"
#include "Daemon/Diagnostics/DiagnosticsRequests.h"
#include "Daemon/ScreenshotFiles.h"
#include "Diagnostics/InputTrace.h"

namespace orvane {

namespace {

constexpr const char* recordingDeniedError = "Tindra lacks Screen Recording permission";
constexpr const char* notFiniteError = "The recording length must be a finite number of seconds";
/// A diagnostic recording never runs longer, whatever the client asked for.
constexpr double longestRecording = 30;
constexpr int recordingWidth = 960;

}  // namespace

std::string DiagnosticsRequests::recordingMessage(int64_t display, double seconds) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, seconds).ptr;
    std::string number(text, end);
    if (std::isfinite(seconds) && number.find_first_of(".e") == std::string::npos) number += ".0";
    return "Recording display " + std::to_string(display) + " for " + number + " s";
}

IPCResponse DiagnosticsRequests::recordScreen(const std::string& id, const std::string& directory,
                                              int64_t display, double seconds) {
    IPCResponse response;
    response.id = id;
    auto& platform = services_.platform;
    if (!platform.screenCapture.preflightAccess()) {
        response.error = recordingDeniedError;
        return response;
    }
    if (!std::isfinite(seconds)) {
        response.error = notFiniteError;
        return response;
    }
    // The folder is the client's, held to the form a screenshot's path is: a relative one
    // would land beside the daemon's working directory, a NUL would cut it short.
    if (auto problem = ScreenshotFiles::pathProblem(directory)) {
        response.error = std::move(problem);
        return response;
    }

    // The task holds what it uses itself, not the daemon: the platform objects outlive
    // every user, and the capture service is shared, so a recording may go on through a
    // shutdown and still report its outcome.
    const double length = std::min(seconds, longestRecording);
    InputTrace* trace = services_.trace;
    platform.runtime.globalQueue(QualityOfService::unspecified)
        .async([service = services_.capture, &screen = platform.screenCapture,
                &runtime = platform.runtime, trace, directory, display, length] {
            std::string outcome;
            if (display < std::numeric_limits<int>::min() ||
                display > std::numeric_limits<int>::max()) {
                // No display has such a number; the recorder itself answers the same for
                // every other index it does not have.
                outcome = "no display " + std::to_string(display);
            } else {
                auto written =
                    DisplayRecorder::record(*service, screen, runtime, static_cast<int>(display),
                                            length, directory, recordingWidth);
                outcome = written ? std::to_string(*written) + " frames written" : written.error();
            }
            trace->log([&] { return "record " + directory + ": " + outcome; });
        });

    response.ok = true;
    response.message = recordingMessage(display, seconds);
    return response;
}

}  // namespace orvane
