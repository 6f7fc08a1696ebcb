/*
 * Checked access and equality for the shared model; comparing pointers first spares two holders of
 * one state the deep comparison.
 */
#include "Protocol/SharedState.h"

namespace orvane {

const OrvaneState& SharedState::value() const {
    if (!state_) throw std::bad_optional_access();
    return *state_;
}

bool SharedState::operator==(const SharedState& other) const {
    if (state_ == other.state_) return true;
    return state_ && other.state_ && *state_ == *other.state_;
}

}  // namespace orvane
