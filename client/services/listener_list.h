#pragma once

// A list of callbacks that can be added and removed by the id Add returns. Calling the list is safe
// while a callback adds or removes listeners (a removed one is skipped, an added one waits for the
// next call).

#include <functional>
#include <utility>
#include <vector>

namespace client {

template <typename... Args>
class ListenerList {
  public:
    using Fn = std::function<void(Args...)>;

    int Add(Fn fn) {
        int id = ++lastId_;
        entries_.push_back({id, std::move(fn)});
        return id;
    }
    void Remove(int id) {
        for (auto& e : entries_)
            if (e.id == id) e.fn = nullptr;
        if (depth_ == 0) Compact();
    }
    void Clear() {
        for (auto& e : entries_) e.fn = nullptr;
        if (depth_ == 0) Compact();
    }
    size_t size() const {
        size_t n = 0;
        for (const auto& e : entries_) n += e.fn ? 1 : 0;
        return n;
    }

    void Invoke(Args... args) {
        ++depth_;
        const size_t count = entries_.size();
        for (size_t i = 0; i < count; ++i) {
            // Copy: the callback may remove itself.
            if (Fn fn = entries_[i].fn) fn(args...);
        }
        if (--depth_ == 0) Compact();
    }

  private:
    struct Entry {
        int id;
        Fn fn;
    };
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
    }
    std::vector<Entry> entries_;
    int lastId_ = 0;
    int depth_ = 0;
};

}  // namespace client
