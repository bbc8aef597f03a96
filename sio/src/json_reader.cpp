/*
 * Reads JSON text in one pass, either building an ordered_json value or just validating it and
 * noting its outline. One loop, parse(), serves both modes: it reads scalars, keeps open
 * containers on an explicit stack, and in build mode each finished value goes through place() into
 * the innermost open container. A check can record item counts in the order containers open, and a
 * later build takes them in that order to reserve space. Working storage belongs to the JsonReader
 * and is lent to a Reader that lives for one document. A failing step returns false up the chain
 * with its reason in error_.
 */
#include "json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace sio::detail {

namespace {

using Json = nlohmann::ordered_json;
using Pair = std::pair<const std::string, Json>;
using PairVector = std::vector<Pair>;

// An open array or object while reading.
struct Frame {
    bool object;
    // Points into the tree under root_. It stays valid because values are added to the innermost
    // open container alone, so no vector holding an open container can reallocate before that
    // container is closed.
    Json* node;                // build mode: the container being filled
    std::uint32_t items = 0;   // values read into it so far
    std::size_t sizeSlot = 0;  // check mode: where its count goes in `sizes`
    // Objects past a handful of keys find repeated keys by hash, so that a hostile object of
    // many keys costs linear time.
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;
};

constexpr std::size_t kLinearKeys = 16;

}  // namespace

struct JsonReader::Scratch {
    std::vector<Frame> stack;
    std::vector<std::string> keys;  // the pending key of each open object, by depth
    std::string text;               // strings read only to be checked
};

namespace {

// Good for one run(), as p_ just moves forward through the text. Without build_ the same grammar
// code runs but place() is not called. The text must outlive the Reader and also the JsonShape
// taken from it, whose `first` is a view into that text.
class Reader {
  public:
    Reader(std::string_view text, int maxDepth, bool build, JsonReader::Scratch& scratch)
        : p_(text.data()),
          end_(p_ + text.size()),
          maxDepth_(maxDepth),
          build_(build),
          stack_(scratch.stack),
          keys_(scratch.keys),
          scratch_(scratch.text) {
        stack_.clear();
    }

    const JsonShape& shape() const { return shape_; }
    void dropFirstItem() { dropFirst_ = true; }
    void sizeHints(const std::vector<std::uint32_t>* hints, std::size_t first) {
        hints_ = hints;
        nextHint_ = first;
    }
    void recordSizes(std::vector<std::uint32_t>* sizes) { sizes_ = sizes; }

    // Adds to parse() what concerns the whole document: the byte order mark, trailing text and the
    // handover. `out` is written only after a successful build and otherwise keeps its old value.
    bool run(Json& out, std::string& error) {
        // nlohmann skips a UTF-8 byte order mark at the start.
        if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") p_ += 3;
        bool ok = parse();
        if (ok) {
            skipSpace();
            if (p_ != end_) {
                error_ = "unexpected text after the value";
                ok = false;
            }
        }
        // After a failure, frames are still open and point into root_. The stack lives on in the
        // scratch, so they are removed before root_ is reset.
        stack_.clear();
        if (!ok) {
            error = error_;
            root_ = nullptr;
            return false;
        }
        if (build_) out = std::move(root_);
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
            // Runs before the value is validated, so for a failing document shape_ may describe a
            // broken value. check() copies it out only on success.
            bool first = noteValue(c);
            if (c == '[' || c == '{') {
                // Tested before the new frame is pushed, so maxDepth is the number of containers
                // that may be open at once: with 2, `[[1]]` passes and `[[[1]]]` fails at the
                // third bracket.
                if (static_cast<int>(stack_.size()) >= maxDepth_) return fail("nested too deeply");
                ++p_;
                open(c == '{');
                skipSpace();
                bool object = c == '{';
                // An empty container closes here and goes on to the separator loop like a finished
                // scalar. A closing bracket after a comma is refused elsewhere: `[1,]` fails in
                // readScalar() and `{"a":1,}` in readKey().
                if (p_ != end_ && *p_ == (object ? '}' : ']')) {
                    ++p_;
                    close();
                } else if (object) {
                    if (!readKey()) return false;
                    continue;
                } else {
                    continue;
                }
            } else {
                // A first item that is a container took the branch above and is built as usual.
                // For a scalar, building is off during this one call, so it is validated but never
                // reaches place(): `["chat",1]` yields `[1]`.
                bool skip = first && dropFirst_;
                bool build = build_;
                if (skip) build_ = false;
                bool ok = readScalar();
                build_ = build;
                if (!ok) return false;
                // Extends the empty view set by noteValue() over the scalar just read, including
                // the quotes of a string. For a container it stays empty.
                if (first)
                    shape_.first = std::string_view(
                        shape_.first.data(), static_cast<std::size_t>(p_ - shape_.first.data()));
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
                // The closed container is itself a finished item of its parent, so the loop looks
                // for the next separator. This is how `]]]` is handled without recursion.
                close();
            }
        }
    }

