#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "devserver/Exchange.hpp"
#include "devserver/Route.hpp"
#include "devserver/ServerContext.hpp"

namespace httplib {
class Server;
}

namespace velk::devserver {

// Registers the routes with the HTTP library and runs each request the same way: its fault (if any), the
// body limit, the route's own handling, then the record of what was received and answered.
class RouteTable {
public:
    using Handler = std::function<void(Exchange&)>;

    RouteTable(httplib::Server& http, ServerContext& context) : http_(http), context_(context) {}

    // A GET route (no body) or a POST route whose whole body, within options.maxJSONBodySize (or the route's own
    // smaller limit), is read first.
    void get(const std::string& pattern, Route route, Handler handler);
    void post(const std::string& pattern, Route route, Handler handler, std::uint64_t maxBody = UINT64_MAX);
    // A POST or PUT route that reads its body itself through Exchange::reader.
    void stream(const std::string& method, const std::string& pattern, Route route, Handler handler);
    ServerContext& context() { return context_; }
    // Anything else: answered 404 but still recorded, so tests see requests that went astray.
    void fallback();

    // Reads what is left of a streamed body and drops it.
    static void drain(Exchange& exchange);

private:
    enum class Body { none, whole, streamed };

    void serve(Route route, Body body, std::uint64_t maxBody, const httplib::Request& request,
               httplib::Response& response, const httplib::ContentReader* reader, const Handler& handler);

    httplib::Server& http_;
    ServerContext& context_;
};

}  // namespace velk::devserver
