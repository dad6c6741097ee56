#include "devserver/LoggerRoute.hpp"

#include <vector>

namespace velk::devserver {

void LoggerRoute::install(RouteTable& table) {
    table.post("/development/feedback-logger/api/logger", Route::logger, [](Exchange& exchange) {
        auto body = base::parseJSON(exchange.body);
        if (!body || !body->is_array()) {
            exchange.answerMessage(400, "The body is not a JSON array of log entries.");
            return;
        }
        std::vector<base::Value> entries(body->begin(), body->end());
        exchange.context.store.appendLogEntries(entries);
        {
            auto& state = exchange.context.state;
            std::lock_guard lock(state.mutex);
            state.logEntries.insert(state.logEntries.end(), entries.begin(), entries.end());
        }
        exchange.answer(200, {{"message", "Logged"}, {"count", entries.size()}});
    });
}

}  // namespace velk::devserver
