#pragma once

// The failure of a value that does not read: a missing key, a value that does not convert, a
// number outside its range. Its text names the key and the value, for the error log.

#include <stdexcept>

namespace client {

class ServerValueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace client
