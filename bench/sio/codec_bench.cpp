// Cost of the codecs on the I/O thread (decode) and the frame thread (encode), per packet.
#include <benchmark/benchmark.h>

#include "engine_packet.h"
#include "json_reader.h"
#include "socket_packet.h"

using namespace sio::detail;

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

// What the frame thread does per event: build the arguments, then free them.
static void BM_BuildAndFreeTableEvent(benchmark::State& state) {
    std::string text =
        R"(["flood",{"en":"TS","data":{"table":"t-1234","turn":2,"dice":5,"players":[)"
        R"({"seat":0,"name":"player 0","coins":1500,"tokens":[0,12,27,51],"online":true},)"
        R"({"seat":1,"name":"player 1","coins":1501,"tokens":[0,12,27,51],"online":true},)"
        R"({"seat":2,"name":"player 2","coins":1502,"tokens":[0,12,27,51],"online":true},)"
        R"({"seat":3,"name":"player 3","coins":1503,"tokens":[0,12,27,51],"online":true}]}}])";
    JsonReader reader;
    std::vector<Json*> scratch;
    std::string error;
    Json args;
    // The sizes the I/O thread's check finds, as the frame thread gets them.
    std::vector<std::uint32_t> sizes;
    JsonShape shape;
    reader.check(text, kMaxJsonDepth, shape, error, &sizes);
    for (auto _ : state) {
        reader.read(text, args, kMaxJsonDepth, error, true, state.range(1) ? &sizes : nullptr);
        if (state.range(0)) dismantle(args, scratch);
        args = nullptr;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
// Args: dismantled before freeing, sizes known.
BENCHMARK(BM_BuildAndFreeTableEvent)->Args({0, 0})->Args({1, 0})->Args({1, 1});
