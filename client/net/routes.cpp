/*
 * Keeps two registries, handlers by record kind and steps by event name, filled through Add and
 * Before and run by Handle and RunBefore.
 */
#include "client/net/routes.h"

#include <map>
#include <vector>

namespace client::routes {

namespace {
std::map<std::string, std::vector<std::function<bool()>>>& Steps() {
    static std::map<std::string, std::vector<std::function<bool()>>> steps;
    return steps;
}

std::vector<std::vector<detail::Handler>>& Table() {
    // One slot per ServerRecord alternative, so a record's index() picks its list directly.
    static std::vector<std::vector<detail::Handler>> table(
        std::variant_size_v<messages::ServerRecord>);
    return table;
}
}  // namespace

void detail::Add(std::size_t kind, Handler handler) {
    Table()[kind].push_back(std::move(handler));
}

int Handle(const messages::ServerRecord& record) {
    // A handler may register another one: run the list as it was when the record came.
    const std::vector<detail::Handler> handlers = Table()[record.index()];
    // An exception from a handler leaves here and the handlers after it do not run.
    for (const detail::Handler& h : handlers) h(record);
    return static_cast<int>(handlers.size());
}

void Before(const char* en, std::function<bool()> step) {
    Steps()[en].push_back(std::move(step));
}

bool RunBefore(const std::string& en) {
    auto it = Steps().find(en);
    if (it == Steps().end()) return true;
    // Copied because a step may register another, which could reallocate the list being walked.
    const std::vector<std::function<bool()>> steps = it->second;
    for (const auto& step : steps)
        if (!step()) return false;
    return true;
}

}  // namespace client::routes
