#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velk::devserver {

// How one route misbehaves. A status alone keeps the route's work and its normal body; a body or a
// drop replaces the work (nothing is stored). A delay postpones the answer; stop() cuts it short.
struct Fault {
    std::optional<int> status;        // answer with this status
    std::optional<std::string> body;  // answer with exactly these bytes ("" for an empty body)
    std::vector<std::pair<std::string, std::string>> headers;  // extra reply headers (e.g. "Location")
    double delaySeconds = 0;          // wait before answering
    bool dropConnection = false;      // close the connection without any reply
    int count = -1;                   // how many requests it applies to; -1 for all

    static Fault withStatus(int status) { return {.status = status}; }
    static Fault withBody(int status, std::string body) { return {.status = status, .body = std::move(body)}; }
    static Fault notJSON() { return {.status = 200, .body = std::string("<html>not json</html>")}; }
    static Fault emptyBody() { return {.status = 200, .body = std::string()}; }
    static Fault delayed(double seconds) { return {.delaySeconds = seconds}; }
    static Fault dropped() { return {.dropConnection = true}; }
    static Fault redirect(std::string location, int status = 302) {
        return {.status = status, .body = std::string(), .headers = {{"Location", std::move(location)}}};
    }
};

}  // namespace velk::devserver
