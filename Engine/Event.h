#pragma once
// Multicast event: listeners run in subscription order; raising one without listeners does nothing.
#include <functional>
#include <utility>
#include <vector>

// Calls each listener the list holds when the call begins, in order. A listener may clear or extend the
// list while it runs: each runs from its own copy, and listeners added during the call wait for the next.
template <class... Args>
void InvokeListeners(const std::vector<std::function<void(Args...)>>& listeners, Args... args) {
    const size_t n = listeners.size();
    for (size_t i = 0; i < n && i < listeners.size(); ++i) {
        std::function<void(Args...)> f = listeners[i];
        f(args...);
    }
}

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;
    using Handle = unsigned long long;

    // The handle removes this one listener again.
    Handle AddListener(Listener listener) {
        listeners_.push_back(std::move(listener));
        handles_.push_back(++lastHandle_);
        return lastHandle_;
    }
    Event& operator+=(Listener listener) {
        AddListener(std::move(listener));
        return *this;
    }
    void RemoveListener(Handle handle) {
        for (size_t i = 0; i < handles_.size(); ++i) {
            if (handles_[i] == handle) {
                listeners_.erase(listeners_.begin() + static_cast<long>(i));
                handles_.erase(handles_.begin() + static_cast<long>(i));
                return;
            }
        }
    }
    void Clear() {
        listeners_.clear();
        handles_.clear();
    }
    bool HasListeners() const { return !listeners_.empty(); }
    size_t ListenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) { InvokeListeners<Args...>(listeners_, args...); }

private:
    std::vector<Listener> listeners_;
    std::vector<Handle> handles_;
    Handle lastHandle_ = 0;
};
