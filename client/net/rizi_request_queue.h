#pragma once

// Pending requests by event name: at most one per name, the first one kept.

#include <map>
#include <string>

#include "client/core/server_value.h"

namespace client {

struct RIZIRequest {
    RIZIRequest(std::string eventName, int tryCount, Json payload)
        : EventName(std::move(eventName)), TryCount(tryCount), Payload(std::move(payload)) {}
    const std::string EventName;
    int TryCount;
    const Json Payload;
};

class RIZIRequestQueue {
  public:
    size_t Count() const { return requests_.size(); }
    // Adds `r` unless a request of that name is already pending.
    void Enqueue(RIZIRequest r);
    void Dequeue(const std::string& eventName) { requests_.erase(eventName); }
    // The pending request of that name, or null.
    RIZIRequest* Find(const std::string& eventName);

  private:
    std::map<std::string, RIZIRequest> requests_;
};

}  // namespace client
