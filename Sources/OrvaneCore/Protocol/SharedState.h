#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "Model/OrvaneState.h"

namespace orvane {

/// An optional model that is never copied once made: answers of one version share the
/// installed state itself. Read like `std::optional<const OrvaneState>`; assigning a state
/// moves it into a new shared one, assigning a shared one takes the pointer.
class SharedState {
  public:
    using value_type = OrvaneState;
    /// An optional member of a record's JSON form.
    static constexpr bool jsonOptional = true;

    SharedState() = default;
    SharedState(std::nullopt_t) {}
    SharedState(OrvaneState state)
        : state_(std::make_shared<const OrvaneState>(std::move(state))) {}
    SharedState(std::shared_ptr<const OrvaneState> state) : state_(std::move(state)) {}
    SharedState(std::optional<OrvaneState> state) {
        if (state) state_ = std::make_shared<const OrvaneState>(std::move(*state));
    }

    bool has_value() const { return state_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const OrvaneState& operator*() const { return *state_; }
    const OrvaneState* operator->() const { return state_.get(); }
    /// The state; throws `std::bad_optional_access` when there is none.
    const OrvaneState& value() const;
    /// A copy of the state, or `fallback` when there is none.
    OrvaneState value_or(OrvaneState fallback) const {
        return state_ ? *state_ : std::move(fallback);
    }
    void reset() { state_.reset(); }
    /// The state itself, for a holder that keeps it past the answer.
    const std::shared_ptr<const OrvaneState>& shared() const { return state_; }

    /// The states' equality: both absent, or equal models.
    bool operator==(const SharedState& other) const;
    bool operator==(std::nullopt_t) const { return !state_; }

  private:
    std::shared_ptr<const OrvaneState> state_;
};

}  // namespace orvane
