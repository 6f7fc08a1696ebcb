#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "Subscription.h"

namespace orvane::ui {

/// A model that declarative bodies observe: it tells its observers after each change of one
/// of its published values. Observers must not assume one call per change; a host coalesces
/// them into one rebuild per main-queue turn. An observer's subscription may outlive the
/// object (ending it then does nothing). Main thread only.
class ObservableObject {
  public:
    ObservableObject() : observers_(std::make_shared<Observers>()) {}
    virtual ~ObservableObject() = default;
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;

    /// `changed` runs after every change until the subscription ends.
    platform::Subscription observe(std::function<void()> changed) {
        const std::uint64_t id = observers_->nextID++;
        observers_->byID.emplace(id, std::move(changed));
        return platform::Subscription([weak = std::weak_ptr<Observers>(observers_), id] {
            if (auto observers = weak.lock()) observers->byID.erase(id);
        });
    }
    std::size_t observerCount() const { return observers_->byID.size(); }
    /// How many changes were announced so far.
    std::uint64_t changeCount() const { return changes_; }

    /// Tells the observers; published values call it, and so may a model whose state changed
    /// by other means.
    void notifyChanged() {
        ++changes_;
        // A copy: an observer may end its own or another's subscription.
        auto observers = observers_->byID;
        for (const auto& [id, changed] : observers) changed();
    }

  private:
    struct Observers {
        std::map<std::uint64_t, std::function<void()>> byID;
        std::uint64_t nextID = 0;
    };
    std::shared_ptr<Observers> observers_;
    std::uint64_t changes_ = 0;
};

/// One published value of an observable object: assigning a value equal to the current one
/// (by `==`) changes nothing and wakes nobody.
template <class T>
class Published {
  public:
    Published(ObservableObject& owner, T initial) : owner_(owner), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    /// False when the value was equal and nothing happened.
    bool set(T value) {
        if (value == value_) return false;
        value_ = std::move(value);
        owner_.notifyChanged();
        return true;
    }

  private:
    ObservableObject& owner_;
    T value_;
};

}  // namespace orvane::ui
