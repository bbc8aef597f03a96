// Round trip and receive throughput of sio::Client against the node socket.io-client, both
// talking to the same socket.io 4.8 server in the same run.
//
// Round trip: emit -> server echo -> handler, the way the game runs the client: in the engine's
// frame loop at 60 frames a second, a component polling the client once a frame, the loop
// waiting between frames for the next one or for the client's word that something arrived
// (as the game's connection does); the handler of an echo sends the next request. Node's
// client does the same in its own event loop. Each run measures both, one after the other.
// Throughput: the server writes COUNT copies of one event as fast as the socket takes them; the
// time runs from the request to the last handler (polled as fast as it goes).
//
// Usage: sio_compare [--rtt-count N] [--flood-count N (0: none)] [--runs N] [--without-wakeup]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <sio/client.h>

#include "engine/component.h"
#include "engine/frame_loop.h"
#include "engine/node.h"
#include "engine/wakeup.h"
#include "engine/world.h"
#include "test_server.h"

using Clock = std::chrono::steady_clock;
using sio::Json;

namespace {

const char* kRequestText = R"({"en":"HB","data":{}})";

// A typical game message: a table update with a few players.
Json floodPayload() {
    Json players = Json::array();
    for (int i = 0; i < 4; ++i)
        players.push_back({{"seat", i},
                           {"name", "player " + std::to_string(i)},
                           {"coins", 1500 + i},
                           {"tokens", Json::array({0, 12, 27, 51})},
                           {"online", true}});
    return {{"en", "TS"},
            {"data", {{"table", "t-1234"}, {"turn", 2}, {"dice", 5}, {"players", players}}}};
}

void connectOrDie(sio::Client& client) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!client.connected()) {
        client.poll();
        if (Clock::now() > deadline) throw std::runtime_error("sio client did not connect");
    }
}

struct Rtt {
    double medianUs, p99Us;
};

// Polls the client once a frame, as the game's connection component does.
class Poller : public engine::Component {
  public:
    explicit Poller(sio::Client& c) : client_(c) {}
    void Update() override { client_.poll(64); }

  private:
    sio::Client& client_;
};

Rtt sioRoundTrip(const std::string& url, int count, bool wakeup) {
    sio::Options options;
    if (wakeup) options.onInbox = [] { engine::wakeup::Notify(); };
    sio::Client client(url, options);
    connectOrDie(client);
    engine::World world;
    world.screenRoot().AddChild("Connection")->AddComponent<Poller>(client);
    engine::FrameLoop loop(world, 60);
    std::vector<double> samples;
    const int warmup = std::min(1000, count);
    int answered = 0;
    Clock::time_point start;
    auto send = [&] {
        start = Clock::now();
        client.emit("echo", kRequestText);
        if (wakeup) engine::wakeup::AnswerDue();  // as the game's connection does after a send
    };
    client.on("echo", [&](const Json&) {
        auto us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        if (answered++ >= warmup) samples.push_back(us);
        if (answered < warmup + count) send();
    });
    send();
    loop.Run([&] { return answered >= warmup + count; });
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

double sioThroughput(const std::string& url, int count, const Json& payload) {
    sio::Client client(url);
    int received = 0;
    bool ended = false;
    client.on("flood", [&](const Json&) { ++received; });
    client.on("flood-end", [&](const Json&) { ended = true; });
    connectOrDie(client);
    auto start = Clock::now();
    client.emit("flood", count, payload);
    while (!ended) client.poll();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (received != count) throw std::runtime_error("sio client lost flood messages");
    return count / seconds;
}

Json runNode(const std::string& url, const std::string& mode, int count, const std::string& arg) {
    std::string command = std::string("'") + SIO_TEST_NODE + "' '" + SIO_BENCH_NODE_CLIENT + "' '" +
                          SIO_BENCH_NODE_MODULES + "' '" + url + "' " + mode + " " +
                          std::to_string(count) + " '" + arg + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) throw std::runtime_error("cannot start the node client");
    std::string out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return Json::parse(out);
}

