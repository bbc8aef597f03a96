#pragma once

// Web: plain HTTP GET, form POST and picture download with fixed time limits, on libcurl's multi
// interface. The transfers run in the background and are polled once per frame, so every
// callback runs on the frame thread and nothing ever blocks a frame.
//
//   Web::Inst->Get(url, [](const std::string& body, bool failed) { ... });
//   Web::Inst->Image(url, [](TexturePtr tex, bool failed) { ... });
//
// One per app, on a persistent node (CreateWeb); a second copy destroys itself.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/services/picture.h"
#include "engine/component.h"

namespace engine {
class World;
}

namespace client {

class Web : public engine::Component {
  public:
    static Web* Inst;

    static constexpr double TIMEOUT = 5;  // seconds, GET and POST
    // The largest answer a GET or POST takes; a longer one fails ("answer larger than ...").
    static constexpr size_t kMaxBodyBytes = 1024u * 1024u;
    static constexpr double MEDIA_TIMEOUT = 60;  // seconds, pictures
    // The limits in force; tests shorten them.
    double timeoutSeconds = TIMEOUT;
    double mediaTimeoutSeconds = MEDIA_TIMEOUT;

    // (body, false) on success; (error text, true) on a network error, a time-out, an HTTP
    // error status or an answer past kMaxBodyBytes. A missing callback is allowed.
    using OnRequest = std::function<void(const std::string&, bool)>;
    // (texture, false) on success; (null, true) on failure, also for a picture that cannot be
    // read or is larger than the limits of picture.h.
    using OnImage = std::function<void(TexturePtr, bool)>;

    void Get(const std::string& url, OnRequest onRequest);
    // A form body, one field per entry in map order.
    void Post(const std::string& url, const std::map<std::string, std::string>& formData,
              OnRequest onRequest);
    void Image(const std::string& url, OnImage onImage, double timeoutSeconds = 0);

    size_t PendingCount() const { return transfers_.size(); }

    Web();
    ~Web() override;

    struct Transfer;  // one request in flight (web.cpp)

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    Transfer& Begin(const std::string& url, double timeout);
    void Finish(Transfer& t, int curlCode);
    void CancelAll();

    void* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

// The app's Web on a persistent node (made once; later calls return the live one).
Web* CreateWeb(engine::World& world);

}  // namespace client