    // Keeps the shape of the document (its root and the first item of a root array) and counts
    // the value into its container.
    bool noteValue(char c) {
        if (stack_.empty()) {
            shape_.root = c;
            return false;
        }
        ++stack_.back().items;
        if (stack_.size() != 1) return false;
        // From here the value sits directly in the root container. rootItems goes up for members
        // of a root object too, while firstKind and first are set for arrays only.
        if (++shape_.rootItems != 1 || stack_.front().object) return false;
        shape_.firstKind = c;
        shape_.first = std::string_view(p_, 0);
        return true;
    }

    // Where the next value goes: the root, a new array item, or the pending key's place.
    template <class Value>
    Json* place(Value&& value) {
        if (stack_.empty()) {
            root_ = Json(std::forward<Value>(value));
            return &root_;
        }
        Frame& parent = stack_.back();
        if (!parent.object) {
            auto& items = parent.node->get_ref<Json::array_t&>();
            items.emplace_back(std::forward<Value>(value));
            return &items.back();
        }
        // Works on the vector beneath ordered_map, whose own emplace compares against the stored
        // keys one by one. Finding repeated keys is therefore up to the code below.
        auto& pairs = static_cast<PairVector&>(parent.node->get_ref<Json::object_t&>());
        std::string& key = keys_[stack_.size() - 1];
        // A repeated key keeps the place of its first occurrence and takes the last value, as
        // nlohmann's parser does.
        std::size_t found = pairs.size();
        if (pairs.size() < kLinearKeys) {
            for (std::size_t j = 0; j < pairs.size(); ++j)
                if (pairs[j].first == key) {
                    found = j;
                    break;
                }
        } else {
            // Once an object holds 16 pairs, the next key, new or repeated, pays for indexing
            // those 16. The positions stay valid because pairs are appended or overwritten, never
            // removed.
            if (!parent.index) {
                parent.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
                for (std::size_t j = 0; j < pairs.size(); ++j)
                    parent.index->emplace(pairs[j].first, j);
            }
            // A new key is entered with the position it is about to get, and before the key is
            // moved into its pair further down.
            auto it = parent.index->find(key);
            if (it != parent.index->end())
                found = it->second;
            else
                parent.index->emplace(key, pairs.size());
        }
        if (found < pairs.size()) {
            pairs[found].second = Json(std::forward<Value>(value));
            return &pairs[found].second;
        }
        pairs.emplace_back(std::move(key), std::forward<Value>(value));
        return &pairs.back().second;
    }

