#include "client/net/routes.h"

#include <vector>

namespace client::routes {

namespace {
std::vector<std::vector<detail::Handler>>& Table() {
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
    for (const detail::Handler& h : handlers) h(record);
    return static_cast<int>(handlers.size());
}

}  // namespace client::routes
