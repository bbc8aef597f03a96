#pragma once

// The automation port: a test driver for end-to-end tests and bots. Off unless the program starts
// it (`--automation PORT`); bound to 127.0.0.1 only. JSON lines over TCP: one request object per
// line {"id":N,"op":...}, one answer per line {"id":N,"ok":true|false,...} with "error" (text)
// when false. Requests are answered on the frame thread, between frames; a bad request gets
// ok:false and the game goes on.
//
//   {"op":"screen"}                       -> "screen": the current screen's name; "frame" and
//        "time": the frames run and the game seconds so far
//   {"op":"tree"}                         -> "screen", "nodes": [node...] (persistent, then screen)
//   {"op":"find","path":"A/B"|"name":"B"} -> "node": node
//   {"op":"tap","path"|"name"}            -> a touch at the centre of the node's tap area through
//        the hit test of a real touch: a button's handler / a tappable's tap / an input's focus;
//        ok:false for an inactive node, one hidden by scale 0 (itself or an ancestor), a disabled
//        button, a node with nothing to tap, or one covered by another (named in the error)
//   {"op":"longpress","path"|"name"}      -> a press held at the centre of the node's long-press
//        area through the same test as a real one (its handler runs, no tap); ok:false as for
//        a tap, or for a node that answers no long press
//   {"op":"type","path"|"name","text":T[,"end":true]} -> sets a text input's content with its
//        change notification ("end" also ends editing); "text": the content now
//   {"op":"pause"} / {"op":"resume"}      -> the app goes to the background / comes back
//   {"op":"step","frames":N,"dt":S}       -> N frames of S seconds (defaults 1 and 1/60); only in
//        a run with --headless --manual-clock; "frame", "time" after the steps
//   {"op":"screenshot","file":F}          -> the current frame as a PNG at F, whatever back end
//   {"op":"state"}                        -> "state": what the game's state provider answers
//   {"op":"log","since":Q}                -> "lines": [{"seq","level","text"}], "next"
//
// A node: {"name","path","active","activeInHierarchy","shown","position":[x,y,z],"scale":[..],
// "order"} plus, where they apply, "text", "sprite", "fillAmount", "enabled" (buttons),
// "tappable", "focused" (inputs). Paths are the names from the root joined by "/".

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class World;
class Node;
class Display;

namespace automation {

using Json = nlohmann::ordered_json;

// The game's global state, answered by the `state` operation (an empty object while none is set).
void SetStateProvider(std::function<Json()> provider);

// One node's fields as `tree` and `find` give them: name, path, active (itself),
// activeInHierarchy, shown (no zero scale up the tree), position, scale, order; and where they
// apply: text (Text or TextInput), sprite and fillAmount (Image), enabled (Button: interactable
// and enabled), tappable (a Tappable that can be tapped now), focused (TextInput).
Json NodeJson(const Node& n);
// Every node of the persistent roots and of the current screen, parents before children.
Json TreeJson(World& world);

class Server {
  public:
    // `step` runs frames (null: the run does not step by hand, and `step` is refused).
    Server(World& world, Display* display, std::function<void(int frames, double dt)> step);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port); false (and a log line) when it cannot.
    bool Listen(int port);
    int port() const { return port_; }

    // Takes new connections and answers every complete request line that has arrived, waiting
    // up to `timeoutMs` for something to happen (0: do not wait).
    void Poll(int timeoutMs);

    // One request line in, one answer out.
    Json Handle(const std::string& line);

  private:
    struct Client {
        int fd;
        std::string in;
    };
    Json Dispatch(const Json& req);
    Node* Target(const Json& req, std::string& error);
    // The node a finger is aimed at: found, active and shown; null with the reason otherwise.
    Node* TouchTarget(const Json& req, std::string& error);
    void Serve(Client& c);

    World& world_;
    Display* display_;
    std::function<void(int, double)> step_;
    int listen_ = -1;
    int port_ = 0;
    std::vector<Client> clients_;
};

}  // namespace automation
}  // namespace engine
