#pragma once

namespace orvane {

/// One visitor from several lambdas: `std::visit(Overloaded{[](const A&) {...}, ...}, v)`.
/// A case without a lambda does not compile.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace orvane
