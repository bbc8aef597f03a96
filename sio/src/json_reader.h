// A JSON reader for received packets: accepts exactly what nlohmann::ordered_json::parse accepts
// and gives the same value (types, key order, a repeated key keeps its first place and its last
// value), but builds each array and object in one allocation and limits nesting, so that a
// flood of events does not make the I/O thread the bottleneck. The fuzz target checks it against
// nlohmann's parser.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sio::detail {

struct JsonShape;

// Reads many documents one after the other, keeping its working storage between them. One per
// thread.
class JsonReader {
  public:
    JsonReader();
    ~JsonReader();
    // False with the reason in `error` for invalid JSON or nesting deeper than maxDepth.
    bool read(std::string_view text, nlohmann::ordered_json& out, int maxDepth, std::string& error);
    // As checkJson below.
    bool check(std::string_view text, int maxDepth, JsonShape& shape, std::string& error);

    struct Scratch;

  private:
    std::unique_ptr<Scratch> scratch_;
};

// One-off forms of the above.
bool readJson(std::string_view text, nlohmann::ordered_json& out, int maxDepth, std::string& error);

// What checkJson tells of a valid document without building it.
struct JsonShape {
    char root = 0;              // first character of the root value: '[', '{', '"', 't', '-', ...
    std::size_t rootItems = 0;  // items of a root array
    char firstKind = 0;         // first character of a root array's first item
    std::string_view first;     // that item's text when it is a scalar
};

// Checks `text` exactly as readJson would, allocating nothing per value. The I/O thread uses it to
// refuse bad packets and leaves building the value to the thread that consumes it.
bool checkJson(std::string_view text, int maxDepth, JsonShape& shape, std::string& error);

// Empties `value` from the leaves up. nlohmann's destructor first moves the children of every
// non-empty container into a temporary vector; freed this way no container is non-empty when it
// goes. `scratch` is reused storage.
void dismantle(nlohmann::ordered_json& value, std::vector<nlohmann::ordered_json*>& scratch);

}  // namespace sio::detail
