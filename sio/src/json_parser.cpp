#include "json_parser.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include <simdjson.h>

namespace sio::detail {

namespace {

using Json = nlohmann::ordered_json;
using PairVector = std::vector<std::pair<const std::string, Json>>;
namespace dom = simdjson::dom;

// Working storage kept between documents. simdjson's grows to the largest document it has read
// (some 14 bytes per byte of text) from a small start; after one larger than kKeptCapacity it
// starts small again.
constexpr std::size_t kInitialCapacity = 1024;
constexpr std::size_t kKeptCapacity = 16 * 1024;

// Objects past a handful of keys find repeated keys by hash, so that a hostile object of many
// keys costs linear time.
constexpr std::size_t kLinearKeys = 16;

// simdjson's count of an object's fields stops here.
constexpr std::size_t kSaturated = 0xFFFFFF;

class Builder {
  public:
    // simdjson has checked the depth, so the recursion is bounded by it.
    // first: where a root array's first item goes (see JsonParser::parse), or nullptr.
    void build(dom::element element, Json& out, Json* first = nullptr) {
        switch (element.type()) {
            case dom::element_type::ARRAY: {
                dom::array array = element.get_array().value_unsafe();
                out = Json::array();
                auto& items = out.get_ref<Json::array_t&>();
                items.reserve(array.size());
                for (dom::element item : array) {
                    if (first) {
                        build(item, *first);
                        first = nullptr;
                        continue;
                    }
                    build(item, items.emplace_back());
                }
                break;
            }
            case dom::element_type::OBJECT:
                buildObject(element.get_object().value_unsafe(), out);
                break;
            case dom::element_type::INT64: {
                // As nlohmann's parser: a non-negative integer is an unsigned number.
                std::int64_t value = element.get_int64().value_unsafe();
                if (value >= 0)
                    out = static_cast<std::uint64_t>(value);
                else
                    out = value;
                break;
            }
            case dom::element_type::UINT64:
                out = element.get_uint64().value_unsafe();
                break;
            case dom::element_type::DOUBLE:
                out = element.get_double().value_unsafe();
                break;
            case dom::element_type::STRING:
                out = std::string(element.get_string().value_unsafe());
                break;
            case dom::element_type::BOOL:
                out = element.get_bool().value_unsafe();
                break;
            case dom::element_type::NULL_VALUE:
                out = nullptr;
                break;
        }
    }

  private:
    void buildObject(dom::object object, Json& out) {
        out = Json::object();
        auto& pairs = static_cast<PairVector&>(out.get_ref<Json::object_t&>());
        // Reserved in full, so that the keys never move while the index points at them.
        std::size_t size = object.size();
        if (size == kSaturated) {
            size = 0;
            for ([[maybe_unused]] dom::key_value_pair field : object) ++size;
        }
        pairs.reserve(size);
        std::unordered_map<std::string_view, std::size_t> index;
        for (dom::key_value_pair field : object) {
            std::size_t found = pairs.size();
            if (pairs.size() < kLinearKeys) {
                for (std::size_t j = 0; j < pairs.size(); ++j)
                    if (pairs[j].first == field.key) {
                        found = j;
                        break;
                    }
            } else {
                if (index.empty())
                    for (std::size_t j = 0; j < pairs.size(); ++j) index.emplace(pairs[j].first, j);
                auto it = index.find(field.key);
                if (it != index.end()) found = it->second;
            }
            if (found < pairs.size()) {
                build(field.value, pairs[found].second);
                continue;
            }
            pairs.emplace_back(std::string(field.key), nullptr);
            if (!index.empty()) index.emplace(pairs.back().first, found);
            build(field.value, pairs.back().second);
        }
    }
};

}  // namespace

struct JsonParser::Impl {
    std::size_t maxDepth;
    dom::parser parser;

    explicit Impl(std::size_t depth) : maxDepth(depth) { reset(); }

    // Sets the depth bound with a small capacity (each document enlarges it as it needs); false
    // only when memory fails.
    bool reset() {
        parser = dom::parser();
        return parser.allocate(kInitialCapacity, maxDepth) == simdjson::SUCCESS;
    }
};

JsonParser::JsonParser(std::size_t maxDepth) : impl_(std::make_unique<Impl>(maxDepth)) {}
JsonParser::~JsonParser() = default;

bool JsonParser::parse(std::string_view text, Json& out, std::string& error, Json* firstItem) {
    if (impl_->parser.max_depth() != impl_->maxDepth && !impl_->reset()) {
        error = simdjson::error_message(simdjson::MEMALLOC);
        return false;
    }
    auto root = impl_->parser.parse(text.data(), text.size());
    bool ok = !root.error();
    if (ok) {
        Json value;
        Builder().build(root.value_unsafe(), value, firstItem);
        out = std::move(value);
    } else {
        error = simdjson::error_message(root.error());
    }
    if (impl_->parser.capacity() > kKeptCapacity) (void)impl_->reset();
    return ok;
}

void dismantle(Json& value, std::vector<Json*>& scratch) {
    if (!value.is_structured()) return;
    scratch.clear();
    scratch.push_back(&value);
    for (std::size_t i = 0; i < scratch.size(); ++i) {
        Json& node = *scratch[i];
        if (node.is_array()) {
            for (auto& item : node.get_ref<Json::array_t&>())
                if (item.is_structured() && !item.empty()) scratch.push_back(&item);
        } else {
            for (auto& pair : node.get_ref<Json::object_t&>())
                if (pair.second.is_structured() && !pair.second.empty())
                    scratch.push_back(&pair.second);
        }
    }
    // Children come after their parent, so clearing backwards only ever frees empty containers.
    for (auto it = scratch.rbegin(); it != scratch.rend(); ++it) (*it)->clear();
    scratch.clear();
}

bool parseJson(std::string_view text, Json& out, std::string& error) {
    static thread_local JsonParser parser(kMaxJsonDepth);
    return parser.parse(text, out, error);
}

}  // namespace sio::detail
