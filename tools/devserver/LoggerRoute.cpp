/*
 * Accepts posted batches of log entries. It checks the declared content type and that the body is
 * a JSON array of objects, then writes each entry again as one line of JSON. All the lines are
 * appended to the store's log file in one call. Only after that append succeeds are the entries,
 * each with its line length, handed to the shared state.
 */
#include "devserver/LoggerRoute.hpp"

#include <httplib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <velk/base/Text.hpp>

namespace velk::devserver {

void LoggerRoute::install(RouteTable& table) {
    auto log = [](Exchange& exchange) {
        // Declared JSON only: a web page cannot send that here without the browser asking first.
        if (!base::toLower(exchange.request.get_header_value("Content-Type")).starts_with("application/json")) {
            exchange.answerMessage(415, "Log entries are sent as \"application/json\".");
            return;
        }
        auto body = base::parseJSON(exchange.body);
        if (!body || !body->is_array() || !std::ranges::all_of(*body, [](const base::Value& entry) { return entry.is_object(); })) {
            exchange.answerMessage(400, "The body is not a JSON array of log entries (objects).");
            return;
        }
        // Each entry is paired with the byte length of its written line, not counting the newline.
        std::vector<std::pair<base::Value, std::size_t>> entries;
        entries.reserve(body->size());
        std::string lines;
        for (auto& entry : *body) {
            // An entry that cannot be written back falls back to "{}", a line of 2 bytes, so every
            // array element still gets its line.
            const std::string line = base::writeJSON(entry).value_or("{}");
            lines += line + "\n";
            entries.emplace_back(std::move(entry), line.size());
        }
        std::string failure;
        // The append comes before keepLogEntries, so a failed write answers 500 with the store's
        // reason and leaves the shared state unchanged.
        if (!exchange.context.store.appendLogLines(lines, &failure)) {
            exchange.answerMessage(500, failure);
            return;
        }
        // The count is taken before the entries are moved away.
        const std::size_t count = entries.size();
        exchange.context.state.keepLogEntries(std::move(entries));
        exchange.answer(200, {{"message", "Logged"}, {"count", count}});
    };
    table.post("/development/feedback-logger/api/logger", Route::logger, log,
               table.context().options.maxLogBodySize);
}

}  // namespace velk::devserver
