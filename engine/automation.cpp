/*
 * Lets a driver program on the same machine steer the game over TCP, with one JSON object per line
 * each way. After Listen has opened the port, Poll does all the work on its caller's thread: it
 * reads the clients' bytes, Serve cuts them into lines, Handle parses a line and wraps the answer,
 * and Dispatch carries out the named op on the world or the display. Failures go back as "ok":
 * false with an "error" text. Taps and long presses pass through the draw list and hit tests, so a
 * covered node cannot be pressed.
 */
#include "engine/automation.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "engine/display.h"
#include "engine/draw_list.h"
#include "engine/hit_test.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/wakeup.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace engine::automation {

namespace {

// 1 MiB; Poll drops a client whose unfinished line grows beyond this.
constexpr size_t kMaxLine = 1 << 20;

// Built on the first call, so it is ready even if another file's static initialiser sets the
// provider.
std::function<Json()>& Provider() {
    static std::function<Json()> p;
    return p;
}

Json Fail(const std::string& error) {
    Json j;
    j["ok"] = false;
    j["error"] = error;
    return j;
}

Json Ok() {
    Json j;
    j["ok"] = true;
    return j;
}

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a closed peer into an error return; without it, SIGPIPE would end the game. After an error
// the rest is dropped.
void SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

void SetStateProvider(std::function<Json()> provider) {
    Provider() = std::move(provider);
}

// The display may be null and the step function empty; "screenshot" and "step" then answer with a
// failure.
Server::Server(World& world, Display* display, std::function<void(int, double)> step)
    : world_(world), display_(display), step_(std::move(step)) {}

Server::~Server() {
    for (auto& c : clients_) close(c.fd);
    if (listen_ >= 0) close(listen_);
}

bool Server::Listen(int port) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_ < 0) {
        log::Error("automation port: no socket: {}", std::strerror(errno));
        return false;
    }
    int one = 1;
    // Lets a restarted game take the port again while connections of the previous run still linger
    // in TIME_WAIT.
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Bound to loopback, so other machines cannot connect.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listen_, 8) != 0) {
        log::Error("automation port {} not opened: {}", port, std::strerror(errno));
        close(listen_);
        listen_ = -1;
        return false;
    }
    // With port 0 the system picks a free port; asking the socket gives the real number for port_
    // and the log.
    socklen_t len = sizeof addr;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The accept loop in Poll runs until accept4 fails, so the listener must not block when no
    // connection is waiting.
    fcntl(listen_, F_SETFL, fcntl(listen_, F_GETFL) | O_NONBLOCK);
    log::Info("automation port listening on 127.0.0.1:{}", port_);
    return true;
}

// Entry 0 of fds is the listener and entry i is clients_[i - 1]. That pairing has to hold through
// the read loop, so closed clients are erased after it and new ones accepted last.
void Server::Poll(int timeoutMs) {
    if (listen_ < 0) return;
    std::vector<pollfd> fds;
    fds.push_back({listen_, POLLIN, 0});
    for (auto& c : clients_) fds.push_back({c.fd, POLLIN, 0});
    int n = poll(fds.data(), fds.size(), timeoutMs);
    if (n <= 0) return;
    std::vector<size_t> closed;
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        Client& c = clients_[i - 1];
        char buf[65536];
        // The client sockets themselves are blocking; MSG_DONTWAIT makes this one read return
        // EAGAIN when nothing is there, and the client is then kept.
        ssize_t got = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (got > 0) {
            // A driver's requests come in runs: the frame loop keeps its pace for the next.
            wakeup::StayAwake();
            c.in.append(buf, static_cast<size_t>(got));
            Serve(c);
            // Serve has already taken out the complete lines, so what is left is a single
            // unfinished one.
            if (c.in.size() > kMaxLine) {
                SendAll(c.fd, Fail("request line too long").dump() + "\n");
                closed.push_back(i - 1);
            }
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            closed.push_back(i - 1);
        }
    }
    // The indices were collected in ascending order and are erased from the back, so the earlier
    // ones stay valid: of 1 and 3, client 3 goes first and client 1 is still at 1.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
        close(clients_[*it].fd);
        clients_.erase(clients_.begin() + static_cast<long>(*it));
    }
    if (fds[0].revents & POLLIN) {
        for (;;) {
            int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) break;
            int one = 1;
            // Sends small answers at once, without waiting to gather more data, as a driver waits
            // for one before its next request.
            setsockopt(fd, IPPROTO_TCP, 1 /* TCP_NODELAY */, &one, sizeof one);
            clients_.push_back({fd, {}});
        }
    }
}

