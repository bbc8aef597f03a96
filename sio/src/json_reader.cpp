#include "json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace sio::detail {

namespace {

using Json = nlohmann::ordered_json;
using Pair = std::pair<const std::string, Json>;
using PairVector = std::vector<Pair>;

}  // namespace

struct JsonReader::Scratch {
    struct Frame {
        bool object;
        std::size_t firstValue;
        std::size_t firstKey;
    };
    std::vector<Frame> stack;
    std::vector<Json> values;
    std::vector<std::string> keys;
    std::string text;
};

namespace {

using Frame = JsonReader::Scratch::Frame;

class Reader {
  public:
    Reader(std::string_view text, int maxDepth, bool build, JsonReader::Scratch& scratch)
        : p_(text.data()),
          end_(p_ + text.size()),
          maxDepth_(maxDepth),
          build_(build),
          stack_(scratch.stack),
          values_(scratch.values),
          keys_(scratch.keys),
          scratch_(scratch.text) {
        stack_.clear();
        values_.clear();
        keys_.clear();
    }

    const JsonShape& shape() const { return shape_; }

    bool run(Json& out, std::string& error) {
        // nlohmann skips a UTF-8 byte order mark at the start.
        if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") p_ += 3;
        if (!parse()) {
            error = error_;
            return false;
        }
        skipSpace();
        if (p_ != end_) {
            error = "unexpected text after the value";
            return false;
        }
        if (build_) out = std::move(values_.back());
        return true;
    }

  private:
    bool fail(const char* why) {
        error_ = why;
        return false;
    }

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // Iterative, so that nesting never costs stack.
    bool parse() {
        for (;;) {
            skipSpace();
            if (p_ == end_) return fail("unexpected end of input");
            char c = *p_;
            bool first = noteValue(c);
            if (c == '[' || c == '{') {
                if (static_cast<int>(stack_.size()) >= maxDepth_) return fail("nested too deeply");
                ++p_;
                bool object = c == '{';
                stack_.push_back({object, values_.size(), keys_.size()});
                skipSpace();
                if (p_ != end_ && *p_ == (object ? '}' : ']')) {
                    ++p_;
                    closeContainer();
                } else if (object) {
                    if (!readKey()) return false;
                    continue;
                } else {
                    continue;
                }
            } else if (!readScalar()) {
                return false;
            } else if (first) {
                shape_.first = std::string_view(shape_.first.data(),
                                                static_cast<std::size_t>(p_ - shape_.first.data()));
            }
            // After a value: a separator, the end of containers, or the end of the document.
            for (;;) {
                if (stack_.empty()) return true;
                skipSpace();
                if (p_ == end_) return fail("unexpected end of input");
                bool object = stack_.back().object;
                if (*p_ == ',') {
                    ++p_;
                    if (object && !readKey()) return false;
                    break;
                }
                if (*p_ != (object ? '}' : ']')) return fail("expected ',' or a closing bracket");
                ++p_;
                closeContainer();
            }
        }
    }

    // Keeps the shape of the document: its root and the first item of a root array.
    bool noteValue(char c) {
        if (stack_.empty()) {
            shape_.root = c;
            return false;
        }
        if (stack_.size() != 1) return false;
        if (++shape_.rootItems != 1 || stack_.front().object) return false;
        shape_.firstKind = c;
        shape_.first = std::string_view(p_, 0);
        return true;
    }

    bool readKey() {
        skipSpace();
        if (p_ == end_ || *p_ != '"') return fail("expected a key");
        std::string key;
        if (!readString(build_ ? key : scratch_)) return false;
        skipSpace();
        if (p_ == end_ || *p_ != ':') return fail("expected ':'");
        ++p_;
        if (build_) keys_.push_back(std::move(key));
        return true;
    }

