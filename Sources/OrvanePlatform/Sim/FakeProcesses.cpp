/*
 * Stands in for the operating system's process calls without starting any program. Launches are
 * recorded, then answered from scripted results or with a default success. Piped children are real
 * pipes whose far ends are kept in a peer list, so the child's side can be played by hand. The
 * state sits in one block shared with the child objects and is guarded by a single non-recursive
 * mutex.
 */
#include "Sim/FakeProcesses.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane::platform {

// Held through shared_ptr by the fake and by each child, so a child that outlives the fake can
// still ask for its state.
struct FakeProcesses::Shared {
    std::mutex mutex;
    std::optional<std::string> ownPath = std::string("/opt/tindra/bin/Orvane");
    std::vector<std::string> arguments{"/opt/tindra/bin/Orvane"};
    std::map<std::string, std::string, std::less<>> environment;
    // The transparent comparator lets a string_view be looked up without building a string.
    std::set<std::string, std::less<>> executables;
    std::map<std::string, Result<RunOutcome, LaunchError>, std::less<>> runs;
    // Errors waiting per path; each spawn of that path uses up the front one.
    std::map<std::string, std::deque<LaunchError>, std::less<>> spawnFailures;
    std::vector<Call> calls;
    // Children refer to their peer by index, so entries may be appended but not removed or
    // reordered. Growth may move the entries, which is why no child keeps a pointer.
    std::vector<PipedPeer> peers;
    bool ignoresSigpipe = false;
    // Piped and detached spawns draw from this one counter, so the first successful spawn gets
    // 5000 and the next 5001, whichever kind they are.
    Pid nextPid = 5000;
};

namespace {

// Our end of a piped child. It owns its two descriptors and closes them on destruction; whether it
// runs is kept in its peer entry.
class FakeChild final : public ChildProcess {
  public:
    FakeChild(std::shared_ptr<FakeProcesses::Shared> shared, std::size_t index, Pid pid, int input,
              int output)
        : shared_(std::move(shared)), index_(index), pid_(pid), input_(input), output_(output) {}
    ~FakeChild() override {
        closeInput();
        if (output_ >= 0) ::close(output_);
    }
    Pid pid() const override { return pid_; }
    int inputFD() const override { return input_; }
    int outputFD() const override { return output_; }
    void closeInput() override {
        if (input_ >= 0) ::close(input_);
        // Marks the descriptor as closed, so a second call or the destructor does not close a
        // number the system may have reused.
        input_ = -1;
    }
    bool isRunning() override;
    void terminate() override;
    // Does not block: a running child is ended on the spot and reported with a fixed status. One
    // already terminated gives nullopt, so a second wait returns nothing. The lock is not held
    // here because isRunning and terminate each take it.
    std::optional<ExitStatus> waitForExit() override {
        if (!isRunning()) return std::nullopt;
        terminate();
        return ExitStatus{true, 15};
    }

  private:
    std::shared_ptr<FakeProcesses::Shared> shared_;
    std::size_t index_;
    Pid pid_;
    int input_;
    int output_;
};

}  // namespace

bool FakeChild::isRunning() {
    std::lock_guard lock(shared_->mutex);
    return !shared_->peers[index_].terminated;
}

void FakeChild::terminate() {
    std::lock_guard lock(shared_->mutex);
    shared_->peers[index_].terminated = true;
}

FakeProcesses::FakeProcesses() : shared_(std::make_shared<Shared>()) {}

FakeProcesses::~FakeProcesses() {
    // Only the child-side ends are closed here; the other ends belong to the FakeChild objects.
    for (auto& peer : shared_->peers) {
        if (peer.childInput >= 0) ::close(peer.childInput);
        if (peer.childOutput >= 0) ::close(peer.childOutput);
    }
}

std::optional<std::string> FakeProcesses::ownExecutablePath() {
    std::lock_guard lock(shared_->mutex);
    return shared_->ownPath;
}

std::vector<std::string> FakeProcesses::arguments() {
    std::lock_guard lock(shared_->mutex);
    return shared_->arguments;
}

std::optional<std::string> FakeProcesses::environment(std::string_view name) {
    std::lock_guard lock(shared_->mutex);
    auto it = shared_->environment.find(name);
    if (it == shared_->environment.end()) return std::nullopt;
    return it->second;
}

bool FakeProcesses::isExecutableFile(std::string_view path) {
    std::lock_guard lock(shared_->mutex);
    return shared_->executables.count(path) > 0;
}

