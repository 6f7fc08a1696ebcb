#pragma once

#include <any>
#include <concepts>
#include <map>
#include <utility>

#include "Declarative/Paint.h"
#include "Declarative/TextStyle.h"
#include "Theme.h"

namespace orvane::ui {

/// A typed environment value: declare one constant per value, at namespace scope, and read
/// or set it by that constant, whose address is its identity. A node reads the key's default
/// until an ancestor sets it:
///
///     inline const EnvironmentKey<bool> showcasePaused{false};
///     node.environment(showcasePaused, true);            // an ancestor sets it
///     environment.get(showcasePaused);                    // a node below reads it
template <class T>
struct EnvironmentKey {
    T defaultValue;
};

/// The values a node inherits from its ancestors: reduce motion and the colour scheme (from
/// the host's theme), the foreground paint and the font, and any typed key a later feature
/// declares. Copied down the tree; setting a value affects only that node's subtree.
class Environment {
  public:
    bool reduceMotion = false;
    Appearance colorScheme = Appearance::light;
    Paint foreground = Paint::primary();
    TextFont font;

    template <class T>
    const T& get(const EnvironmentKey<T>& key) const {
        auto it = values_.find(&key);
        if (it == values_.end()) return key.defaultValue;
        return *std::any_cast<T>(&it->second.value);
    }
    template <class T>
    void set(const EnvironmentKey<T>& key, T value) {
        Typed& typed = values_[&key];
        typed.value = std::move(value);
        typed.same = [](const std::any& a, const std::any& b) {
            if constexpr (std::equality_comparable<T>)
                return *std::any_cast<T>(&a) == *std::any_cast<T>(&b);
            else
                return false;
        };
    }
    /// True when both set the same typed keys to equal values (a value without `==` never is).
    bool sameTypedValues(const Environment& other) const {
        if (values_.size() != other.values_.size()) return false;
        for (auto a = values_.begin(), b = other.values_.begin(); a != values_.end(); ++a, ++b)
            if (a->first != b->first || !a->second.same(a->second.value, b->second.value))
                return false;
        return true;
    }

  private:
    struct Typed {
        std::any value;
        bool (*same)(const std::any&, const std::any&) = nullptr;
    };
    std::map<const void*, Typed> values_;
};

}  // namespace orvane::ui