    void closeContainer() {
        Frame frame = stack_.back();
        stack_.pop_back();
        if (!build_) return;
        std::size_t count = values_.size() - frame.firstValue;
        Json container;
        if (frame.object) {
            container = Json(Json::value_t::object);
            auto& pairs = static_cast<PairVector&>(container.get_ref<Json::object_t&>());
            pairs.reserve(count);
            buildObject(pairs, frame, count);
            keys_.resize(frame.firstKey);
        } else {
            container = Json(Json::value_t::array);
            auto& items = container.get_ref<Json::array_t&>();
            items.reserve(count);
            for (std::size_t i = 0; i < count; ++i)
                items.push_back(std::move(values_[frame.firstValue + i]));
        }
        values_.resize(frame.firstValue);
        values_.push_back(std::move(container));
    }

    // A repeated key keeps the place of its first occurrence and takes the last value, as
    // nlohmann's parser does. Large objects look keys up by hash so that a hostile object of many
    // keys costs linear time.
    void buildObject(PairVector& pairs, const Frame& frame, std::size_t count) {
        constexpr std::size_t kLinearLimit = 16;
        std::unordered_map<std::string_view, std::size_t> index;
        for (std::size_t i = 0; i < count; ++i) {
            std::string& key = keys_[frame.firstKey + i];
            Json& value = values_[frame.firstValue + i];
            std::size_t found = pairs.size();
            if (pairs.size() < kLinearLimit) {
                for (std::size_t j = 0; j < pairs.size(); ++j)
                    if (pairs[j].first == key) {
                        found = j;
                        break;
                    }
            } else {
                if (index.empty())
                    for (std::size_t j = 0; j < pairs.size(); ++j) index.emplace(pairs[j].first, j);
                auto it = index.find(key);
                if (it != index.end()) found = it->second;
            }
            if (found < pairs.size()) {
                pairs[found].second = std::move(value);
                continue;
            }
            pairs.emplace_back(std::move(key), std::move(value));
            if (!index.empty()) index.emplace(pairs.back().first, pairs.size() - 1);
        }
    }

    bool readScalar() {
        char c = *p_;
        if (c == '"') {
            if (!build_) {
                scratch_.clear();
                return readString(scratch_);
            }
            std::string text;
            if (!readString(text)) return false;
            values_.emplace_back(std::move(text));
            return true;
        }
        if (c == 't') return readWord("true", Json(true));
        if (c == 'f') return readWord("false", Json(false));
        if (c == 'n') return readWord("null", Json(nullptr));
        if (c == '-' || (c >= '0' && c <= '9')) return readNumber();
        return fail("unexpected character");
    }

