#pragma once

#include <functional>

namespace orvane {

/// Calls a test makes into the replacement protocol between its checks and its steps, so
/// that another program's write can be staged exactly there. Installed for the current
/// thread while the value lives; production code installs none.
struct AssistantReplaceHooks {
    /// In `save`, after the file was found to match `before`, before anything is written.
    std::function<void()> afterCheck;
    /// In `replace`, after the last check of the file and just before the exchange.
    std::function<void()> beforeExchange;
    /// In `replace`, just after the exchange, before the swapped-out bytes are compared.
    std::function<void()> afterExchange;

    /// The current thread's hooks, or none.
    static const AssistantReplaceHooks* current();
};

class ScopedAssistantReplaceHooks {
  public:
    explicit ScopedAssistantReplaceHooks(const AssistantReplaceHooks& hooks);
    ~ScopedAssistantReplaceHooks();
    ScopedAssistantReplaceHooks(const ScopedAssistantReplaceHooks&) = delete;
    ScopedAssistantReplaceHooks& operator=(const ScopedAssistantReplaceHooks&) = delete;

  private:
    const AssistantReplaceHooks* previous_;
};

}  // namespace orvane
