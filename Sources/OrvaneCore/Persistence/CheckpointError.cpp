/*
 * Turns the failure held in a checkpoint error into the sentence the user reads, chosen by the
 * variant's active case.
 */
#include "Persistence/CheckpointError.h"

namespace orvane {

namespace {
// Merges the lambdas' call operators into one visitor; std::visit then fails to compile if a case
// has no lambda.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;
}  // namespace

std::string CheckpointError::message() const {
    return std::visit(
        Overload{
            [](const Unreadable& c) { return "Cannot read the checkpoint: " + c.detail; },
            [](const Invalid&) {
                return std::string(
                    "The checkpoint is damaged or incompatible with this version of Tindra.");
            },
            [](const Changed&) {
                return std::string("The checkpoint must be reloaded before saving.");
            },
        },
        value);
}

}  // namespace orvane
