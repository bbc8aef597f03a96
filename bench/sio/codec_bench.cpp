// Cost of the codecs on the I/O thread (decode) and the frame thread (encode, and building an
// event's arguments), per packet.
#include <benchmark/benchmark.h>

#include "engine_packet.h"
#include "json_parser.h"
#include "socket_packet.h"

using namespace sio::detail;

namespace {

const std::string kTableEvent =
    R"(["flood",{"en":"TS","data":{"table":"t-1234","turn":2,"dice":5,"players":[)"
    R"({"seat":0,"name":"player 0","coins":1500,"tokens":[0,12,27,51],"online":true},)"
    R"({"seat":1,"name":"player 1","coins":1501,"tokens":[0,12,27,51],"online":true},)"
    R"({"seat":2,"name":"player 2","coins":1502,"tokens":[0,12,27,51],"online":true},)"
    R"({"seat":3,"name":"player 3","coins":1503,"tokens":[0,12,27,51],"online":true}]}}])";

}  // namespace

// A whole packet decoded on one thread, payload built.
static void BM_DecodeGameEvent(benchmark::State& state) {
    std::string frame =
        R"(42["res",{"en":"TS","data":{"table":"t-1234","turn":2,"dice":5,"players":[)"
        R"({"seat":0,"name":"player 0","coins":1500,"tokens":[0,12,27,51],"online":true},)"
        R"({"seat":1,"name":"player 1","coins":1501,"tokens":[0,12,27,51],"online":true}]}}])";
    std::string error;
    for (auto _ : state) {
        auto engine = decodeEnginePacket(frame, error);
        auto packet = decodeSocketPacket(engine->data, error);
        benchmark::DoNotOptimize(packet);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_DecodeGameEvent);

static void BM_EncodeRequest(benchmark::State& state) {
    Json args = Json::array({R"({"en":"SP","data":{"id":"u-1","name":"someone"}})"});
    for (auto _ : state) benchmark::DoNotOptimize(encodeEvent("req", args));
}
BENCHMARK(BM_EncodeRequest);

// What the I/O thread does per event: the packet's frame, its payload left for the frame thread.
static void BM_SplitTableEvent(benchmark::State& state) {
    std::string frame = "42" + kTableEvent;
    std::string error;
    for (auto _ : state) {
        auto engine = decodeEnginePacket(frame, error);
        auto packet = decodeSocketPacket(engine->data, error, true);
        benchmark::DoNotOptimize(packet);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(frame.size()));
}
BENCHMARK(BM_SplitTableEvent);

// What the frame thread does per event: parse the payload and build the arguments, then free them.
static void BM_ParseAndFreeTableEvent(benchmark::State& state) {
    JsonParser parser(kMaxJsonDepth);
    std::string name, error;
    Json args;
    std::vector<Json*> scratch;
    for (auto _ : state) {
        decodeEventPayload(kTableEvent, parser, name, args, error);
        dismantle(args, scratch);
        args = nullptr;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kTableEvent.size()));
}
BENCHMARK(BM_ParseAndFreeTableEvent);