int argument(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return std::atoi(argv[i + 1]);
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    int rttCount = argument(argc, argv, "--rtt-count", 20000);
    int floodCount = argument(argc, argv, "--flood-count", 200000);
    int runs = argument(argc, argv, "--runs", 3);
    // As the game ran its client before its frame loop was woken by arrivals: a poll a frame.
    bool wakeup = true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--without-wakeup") wakeup = false;
    try {
        sio_test::TestServer server(sio_test::ServerKind::node);
        std::string url = server.url();
        // The JavaScript client reads a URL path as the namespace; its endpoint path is an option.
        std::string nodeUrl = "http://127.0.0.1:" + std::to_string(server.port());
        // Two kinds of server message: a table update, and the small heartbeat.
        struct Flood {
            const char* label;
            Json payload;
            std::string text;
            double sioRate = 0, nodeRate = 0;
        };
        std::vector<Flood> floods = {
            {"table update", floodPayload(), {}},
            {"heartbeat", Json{{"en", "HB"}, {"data", Json::object()}}, {}}};
        for (auto& f : floods) f.text = f.payload.dump();
        std::printf("server: node socket.io 4.8 on %s\n", url.c_str());

        // Several runs, alternating so that both see the same machine.
        std::vector<Rtt> sioRtts, nodeRtts;
        std::printf("\nround trip of \"req\", %d samples a run: median and p99, us%s\n", rttCount,
                    wakeup ? "" : " (sio::Client polled once a frame, not woken)");
        for (int run = 0; run < runs; ++run) {
            auto s = sioRoundTrip(url, rttCount, wakeup);
            auto n = runNode(nodeUrl, "rtt", rttCount, kRequestText);
            sioRtts.push_back(s);
            nodeRtts.push_back({n["median_us"].get<double>(), n["p99_us"].get<double>()});
            std::printf("  run %2d  sio::Client %7.1f %7.1f   node socket.io-client %7.1f %7.1f\n",
                        run + 1, s.medianUs, s.p99Us, nodeRtts.back().medianUs,
                        nodeRtts.back().p99Us);
            std::fflush(stdout);
            if (floodCount <= 0) continue;
            for (auto& f : floods) {
                f.sioRate = std::max(f.sioRate, sioThroughput(url, floodCount, f.payload));
                auto r = runNode(nodeUrl, "flood", floodCount, f.text);
                f.nodeRate = std::max(f.nodeRate, r["messages_per_s"].get<double>());
            }
        }
        auto spread = [](const std::vector<Rtt>& v, double Rtt::*field) {
            std::vector<double> x;
            for (const Rtt& r : v) x.push_back(r.*field);
            std::sort(x.begin(), x.end());
            char buf[64];
            std::snprintf(buf, sizeof buf, "%7.1f %7.1f %7.1f", x.front(), x[x.size() / 2],
                          x.back());
            return std::string(buf);
        };
        int noWorse = 0;
        for (size_t i = 0; i < sioRtts.size(); ++i)
            noWorse += sioRtts[i].p99Us <= nodeRtts[i].p99Us;
        std::printf("  min / median / max over %d runs:\n", runs);
        std::printf("  sio::Client           median %s   p99 %s\n",
                    spread(sioRtts, &Rtt::medianUs).c_str(), spread(sioRtts, &Rtt::p99Us).c_str());
        std::printf("  node socket.io-client median %s   p99 %s\n",
                    spread(nodeRtts, &Rtt::medianUs).c_str(),
                    spread(nodeRtts, &Rtt::p99Us).c_str());
        std::printf("  sio p99 no worse than node's in %d of %d runs\n", noWorse, runs);
        if (floodCount <= 0) return 0;
        for (const auto& f : floods) {
            // On the wire: "42[\"flood\"," + payload + "]" plus a 2- to 4-byte frame header.
            double bytes = static_cast<double>(f.text.size() + 12);
            std::printf("\nreceive throughput, %s of %zu bytes (%d events, best of %d runs)\n",
                        f.label, f.text.size(), floodCount, runs);
            std::printf("  sio::Client           %10.0f events/s  %7.1f MB/s\n", f.sioRate,
                        f.sioRate * bytes / 1e6);
            std::printf("  node socket.io-client %10.0f events/s  %7.1f MB/s\n", f.nodeRate,
                        f.nodeRate * bytes / 1e6);
            std::printf("  sio / node: %.2fx (target >= 3.00)\n", f.sioRate / f.nodeRate);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sio_compare: %s\n", e.what());
        return 1;
    }
    return 0;
}
