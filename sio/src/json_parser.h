// The JSON of received packets: simdjson checks and parses the text, and the document is built
// once into the nlohmann::ordered_json that the callbacks get. Objects keep the order of their
// keys; a repeated key keeps its first place and takes its last value (as JavaScript's
// JSON.parse and nlohmann's parser do). Integers must fit 64 bits: simdjson refuses larger ones.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sio::detail {

// Deepest nesting of arrays and objects accepted in a received document. Far beyond anything a
// real server sends, and low enough that recursive code working on the value (build, copy, dump)
// cannot exhaust the stack.
inline constexpr int kMaxJsonDepth = 128;

// Reads many documents one after the other, keeping simdjson's working storage between them (up
// to a bound: what a very large document needed is given back after it). One per thread.
class JsonParser {
  public:
    // Nesting deeper than maxDepth arrays and objects is refused.
    explicit JsonParser(std::size_t maxDepth);
    ~JsonParser();
    JsonParser(const JsonParser&) = delete;
    JsonParser& operator=(const JsonParser&) = delete;

    // False with the reason in `error` for invalid JSON (including invalid UTF-8) or nesting
    // deeper than the bound; `out` is then left as it was. With `firstItem`, a root array's first
    // item goes there rather than into `out` (an event's name, when its arguments are wanted).
    bool parse(std::string_view text, nlohmann::ordered_json& out, std::string& error,
               nlohmann::ordered_json* firstItem = nullptr);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Empties `value` from the leaves up, faster than its destructor: that first moves the children
// of every non-empty container into a temporary vector; freed this way no container is non-empty
// when it goes. `scratch` is reused storage.
void dismantle(nlohmann::ordered_json& value, std::vector<nlohmann::ordered_json*>& scratch);

// JsonParser::parse on the calling thread's own parser, nesting bounded by kMaxJsonDepth.
bool parseJson(std::string_view text, nlohmann::ordered_json& out, std::string& error);

}  // namespace sio::detail
