#pragma once

#include <optional>

#include "Geometry.h"

namespace orvane::platform {

/// How a child process ended.
struct ExitStatus {
    /// True when a signal ended it; `code` is then the signal number, else the exit status.
    bool signalled = false;
    int code = 0;

    bool operator==(const ExitStatus&) const = default;
};

/// A running child process started with pipes for its standard input and output. The
/// handle owns the parent's ends of both pipes; destroying it closes them (a child that
/// reads its input to the end then ends by itself) but does not stop the child.
class ChildProcess {
  public:
    virtual ~ChildProcess() = default;

    virtual Pid pid() const = 0;
    /// The write end of the child's standard input; -1 once closed.
    virtual int inputFD() const = 0;
    /// The read end of the child's standard output; -1 once closed.
    virtual int outputFD() const = 0;
    virtual void closeInput() = 0;

    /// False once the child has ended (and was reaped).
    virtual bool isRunning() = 0;
    /// Asks the child to end (SIGTERM) and reaps it.
    virtual void terminate() = 0;
    /// Waits for the child to end; none when it was reaped already.
    virtual std::optional<ExitStatus> waitForExit() = 0;
};

}  // namespace orvane::platform
