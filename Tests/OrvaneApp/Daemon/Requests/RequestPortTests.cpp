/*
 * Drives a RequestPort over scripted stages that log each request reaching them. A request with no
 * lane named is offered to the lock-free stage first and goes on to the model stage only if that
 * one gives no answer; on the model lane it goes straight to the model stage. Overlong input and
 * requests after shutdown are refused before either stage is reached, and an exception from a
 * stage becomes a failed answer. The port does not keep its stages alive, so once they are gone it
 * answers as if shut down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Daemon/Requests/RequestPort.h"

namespace orvane {
namespace {

/// Stages that log which of them a request reached and answer as told.
class ScriptedStages final : public RequestStages {
  public:
    std::vector<std::string> reached;
    bool answersWithoutModel = false;
    bool throws = false;
    bool shutDown = false;

    bool hasShutDown() const override { return shutDown; }

    // Logs before it decides, so the log also shows a request that was asked about here and then
    // passed on. An empty optional means "not mine" and sends the request to the model stage.
    std::optional<IPCResponse> handleWithoutModelLock(const IPCRequest& request) override {
        reached.push_back("without lock " + request.id);
        if (!answersWithoutModel) return std::nullopt;
        IPCResponse response;
        response.id = request.id;
        response.ok = true;
        response.message = "front";
        return response;
    }
    // The throw comes after the logging and before any answer exists, so the caller has to build
    // the failed answer, with the request's identifier, by itself.
    IPCResponse handleInModel(const IPCRequest& request) override {
        reached.push_back("in model " + request.id);
        if (throws) throw std::runtime_error("boom");
        IPCResponse response;
        response.id = request.id;
        response.ok = true;
        response.message = "model";
        return response;
    }
};

TEST(RequestPort, TheLaneDecidesWhetherTheLockFreeStageIsAsked) {
    auto stages = std::make_shared<ScriptedStages>();
    RequestPort port(stages);
    EXPECT_EQ(port.handle(IPCRequest{"a", commands::GetState{}}).message, "model");
    EXPECT_EQ(port.handle(IPCRequest{"b", commands::GetState{}}, RequestLane::model).message,
              "model");
    stages->answersWithoutModel = true;
    EXPECT_EQ(port.handle(IPCRequest{"c", commands::GetState{}}).message, "front");
    EXPECT_EQ(port.handle(IPCRequest{"d", commands::GetState{}}, RequestLane::model).message,
              "model");
    // Request a passes through both stages and c ends at the first. Request d skips the first
    // stage even though it would have answered by then.
    EXPECT_EQ(stages->reached,
              (std::vector<std::string>{"without lock a", "in model a", "in model b",
                                        "without lock c", "in model d"}));
}

TEST(RequestPort, EveryLaneChecksInputAndGuardsTheHandler) {
    auto stages = std::make_shared<ScriptedStages>();
    RequestPort port(stages);
    // One character more than the limit of 1000.
    const OrvaneCommand overlong = commands::SnapshotLayoutHistory{std::string(1001, 'x')};
    for (RequestLane lane : {RequestLane::whole, RequestLane::model}) {
        IPCResponse refused = port.handle(IPCRequest{"long", overlong}, lane);
        EXPECT_EQ(refused.id, "long");
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error, "Field \"reason\" is longer than 1000 characters.");
    }
    EXPECT_TRUE(stages->reached.empty());

    stages->throws = true;
    for (RequestLane lane : {RequestLane::whole, RequestLane::model}) {
        IPCResponse failed = port.handle(IPCRequest{"t", commands::GetState{}}, lane);
        EXPECT_EQ(failed.id, "t");
        EXPECT_FALSE(failed.ok);
        EXPECT_EQ(failed.error, "Request failed: boom");
    }
}

TEST(RequestPort, AnswersShuttingDownOnEveryLaneOnceShutdownBeganAndNothingIsReached) {
    auto stages = std::make_shared<ScriptedStages>();
    // The lock-free stage would answer if it were asked, so a refusal shows that shutdown is
    // checked before it.
    stages->answersWithoutModel = true;
    stages->shutDown = true;
    RequestPort port(stages);
    for (RequestLane lane : {RequestLane::whole, RequestLane::model}) {
        IPCResponse answer = port.handle(IPCRequest{"late", commands::GetState{}}, lane);
        EXPECT_EQ(answer.id, "late");
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.error, "Daemon shutting down");
    }
    EXPECT_TRUE(stages->reached.empty());
}

TEST(RequestPort, AnswersShuttingDownOnceItsStagesAreGone) {
    auto stages = std::make_shared<ScriptedStages>();
    RequestPort port(stages);
    stages.reset();
    // Covers a port whose stages have been destroyed, since the reset above dropped the last
    // owner, and a default one that never had stages.
    for (const RequestPort& gone : {port, RequestPort{}}) {
        IPCResponse answer = gone.handle(IPCRequest{"x", commands::GetState{}});
        EXPECT_EQ(answer.id, "x");
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.error, "Daemon shutting down");
    }
    // A sent command gets an identifier of its own.
    EXPECT_FALSE(port.send(commands::GetState{}).id.empty());
}

}  // namespace
}  // namespace orvane
