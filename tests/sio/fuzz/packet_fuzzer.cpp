// libFuzzer target for everything the client decodes from the network: Engine.IO frames, the open
// packet and Socket.IO packets, then the paths a received value takes (copy, dump). The fast JSON
// reader must also agree with nlohmann's parser on every input: same verdict, same value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine_packet.h"
#include "json_reader.h"
#include "socket_packet.h"
#include "ws_frames.h"

using namespace sio::detail;

namespace {

void checkReaderAgainstNlohmann(std::string_view text) {
    // nlohmann stops at a NUL byte as if the input ended there; the reader refuses the rest.
    if (text.find('\0') != std::string_view::npos) return;
    Json fast;
    std::string error;
    bool fastOk = readJson(text, fast, 1 << 20, error);
    Json reference = Json::parse(text, nullptr, false);
    bool referenceOk = !reference.is_discarded();
    if (fastOk != referenceOk) {
        std::fprintf(stderr, "verdicts differ: reader %d (%s), nlohmann %d\n", fastOk,
                     error.c_str(), referenceOk);
        std::abort();
    }
    if (fastOk) {
        // The check must agree, and sizes it records must not change what a build gives.
        JsonReader reader;
        JsonShape shape;
        std::vector<std::uint32_t> sizes;
        Json hinted;
        if (!reader.check(text, 1 << 20, shape, error, &sizes) ||
            !reader.read(text, hinted, 1 << 20, error, false, &sizes) ||
            hinted.dump() != reference.dump()) {
            std::fprintf(stderr, "check or sized build differs\n");
            std::abort();
        }
    }
    if (fastOk && fast.dump() != reference.dump()) {
        std::fprintf(stderr, "values differ:\n%s\n%s\n", fast.dump().c_str(),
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
    if (size < 4096) checkReaderAgainstNlohmann(frame.substr(frame.empty() ? 0 : 1));
    std::string error;
    auto packet = decodeEnginePacket(frame, error);
    if (!packet) return 0;
    if (packet->type == EnginePacketType::open) {
        parseOpenPacket(packet->data, error);
    } else if (packet->type == EnginePacketType::message) {
        if (auto decoded = decodeSocketPacket(packet->data, error)) {
            Json copy = decoded->payload;
            (void)copy.dump();
            if (decoded->type == SocketPacketType::event) {
                copy.erase(copy.begin());
                (void)encodeEvent("echo", copy);
            }
        }
    }
    return 0;
}