    bool readWord(std::string_view word, Json value) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            return fail("invalid literal");
        p_ += word.size();
        if (build_) values_.push_back(std::move(value));
        return true;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool readNumber() {
        const char* start = p_;
        bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !digit(*p_)) return fail("invalid number");
        if (*p_ == '0')
            ++p_;
        else
            while (p_ != end_ && digit(*p_)) ++p_;
        bool integer = true;
        if (p_ != end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (p_ == end_ || !digit(*p_)) return fail("invalid number");
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return fail("invalid number");
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (integer) {
            if (negative) {
                std::int64_t value;
                auto [ptr, ec] = std::from_chars(start, p_, value);
                if (ec == std::errc() && ptr == p_) {
                    if (build_) values_.emplace_back(value);
                    return true;
                }
            } else {
                std::uint64_t value;
                auto [ptr, ec] = std::from_chars(start, p_, value);
                if (ec == std::errc() && ptr == p_) {
                    if (build_) values_.emplace_back(value);
                    return true;
                }
            }
        }
        // Fractions, exponents and integers too large for 64 bits become doubles; like strtod,
        // which nlohmann uses, underflow gives a tiny or zero value and overflow is an error.
        double value;
        auto [ptr, ec] = std::from_chars(start, p_, value);
        if (ec == std::errc::result_out_of_range) {
            std::string copy(start, p_);
            value = std::strtod(copy.c_str(), nullptr);
        } else if (ec != std::errc() || ptr != p_) {
            return fail("invalid number");
        }
        if (!std::isfinite(value)) return fail("number overflow");
        if (build_) values_.emplace_back(value);
        return true;
    }

    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool readHex4(unsigned& out) {
        if (end_ - p_ < 4) return fail("invalid \\u escape");
        out = 0;
        for (int i = 0; i < 4; ++i) {
            int v = hexValue(p_[i]);
            if (v < 0) return fail("invalid \\u escape");
            out = out * 16 + static_cast<unsigned>(v);
        }
        p_ += 4;
        return true;
    }

    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool readEscape(std::string& out) {
        if (p_ == end_) return fail("unterminated string");
        char c = *p_++;
        switch (c) {
            case '"':
                out += '"';
                return true;
            case '\\':
                out += '\\';
                return true;
            case '/':
                out += '/';
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return fail("invalid escape");
        }
        unsigned cp;
        if (!readHex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone low surrogate");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return fail("lone high surrogate");
            p_ += 2;
            unsigned low;
            if (!readHex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone high surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, cp);
        return true;
    }

    // One UTF-8 sequence starting at p_ (a byte >= 0x80), checked as strictly as nlohmann does:
    // no overlong forms, no surrogates, nothing above U+10FFFF.
    bool readUtf8(std::string& out) {
        auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        auto cont = [&](std::ptrdiff_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
            return i < end_ - p_ && byte(i) >= lo && byte(i) <= hi;
        };
        unsigned b0 = byte(0);
        int length = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF)
            length = cont(1) ? 2 : 0;
        else if (b0 == 0xE0)
            length = cont(1, 0xA0) && cont(2) ? 3 : 0;
        else if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF)
            length = cont(1) && cont(2) ? 3 : 0;
        else if (b0 == 0xED)
            length = cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        else if (b0 == 0xF0)
            length = cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        else if (b0 >= 0xF1 && b0 <= 0xF3)
            length = cont(1) && cont(2) && cont(3) ? 4 : 0;
        else if (b0 == 0xF4)
            length = cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        if (length == 0) return fail("invalid UTF-8");
        out.append(p_, static_cast<std::size_t>(length));
        p_ += length;
        return true;
    }

    bool readString(std::string& out) {
        ++p_;  // the opening quote
        for (;;) {
            const char* run = p_;
            while (p_ != end_) {
                auto c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++p_;
            }
            out.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) return fail("unterminated string");
            auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c == '\\') {
                ++p_;
                if (!readEscape(out)) return false;
            } else if (c < 0x20) {
                return fail("control character in string");
            } else if (!readUtf8(out)) {
                return false;
            }
        }
    }

    const char* p_;
    const char* end_;
    int maxDepth_;
    bool build_;
    const char* error_ = "";
    JsonShape shape_;
    // Storage kept by the JsonReader between documents, so that a stream of them allocates only
    // for the values themselves.
    std::vector<Frame>& stack_;
    std::vector<Json>& values_;
    std::vector<std::string>& keys_;
    std::string& scratch_;
};

}  // namespace

JsonReader::JsonReader() : scratch_(std::make_unique<Scratch>()) {}
JsonReader::~JsonReader() = default;

bool JsonReader::read(std::string_view text, Json& out, int maxDepth, std::string& error) {
    Reader reader(text, maxDepth, true, *scratch_);
    bool ok = reader.run(out, error);
    scratch_->values.clear();
    return ok;
}

bool JsonReader::check(std::string_view text, int maxDepth, JsonShape& shape, std::string& error) {
    Reader reader(text, maxDepth, false, *scratch_);
    Json unused;
    if (!reader.run(unused, error)) return false;
    shape = reader.shape();
    return true;
}

bool readJson(std::string_view text, Json& out, int maxDepth, std::string& error) {
    return JsonReader().read(text, out, maxDepth, error);
}

bool checkJson(std::string_view text, int maxDepth, JsonShape& shape, std::string& error) {
    return JsonReader().check(text, maxDepth, shape, error);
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

}  // namespace sio::detail
