// A JSON reader for received packets: accepts exactly what nlohmann::ordered_json::parse accepts
// and gives the same value (types, key order, a repeated key keeps its first place and its last
// value), but builds values in place, can take the container sizes found by an earlier check so
// that every array and object is allocated once, and limits nesting. A flood of events then
// costs the receiving threads far less than nlohmann's parser would. The fuzz target checks it
// against nlohmann's parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sio::detail {

// What a check tells of a valid document without building it.
struct JsonShape {
    char root = 0;              // first character of the root value: '[', '{', '"', 't', '-', ...
    std::size_t rootItems = 0;  // items of a root array
    char firstKind = 0;         // first character of a root array's first item
    std::string_view first;     // that item's text when it is a scalar
};

// Reads many documents one after the other, keeping its working storage between them. One per
// thread.
class JsonReader {
  public:
    JsonReader();
    ~JsonReader();

    // False with the reason in `error` for invalid JSON or nesting deeper than maxDepth.
    // dropFirstItem: a root array's first item, if a scalar, is checked but left out (an event's
    // name, when only its arguments are wanted). sizes: the item counts that check() recorded for
    // the same text, or nullptr; they only size allocations.
    bool read(std::string_view text, nlohmann::ordered_json& out, int maxDepth, std::string& error,
              bool dropFirstItem = false, const std::vector<std::uint32_t>* sizes = nullptr,
              std::size_t firstSize = 0);

    // Checks `text` exactly as read() would, allocating nothing per value. With `sizes` it appends
    // the item count of every array and object, in document order.
    bool check(std::string_view text, int maxDepth, JsonShape& shape, std::string& error,
               std::vector<std::uint32_t>* sizes = nullptr);

    struct Scratch;

  private:
    std::unique_ptr<Scratch> scratch_;
};

// One-off forms of the above.
bool readJson(std::string_view text, nlohmann::ordered_json& out, int maxDepth, std::string& error);
bool checkJson(std::string_view text, int maxDepth, JsonShape& shape, std::string& error);

// Empties `value` from the leaves up. nlohmann's destructor first moves the children of every
// non-empty container into a temporary vector; freed this way no container is non-empty when it
// goes. `scratch` is reused storage.
void dismantle(nlohmann::ordered_json& value, std::vector<nlohmann::ordered_json*>& scratch);

}  // namespace sio::detail