Result<std::unique_ptr<ChildProcess>, LaunchError> FakeProcesses::spawnPiped(
    std::string_view path, const std::vector<std::string>& arguments) {
    std::unique_lock lock(shared_->mutex);
    // Recorded before the failure check, so failed launches show up in calls() too.
    shared_->calls.push_back(Call{Kind::piped, std::string(path), arguments, {}, std::nullopt});
    if (auto it = shared_->spawnFailures.find(path);
        it != shared_->spawnFailures.end() && !it->second.empty()) {
        auto error = it->second.front();
        it->second.pop_front();
        return Failure{error};
    }
    int toChild[2];
    int fromChild[2];
    // Two one-way pipes: the child reads toChild[0] and writes fromChild[1], and the FakeChild
    // gets the opposite ends. Close-on-exec keeps them from leaking into programs this process
    // really executes.
    if (::pipe2(toChild, O_CLOEXEC) != 0) return Failure{LaunchError{errno, std::strerror(errno)}};
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        // Saved first, because the close calls may overwrite errno.
        const int error = errno;
        ::close(toChild[0]);
        ::close(toChild[1]);
        return Failure{LaunchError{error, std::strerror(error)}};
    }
    const Pid pid = shared_->nextPid++;
    shared_->peers.push_back(PipedPeer{pid, toChild[0], fromChild[1], false});
    const auto index = shared_->peers.size() - 1;
    lock.unlock();
    return std::unique_ptr<ChildProcess>(
        std::make_unique<FakeChild>(shared_, index, pid, toChild[1], fromChild[0]));
}

Result<RunOutcome, LaunchError> FakeProcesses::runToExit(
    std::string_view path, const std::vector<std::string>& arguments) {
    std::lock_guard lock(shared_->mutex);
    shared_->calls.push_back(Call{Kind::run, std::string(path), arguments, {}, std::nullopt});
    // A scripted outcome is not used up: each later run of the path gets it again, unlike a queued
    // spawn failure. An unscripted path gets a default-constructed outcome.
    if (auto it = shared_->runs.find(path); it != shared_->runs.end()) return it->second;
    return RunOutcome{};
}

Result<RunOutcome, LaunchError> FakeProcesses::runToExitWithin(
    std::string_view path, const std::vector<std::string>& arguments,
    std::chrono::milliseconds timeLimit) {
    std::lock_guard lock(shared_->mutex);
    // The time limit is only recorded; nothing waits, and no time-out is produced unless the
    // script holds one.
    shared_->calls.push_back(Call{Kind::run, std::string(path), arguments, {}, timeLimit});
    if (auto it = shared_->runs.find(path); it != shared_->runs.end()) return it->second;
    return RunOutcome{};
}

Result<Pid, LaunchError> FakeProcesses::spawnDetached(std::string_view path,
                                                      const std::vector<std::string>& arguments) {
    // Takes no lock itself, since the called method locks the same non-recursive mutex.
    return spawnDetachedIn("", path, arguments);
}

Result<Pid, LaunchError> FakeProcesses::spawnDetachedIn(std::string_view workingDirectory,
                                                        std::string_view path,
                                                        const std::vector<std::string>& arguments) {
    std::lock_guard lock(shared_->mutex);
    shared_->calls.push_back(Call{Kind::detached, std::string(path), arguments,
                                  std::string(workingDirectory), std::nullopt});
    // Uses the same failure queue as piped spawns, so an error queued for a path hits whichever
    // kind of spawn comes first. A failed spawn uses no pid.
    if (auto it = shared_->spawnFailures.find(path);
        it != shared_->spawnFailures.end() && !it->second.empty()) {
        auto error = it->second.front();
        it->second.pop_front();
        return Failure{error};
    }
    return shared_->nextPid++;
}

void FakeProcesses::ignoreSigpipe() {
    std::lock_guard lock(shared_->mutex);
    shared_->ignoresSigpipe = true;
}

void FakeProcesses::exit(int status) {
    // Throws instead of ending the process, so the caller can catch the status and carry on.
    throw ProcessExit{status};
}

void FakeProcesses::setOwnExecutablePath(std::optional<std::string> path) {
    std::lock_guard lock(shared_->mutex);
    shared_->ownPath = std::move(path);
}

void FakeProcesses::setArguments(std::vector<std::string> arguments) {
    std::lock_guard lock(shared_->mutex);
    shared_->arguments = std::move(arguments);
}

void FakeProcesses::setEnvironment(std::string name, std::optional<std::string> value) {
    std::lock_guard lock(shared_->mutex);
    if (value)
        shared_->environment[std::move(name)] = std::move(*value);
    else
        shared_->environment.erase(name);
}

void FakeProcesses::addExecutable(std::string path) {
    std::lock_guard lock(shared_->mutex);
    shared_->executables.insert(std::move(path));
}

void FakeProcesses::scriptRun(std::string path, Result<RunOutcome, LaunchError> outcome) {
    std::lock_guard lock(shared_->mutex);
    // Scripting the same path again replaces the earlier outcome.
    shared_->runs.insert_or_assign(std::move(path), std::move(outcome));
}

void FakeProcesses::failNextSpawn(std::string path, LaunchError error) {
    std::lock_guard lock(shared_->mutex);
    // Failures queue up: two calls for one path fail its next two spawns in that order, and the
    // third succeeds.
    shared_->spawnFailures[std::move(path)].push_back(std::move(error));
}

std::vector<FakeProcesses::Call> FakeProcesses::calls() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->calls;
}

bool FakeProcesses::ignoresSigpipe() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->ignoresSigpipe;
}

std::vector<FakeProcesses::PipedPeer> FakeProcesses::pipedChildren() const {
    std::lock_guard lock(shared_->mutex);
    // A copy, so its terminated flags do not follow later changes. The descriptors in it are the
    // live ones and are closed by the fake's destructor, so a caller must not close them too.
    return shared_->peers;
}

}  // namespace orvane::platform
