/*
 * The model and its sessions work on one shared state behind one mutex. The test queues contents
 * and errors there, and whichever session asks next takes the front one, so the order of requests
 * across sessions decides who gets what. Sessions co-own the state, so they may outlive the model.
 */
#include "Sim/ScriptedLanguageModel.h"

namespace orvane::platform {

class ScriptedLanguageModel::Session final : public LanguageModelSession {
  public:
    Session(std::shared_ptr<Shared> shared, std::size_t index)
        : shared_(std::move(shared)), index_(index) {}

    void prewarm() override {
        std::lock_guard guard(shared_->lock);
        ++shared_->prewarms;
    }
    Result<JSONValue, Error> respond(const std::string& prompt, const JSONValue& schema,
                                     bool includeSchemaInPrompt, const Options& options) override {
        std::lock_guard guard(shared_->lock);
        // The request is recorded before the queue is checked, so one that fails for want of an
        // answer is still listed.
        shared_->requests.push_back({index_, prompt, schema, includeSchemaInPrompt, options});
        if (shared_->answers.empty()) return Failure{Error{"no scripted answer"}};
        Answer next = std::move(shared_->answers.front());
        shared_->answers.pop_front();
        return next;
    }

  private:
    std::shared_ptr<Shared> shared_;
    std::size_t index_;
};

ScriptedLanguageModel::ScriptedLanguageModel(Availability availability)
    : shared_(std::make_shared<Shared>()) {
    shared_->availability = std::move(availability);
}

LanguageModel::Availability ScriptedLanguageModel::availability() {
    std::lock_guard guard(shared_->lock);
    return shared_->availability;
}

std::unique_ptr<LanguageModelSession> ScriptedLanguageModel::makeSession(std::string instructions) {
    std::lock_guard guard(shared_->lock);
    shared_->instructions.push_back(std::move(instructions));
    // The index is the place of this session's instructions in the list, so the third session gets
    // 3 - 1 = 2. Adding and counting under one lock keeps two threads from getting the same
    // number.
    return std::make_unique<Session>(shared_, shared_->instructions.size() - 1);
}

void ScriptedLanguageModel::setAvailability(Availability availability) {
    std::lock_guard guard(shared_->lock);
    shared_->availability = std::move(availability);
}

void ScriptedLanguageModel::answer(JSONValue content) {
    std::lock_guard guard(shared_->lock);
    shared_->answers.emplace_back(std::move(content));
}

void ScriptedLanguageModel::fail(std::string message) {
    std::lock_guard guard(shared_->lock);
    // Errors share the queue with contents: an answer, a failure and an answer come out in just
    // that order.
    shared_->answers.emplace_back(Failure{LanguageModelSession::Error{std::move(message)}});
}

std::vector<std::string> ScriptedLanguageModel::instructions() const {
    std::lock_guard guard(shared_->lock);
    return shared_->instructions;
}

std::vector<ScriptedLanguageModel::Request> ScriptedLanguageModel::requests() const {
    std::lock_guard guard(shared_->lock);
    return shared_->requests;
}

std::size_t ScriptedLanguageModel::prewarms() const {
    std::lock_guard guard(shared_->lock);
    return shared_->prewarms;
}

}  // namespace orvane::platform
