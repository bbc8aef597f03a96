#pragma once

// A value of a message that only some of its handling needs (a key read for one game type, or a
// part a screen shows without the rest): read at the door like every other value, and kept with
// the reason when it did not read, so that what needs it fails there as it would have failed
// reading it, and what does not need it goes on.
//
//   Field<std::string> msg = ...;             // from the decoder
//   if (msg.ok()) Show(*msg);                 // or msg.get(), which throws the reason

#include <optional>
#include <string>
#include <utility>

#include "client/core/value_error.h"

namespace client::messages {

template <typename T>
class Field {
  public:
    Field() : why_("not read") {}
    static Field Of(T value) {
        Field f;
        f.value_ = std::move(value);
        f.why_.clear();
        return f;
    }
    static Field Failed(std::string why) {
        Field f;
        f.why_ = std::move(why);
        return f;
    }

    bool ok() const { return value_.has_value(); }
    // The value; throws ServerValueError with the reason it did not read.
    const T& get() const {
        if (!value_) throw ServerValueError(why_);
        return *value_;
    }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    const std::string& why() const { return why_; }
    bool operator==(const Field&) const = default;

  private:
    std::optional<T> value_;
    std::string why_;
};

}  // namespace client::messages
