/*
 * Keeps one hooks pointer per thread, which a scope object sets and puts back. The hooks are held
 * by address, so they must outlive the scope.
 */
#include "Assistants/AssistantReplaceHooks.h"

namespace orvane {

namespace {
thread_local const AssistantReplaceHooks* installedHooks = nullptr;
}  // namespace

const AssistantReplaceHooks* AssistantReplaceHooks::current() {
    return installedHooks;
}

ScopedAssistantReplaceHooks::ScopedAssistantReplaceHooks(const AssistantReplaceHooks& hooks)
    : previous_(installedHooks) {
    installedHooks = &hooks;
}

ScopedAssistantReplaceHooks::~ScopedAssistantReplaceHooks() {
    // Restoring the earlier pointer lets scopes nest, provided they end in reverse order.
    installedHooks = previous_;
}

}  // namespace orvane
