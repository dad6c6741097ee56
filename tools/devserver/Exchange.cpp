/*
 * Helpers each route uses to answer. Every reply is JSON, and each check writes its own error
 * answer before returning false or nothing, so a route just returns when a check fails.
 */
#include "devserver/Exchange.hpp"

#include <httplib.h>

namespace velk::devserver {

Exchange::Exchange(ServerContext& context, const httplib::Request& request, httplib::Response& response,
                   ReceivedRequest& received, std::string body, const httplib::ContentReader* reader)
    : context(context), request(request), response(response), received(received), body(std::move(body)),
      reader(reader) {}

// A value writeJSON cannot write is sent as an empty object, keeping the status.
void Exchange::answer(int status, const base::Value& json) {
    response.status = status;
    response.set_content(base::writeJSON(json).value_or("{}"), "application/json");
}

void Exchange::answerMessage(int status, const std::string& text) { answer(status, {{"message", text}}); }

bool Exchange::checkKey() {
    if (context.authorised(request)) {
        return true;
    }
    answerMessage(401, "The X-API-Key header is missing or not valid.");
    return false;
}

std::optional<base::Value> Exchange::objectBody() {
    base::Error parseError;
    auto parsed = base::parseJSON(body, &parseError);
    if (!parsed || !parsed->is_object()) {
        // The parser's description is appended only when the text failed to parse; valid JSON of
        // another kind gets the bare message.
        answerMessage(400, "The body is not a JSON object." + (parsed ? std::string() : " " + parseError.description));
        return std::nullopt;
    }
    return parsed;
}

// The key is checked first, so a request without it gets 401 even when its body is also malformed.
std::optional<base::Value> Exchange::keyedObjectBody() {
    if (!checkKey()) {
        return std::nullopt;
    }
    return objectBody();
}

}  // namespace velk::devserver