// One read may hold several requests or end in the middle of one. Whole lines are answered in
// order, and the tail stays in c.in until more bytes arrive.
void Server::Serve(Client& c) {
    size_t nl;
    while ((nl = c.in.find('\n')) != std::string::npos) {
        std::string line = c.in.substr(0, nl);
        c.in.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // Text that is not valid UTF-8, from a log line for instance, gets replacement characters;
        // by default dump() would throw here, outside Handle's try.
        SendAll(c.fd, Handle(line).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
    }
}

Json Server::Handle(const std::string& line) {
    // The false turns off parse exceptions; bad JSON comes back as a discarded value.
    Json req = Json::parse(line, nullptr, false);
    Json answer;
    Json id = nullptr;
    if (req.is_discarded() || !req.is_object()) {
        answer = Fail("request is not a JSON object");
    } else {
        if (req.contains("id")) id = req["id"];
        // Optional fields of the wrong type, such as "frames": "ten", make Json throw inside
        // Dispatch. Caught here, that becomes an ordinary failed answer and the connection goes
        // on.
        try {
            answer = Dispatch(req);
        } catch (const std::exception& e) {
            answer = Fail(std::string("failed: ") + e.what());
        }
    }
    Json out;
    // The request's id is echoed so a driver can match answers: {"id": 7, "op": "pause"} gives id
    // 7 with "ok": true. Without one the id is null.
    out["id"] = id;
    for (auto& [k, v] : answer.items()) out[k] = v;
    return out;
}

// "path" wins over "name": when a path is given but finds nothing, the name is not tried. On null,
// error holds the reason.
Node* Server::Target(const Json& req, std::string& error) {
    if (req.contains("path") && req["path"].is_string()) {
        std::string path = req["path"];
        Node* n = world_.FindPath(path);
        if (!n) error = "no node at path \"" + path + "\"";
        return n;
    }
    if (req.contains("name") && req["name"].is_string()) {
        std::string name = req["name"];
        Node* n = world_.FindNode(name);
        if (!n) error = "no node named \"" + name + "\"";
        return n;
    }
    error = "give \"name\" or \"path\"";
    return nullptr;
}

// Adds to Target what a touch needs: the node must be active, its parents included, and shown.
Node* Server::TouchTarget(const Json& req, std::string& error) {
    Node* n = Target(req, error);
    if (!n) return nullptr;
    if (!n->IsActiveInHierarchy())
        error = "node \"" + n->name() + "\" is not active";
    else if (!n->IsShown())
        error = "node \"" + n->name() + "\" is hidden (scale 0)";
    else
        return n;
    return nullptr;
}

namespace {

// The centre of a placed rectangle, whatever its pivot and turn.
std::pair<float, float> Centre(const Placement& p) {
    // Offset from the pivot to the centre, then turned with the rectangle. A 100 by 40 box with
    // pivot (0, 0) gives (50, 20); at 90 degrees that becomes (-20, 50).
    float dx = (0.5f - p.px) * p.w, dy = (0.5f - p.py) * p.h;
    if (p.angle != 0) {
        const float r = p.angle * 3.14159265f / 180.0f;
        const float c = std::cos(r), sn = std::sin(r);
        const float rx = dx * c - dy * sn, ry = dx * sn + dy * c;
        dx = rx;
        dy = ry;
    }
    return {p.x + dx, p.y + dy};
}

}  // namespace

Json Server::Dispatch(const Json& req) {
    // req is const, and operator[] on a const Json must not be given a missing key, so contains()
    // comes first here and in the ops below.
    if (!req.contains("op") || !req["op"].is_string()) return Fail("missing \"op\"");
    const std::string op = req["op"];
    std::string error;

    if (op == "screen") {
        Json j = Ok();
        j["screen"] = world_.screenName();
        j["frame"] = world_.clock().frameCount;
        j["time"] = world_.clock().time;
        return j;
    }
    if (op == "tree") {
        Json j = Ok();
        j["screen"] = world_.screenName();
        j["nodes"] = TreeJson(world_);
        return j;
    }
    if (op == "find") {
        Node* n = Target(req, error);
        if (!n) return Fail(error);
        Json j = Ok();
        j["node"] = NodeJson(*n);
        return j;
    }
    if (op == "tap") {
        Node* n = TouchTarget(req, error);
        if (!n) return Fail(error);
        const std::string& name = n->name();
        // As a finger would: a touch at the centre of the node's tap area, through the same hit
        // test as a real touch, so that whatever covers the node takes it instead.
        const DrawList list = BuildDrawList(world_);
        // Points into list.targets, as HitTest's result does, so the two can be compared by
        // address while this list lives. Scroll, blocker and hold areas are no tap areas; of
        // several that fit, the last in the list is taken.
        const HitTarget* own = nullptr;
        for (const HitTarget& t : list.targets)
            if (t.node == n && t.kind != HitKind::Scroll && t.kind != HitKind::Blocker &&
                t.kind != HitKind::Hold)
                own = &t;
        // A node without a tap area may be a button whose component is switched off, which
        // deserves the more exact message.
        if (!own) {
            if (auto* b = n->GetComponent<Button>(); b && !b->enabled())
                return Fail("button \"" + name + "\" is disabled");
            return Fail("node \"" + name + "\" has nothing to tap");
        }
        const auto [x, y] = Centre(own->at);
        // A negative clip means the target is not clipped; otherwise it is an index into
        // list.clips.
        if (own->clip >= 0 && !list.clips[own->clip].Contains(x, y))
            return Fail("node \"" + name + "\" is scrolled out of view");
        const HitTarget* top = HitTest(list, x, y);
        if (top != own)
            return Fail("node \"" + name + "\" is covered by \"" +
                        (top ? top->node->Path() : std::string("nothing")) + "\"");
        // A button that is not interactable can still be the top target, so it passes the cover
        // test and has to be refused here.
        if (own->kind == HitKind::Button && !static_cast<Button*>(own->component)->interactable)
            return Fail("button \"" + name + "\" is disabled");
        // This performs the tap, so the checks that can name a reason come before it.
        if (!TapAt(world_, list, x, y)) {
            if (own->kind == HitKind::Button) return Fail("button \"" + name + "\" is disabled");
            return Fail("node \"" + name + "\" cannot be tapped now");
        }
        return Ok();
    }
    if (op == "longpress") {
        Node* n = TouchTarget(req, error);
        if (!n) return Fail(error);
        const std::string& name = n->name();
        // A finger held at the centre of the node's long-press area, through the same test as
        // a real one: whatever takes taps over that point keeps it.
        const DrawList list = BuildDrawList(world_);
        const HitTarget* own = nullptr;
        for (const HitTarget& t : list.targets)
            if (t.node == n && t.kind == HitKind::Hold) own = &t;
        if (!own) return Fail("node \"" + name + "\" answers no long press");
        const auto [x, y] = Centre(own->at);
        if (own->clip >= 0 && !list.clips[own->clip].Contains(x, y))
            return Fail("node \"" + name + "\" is scrolled out of view");
        // HoldTest decides whether the press lands; HitTest is asked afterwards just to name what
        // lies on top, and may find nothing.
        if (HoldTest(list, x, y) != own) {
            const HitTarget* top = HitTest(list, x, y);
            return Fail("node \"" + name + "\" is covered by \"" +
                        (top ? top->node->Path() : std::string("another")) + "\"");
        }
        if (!LongPressAt(list, x, y)) return Fail("node \"" + name + "\" cannot be held now");
        return Ok();
    }
    if (op == "type") {
        Node* n = Target(req, error);
        if (!n) return Fail(error);
        auto* in = n->GetComponent<TextInput>();
        if (!in) return Fail("node \"" + n->name() + "\" is not a text input");
        // Typing makes no hit test, so a covered input still accepts text; it must only be active,
        // enabled and shown.
        if (!in->IsActiveAndEnabled() || !n->IsShown())
            return Fail("text input \"" + n->name() + "\" is not shown");
        if (!req.contains("text") || !req["text"].is_string()) return Fail("missing \"text\"");
        in->SetText(req["text"].get<std::string>());
        if (req.value("end", false)) in->EndEdit();
        Json j = Ok();
        // Read back from the input, so the driver sees what it holds after the edit.
        j["text"] = in->text;
        return j;
    }
    if (op == "pause" || op == "resume") {
        world_.SetPaused(op == "pause");
        return Ok();
    }
    if (op == "step") {
        // step_ is empty unless the run was given a step function, as a game on the real clock
        // advances by itself.
        if (!step_) return Fail("step needs a run with --headless --manual-clock");
        int frames = req.value("frames", 1);
        double dt = req.value("dt", 1.0 / 60);
        if (frames < 0 || frames > 1000000) return Fail("frames out of range");
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        if (!(dt >= 0 && dt <= 10)) return Fail("dt out of range (0 to 10 seconds)");
        step_(frames, dt);
        Json j = Ok();
        // Read after step_ returns, so the driver gets the frame and time that were reached.
        j["frame"] = world_.clock().frameCount;
        j["time"] = world_.clock().time;
        return j;
    }
    if (op == "screenshot") {
        if (!req.contains("file") || !req["file"].is_string() ||
            req["file"].get<std::string>().empty())
            return Fail("missing \"file\"");
        if (!display_) return Fail("no display to render with");
        if (!display_->SaveScreenshot(req["file"].get<std::string>()))
            return Fail("screenshot not written");
        return Ok();
    }
    if (op == "state") {
        Json j = Ok();
        // Without a provider the state is an empty object and the op still succeeds.
        j["state"] = Provider() ? Provider()() : Json::object();
        return j;
    }
    if (op == "log") {
        uint64_t since = req.value("since", uint64_t{0});
        Json lines = Json::array();
        for (const auto& l : log::Since(since))
            lines.push_back({{"seq", l.seq},
                             {"level", l.level == log::Level::Error   ? "error"
                                       : l.level == log::Level::Debug ? "debug"
                                                                      : "info"},
                             {"text", l.text}});
        Json j = Ok();
        j["lines"] = std::move(lines);
        // The sequence number to send as "since" next time, so that a driver can follow the log
        // without fetching old lines again.
        j["next"] = log::NextSeq();
        return j;
    }
    return Fail("unknown op \"" + op + "\"");
}

}  // namespace engine::automation
