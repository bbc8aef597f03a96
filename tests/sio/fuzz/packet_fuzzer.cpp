// libFuzzer target for everything the client decodes from the network: Engine.IO frames, the open
// packet and Socket.IO packets, then the paths a received value takes (copy, dump). The JSON parser
// (simdjson, built into nlohmann values) must agree with nlohmann's own parser on every input:
// same verdict, same value, but for the two kinds of text it refuses on purpose.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine_packet.h"
#include "json_parser.h"
#include "socket_packet.h"
#include "ws_frames.h"

using namespace sio::detail;

namespace {

// Whether nlohmann's parser met an integer it could only keep as a double.
struct BigIntegerFinder : nlohmann::json_sax<Json> {
    bool found = false;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t& text) override {
        if (text.find_first_of(".eE") == string_t::npos) found = true;
        return true;
    }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }
};

bool holdsBigInteger(std::string_view text) {
    BigIntegerFinder finder;
    Json::sax_parse(text, &finder);
    return finder.found;
}

void checkParserAgainstNlohmann(std::string_view text) {
    // nlohmann stops at a NUL byte as if the input ended there; simdjson refuses the rest.
    if (text.find('\0') != std::string_view::npos) return;
    // Inputs stay below 4096 bytes, so this depth never binds.
    static JsonParser parser(4096);
    Json ours;
    std::string error;
    bool ok = parser.parse(text, ours, error);
    Json reference = Json::parse(text, nullptr, false);
    bool referenceOk = !reference.is_discarded();
    if (ok != referenceOk) {
        // Refused on purpose: integers beyond 64 bits (nlohmann makes them doubles) and a leading
        // byte order mark (nlohmann skips it).
        bool bigInteger = error.find("number") != std::string::npos && holdsBigInteger(text);
        bool byteOrderMark = text.substr(0, 3) == "\xEF\xBB\xBF";
        if (ok || !(bigInteger || byteOrderMark)) {
            std::fprintf(stderr, "verdicts differ: ours %d (%s), nlohmann %d\n", ok, error.c_str(),
                         referenceOk);
            std::abort();
        }
        return;
    }
    if (ok && ours.dump() != reference.dump()) {
        std::fprintf(stderr, "values differ:\n%s\n%s\n", ours.dump().c_str(),
                     reference.dump().c_str());
        std::abort();
    }
}

// The frame parser must see the same messages however the byte stream is split.
void checkFramesAnySplit(std::string_view stream) {
    auto run = [&](std::size_t split) {
        WsFrameParser parser(4096);
        std::vector<std::pair<int, std::string>> seen;
        std::string buffer;
        for (auto piece : {stream.substr(0, split), stream.substr(split)}) {
            buffer.append(piece);
            std::vector<WsEvent> events;
            std::size_t used = parser.parse(buffer, events);
            for (const auto& e : events)  // views into the buffer: copied before it moves
                seen.emplace_back(static_cast<int>(e.kind) * 65536 + e.closeCode,
                                  std::string(e.data));
            buffer.erase(0, used);
        }
        return seen;
    };
    std::size_t split = stream.empty() ? 0 : std::uint8_t(stream[0]) % (stream.size() + 1);
    if (run(stream.size()) != run(split)) {
        std::fprintf(stderr, "frame parser depends on the split at %zu\n", split);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view frame(reinterpret_cast<const char*>(data), size);
    checkFramesAnySplit(frame);
    if (size < 4096) checkParserAgainstNlohmann(frame.substr(frame.empty() ? 0 : 1));
    std::string error;
    auto packet = decodeEnginePacket(frame, error);
    if (!packet) return 0;
    if (packet->type == EnginePacketType::open) {
        parseOpenPacket(packet->data, error);
    } else if (packet->type == EnginePacketType::message) {
        auto decoded = decodeSocketPacket(packet->data, error);
        if (decoded) {
            Json copy = decoded->payload;
            (void)copy.dump();
            if (decoded->type == SocketPacketType::event) {
                copy.erase(copy.begin());
                (void)encodeEvent("echo", copy);
            }
        }
        // An event split on the I/O thread and parsed on the frame thread ends the same way.
        auto split = decodeSocketPacket(packet->data, error, true);
        if (split && split->type == SocketPacketType::event && !split->eventText.empty()) {
            static JsonParser parser(kMaxJsonDepth);
            std::string name;
            Json args;
            bool ok = decodeEventPayload(split->eventText, parser, name, args, error);
            Json expected = decoded ? decoded->payload : Json();
            if (ok) expected.erase(expected.begin());
            if (ok != decoded.has_value() ||
                (ok && (name != decoded->eventName || args.dump() != expected.dump()))) {
                std::fprintf(stderr, "split decode differs\n");
                std::abort();
            }
            std::vector<Json*> scratch;
            dismantle(args, scratch);
        }
    }
    return 0;
}
