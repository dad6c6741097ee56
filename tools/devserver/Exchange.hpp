#pragma once
#include <optional>
#include <string>

#include <velk/base/Value.hpp>
#include "devserver/ReceivedRequest.hpp"
#include "devserver/ServerContext.hpp"

namespace httplib {
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

namespace velk::devserver {

// One request being answered by its route: what came in, the reply being made and the record of both.
class Exchange {
public:
    Exchange(ServerContext& context, const httplib::Request& request, httplib::Response& response,
             ReceivedRequest& received, std::string body, const httplib::ContentReader* reader);

    ServerContext& context;
    const httplib::Request& request;
    httplib::Response& response;
    ReceivedRequest& received;
    const std::string body;                // a JSON route's whole body (within the server's limit)
    const httplib::ContentReader* reader;  // a streamed route's body, read by the route

    void answer(int status, const base::Value& json);
    void answerMessage(int status, const std::string& text);
    // False, after answering 401, when the request lacks the server's API key.
    bool checkKey();
    // The body as a JSON object; none, after answering 400, otherwise.
    std::optional<base::Value> objectBody();
    // The key check, then the object body; none once either has answered.
    std::optional<base::Value> keyedObjectBody();
    std::string baseURL() const { return context.baseURLFor(request); }
};

}  // namespace velk::devserver
