#pragma once

// A board-wide notification: an ordered list of listeners called synchronously in subscription
// order. A listener may unsubscribe (or subscribe another) while the notification is raised.

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace client {

template <typename... Args>
class TableEvent {
  public:
    using Id = uint64_t;

    Id Subscribe(std::function<void(Args...)> fn) {
        Id id = ++lastId_;
        listeners_.push_back({id, std::move(fn)});
        return id;
    }
    void Unsubscribe(Id id) {
        for (auto& l : listeners_)
            if (l.id == id) l.id = 0;
        if (depth_ == 0) Compact();
    }
    void Raise(Args... args) {
        ++depth_;
        // Listeners added while raising wait for the next raise.
        size_t n = listeners_.size();
        for (size_t i = 0; i < n; ++i)
            if (listeners_[i].id != 0) listeners_[i].fn(args...);
        if (--depth_ == 0) Compact();
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& l : listeners_) n += l.id != 0;
        return n;
    }

  private:
    struct Listener {
        Id id;
        std::function<void(Args...)> fn;
    };
    void Compact() {
        std::erase_if(listeners_, [](const Listener& l) { return l.id == 0; });
    }
    std::deque<Listener> listeners_;  // stable while listeners are added mid-raise
    Id lastId_ = 0;
    int depth_ = 0;
};

}  // namespace client