    void open(bool object) {
        Frame frame{object, nullptr, 0, 0, nullptr};
        if (build_) {
            // Must run before the new frame is pushed, because place() takes the top of the stack
            // as the parent.
            frame.node = place(object ? Json::value_t::object : Json::value_t::array);
            // One hint is used per container in opening order, the order the check recorded:
            // `[{"a":[1,2]},3]` gave 2, 1, 2. Scalars use none, so leaving out a scalar first item
            // shifts nothing. If the list runs out, containers simply grow as needed.
            if (hints_ && nextHint_ < hints_->size()) {
                auto size = (*hints_)[nextHint_++];
                if (object)
                    frame.node->get_ref<Json::object_t&>().reserve(size);
                else
                    frame.node->get_ref<Json::array_t&>().reserve(size);
            }
        } else if (sizes_) {
            // Claims the container's position now. Its count is known only at close(), and inner
            // containers append theirs before that.
            frame.sizeSlot = sizes_->size();
            sizes_->push_back(0);
        }
        stack_.push_back(std::move(frame));
        if (object && keys_.size() < stack_.size()) keys_.resize(stack_.size());
    }

    void close() {
        if (!build_ && sizes_) (*sizes_)[stack_.back().sizeSlot] = stack_.back().items;
        stack_.pop_back();
    }

    bool readKey() {
        skipSpace();
        if (p_ == end_ || *p_ != '"') return fail("expected a key");
        std::string& key = build_ ? keys_[stack_.size() - 1] : scratch_;
        // The slot may still hold a repeated key's text, or whatever a move into the tree left
        // behind.
        key.clear();
        if (!readString(key)) return false;
        skipSpace();
        if (p_ == end_ || *p_ != ':') return fail("expected ':'");
        ++p_;
        return true;
    }

    bool readScalar() {
        char c = *p_;
        if (c == '"') {
            if (!build_) return readString(scratch_);
            std::string text;
            if (!readString(text)) return false;
            place(std::move(text));
            return true;
        }
        if (c == 't') return readWord("true", true);
        if (c == 'f') return readWord("false", false);
        if (c == 'n') return readWord("null", nullptr);
        if (c == '-' || (c >= '0' && c <= '9')) return readNumber();
        return fail("unexpected character");
    }

    template <class Value>
    bool readWord(std::string_view word, Value value) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            return fail("invalid literal");
        p_ += word.size();
        if (build_) place(value);
        return true;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool readNumber() {
        const char* start = p_;
        bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !digit(*p_)) return fail("invalid number");
        // A leading zero ends the integer part, so `01` leaves the `1` to fail as a missing
        // separator or as trailing text.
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
            // Any integer text is valid: one too large for 64 bits becomes a finite double.
            if (!build_) return true;
            // Negative integers are stored as int64, others as uint64. 18446744073709551615 still
            // fits; 18446744073709551616 does not and goes on to the conversion to double.
            if (negative) {
                std::int64_t value;
                auto [ptr, ec] = std::from_chars(start, p_, value);
                if (ec == std::errc() && ptr == p_) {
                    place(value);
                    return true;
                }
            } else {
                std::uint64_t value;
                auto [ptr, ec] = std::from_chars(start, p_, value);
                if (ec == std::errc() && ptr == p_) {
                    place(value);
                    return true;
                }
            }
        }
        // Fractions, exponents and integers too large for 64 bits become doubles; like strtod,
        // which nlohmann uses, underflow gives a tiny or zero value and overflow is an error.
        double value;
        auto [ptr, ec] = std::from_chars(start, p_, value);
        // from_chars uses this code for overflow and underflow alike and leaves `value` unset.
        // strtod tells them apart: `1e400` gives infinity and is refused below, `1e-400` gives
        // zero and is kept. The copy supplies the terminating null that strtod needs.
        if (ec == std::errc::result_out_of_range) {
            std::string copy(start, p_);
            value = std::strtod(copy.c_str(), nullptr);
        } else if (ec != std::errc() || ptr != p_) {
            return fail("invalid number");
        }
        if (!std::isfinite(value)) return fail("number overflow");
        if (build_) place(value);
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

    // Tests neither for surrogates nor for values above 0x10FFFF; readEscape() has ruled both out.
    // As an example, 0xE9 becomes the two bytes C3 A9.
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
            // Each half carries 10 bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The largest pair gives 0x10FFFF, so the result stays within Unicode.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, cp);
        return true;
    }

    // One UTF-8 sequence starting at p_ (a byte >= 0x80), checked as strictly as nlohmann does:
    // no overlong forms, no surrogates, nothing above U+10FFFF.
    bool readUtf8(std::string& out) {
        auto byte = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        // The bound is tested before the byte is read, so a sequence cut off by the end of the
        // text is refused without reading past it.
        auto cont = [&](std::ptrdiff_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
            return i < end_ - p_ && byte(i) >= lo && byte(i) <= hi;
        };
        unsigned b0 = byte(0);
        int length = 0;
        // The narrowed second-byte ranges do the strict part. E0 80 80 would be an overlong zero,
        // ED A0 80 would be U+D800 and F4 90 80 80 would be U+110000. Lead bytes that match no
        // case, such as 80, C0 or F5, leave length at 0.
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
            if (build_) out.append(run, static_cast<std::size_t>(p_ - run));
            if (p_ == end_) return fail("unterminated string");
            // A plain character would not have ended the run, so what reaches the last branch is a
            // byte of 0x80 or more, as readUtf8() requires.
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
    bool dropFirst_ = false;
    const char* error_ = "";
    JsonShape shape_;
    Json root_;
    const std::vector<std::uint32_t>* hints_ = nullptr;
    std::size_t nextHint_ = 0;
    std::vector<std::uint32_t>* sizes_ = nullptr;
    // Storage kept by the JsonReader between documents, so that a stream of them allocates only
    // for the values themselves.
    std::vector<Frame>& stack_;
    std::vector<std::string>& keys_;
    std::string& scratch_;
};

}  // namespace

