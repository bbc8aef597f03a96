/*
 * Keeps requests in a map under their own event name; a found request is handed out as a pointer
 * into the map, valid until that entry is erased.
 */
#include "client/net/rizi_request_queue.h"

namespace client {

void RIZIRequestQueue::Enqueue(RIZIRequest r) {
    std::string name = r.EventName;
    requests_.try_emplace(std::move(name), std::move(r));
}

RIZIRequest* RIZIRequestQueue::Find(const std::string& eventName) {
    auto it = requests_.find(eventName);
    return it == requests_.end() ? nullptr : &it->second;
}

}  // namespace client