// Constructor and destructor are defined here because unique_ptr needs the complete Scratch to
// delete it, and the header only declares that type.
JsonReader::JsonReader() : scratch_(std::make_unique<Scratch>()) {}
JsonReader::~JsonReader() = default;

bool JsonReader::read(std::string_view text, Json& out, int maxDepth, std::string& error,
                      bool dropFirstItem, const std::vector<std::uint32_t>* sizes,
                      std::size_t firstSize) {
    Reader reader(text, maxDepth, true, *scratch_);
    if (dropFirstItem) reader.dropFirstItem();
    reader.sizeHints(sizes, firstSize);
    return reader.run(out, error);
}

bool JsonReader::check(std::string_view text, int maxDepth, JsonShape& shape, std::string& error,
                       std::vector<std::uint32_t>* sizes) {
    Reader reader(text, maxDepth, false, *scratch_);
    // `sizes` may already hold the counts of earlier documents. A failed check cuts the list back
    // to this length, removing its own half-filled slots.
    std::size_t before = sizes ? sizes->size() : 0;
    reader.recordSizes(sizes);
    Json unused;
    if (!reader.run(unused, error)) {
        if (sizes) sizes->resize(before);
        return false;
    }
    shape = reader.shape();
    return true;
}

bool readJson(std::string_view text, Json& out, int maxDepth, std::string& error) {
    return JsonReader().read(text, out, maxDepth, error);
}

bool checkJson(std::string_view text, int maxDepth, JsonShape& shape, std::string& error) {
    return JsonReader().check(text, maxDepth, shape, error);
}

// Lists the non-empty containers breadth first, then clears them in reverse. For `[[1],[[2]]]` the
// list is the root, `[1]`, `[[2]]`, `[2]`, and clearing starts with `[2]`. A scalar is left as it
// is; an array or object ends up empty but keeps its type.
void dismantle(Json& value, std::vector<Json*>& scratch) {
    if (!value.is_structured()) return;
    scratch.clear();
    scratch.push_back(&value);
    // Uses an index because push_back may move the list's storage. The values pointed to stay
    // where they are during this pass.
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
