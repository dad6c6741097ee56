#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velk::devserver {

// How one route misbehaves. A status alone keeps the route's work and its normal body; a body, a drip or a
// drop replaces the work (nothing is stored). A delay or a hold postpones the answer; stop() cuts it short.
struct Fault {
    std::optional<int> status;        // answer with this status
    std::optional<std::string> body;  // answer with exactly these bytes ("" for an empty body)
    std::vector<std::pair<std::string, std::string>> headers;  // extra reply headers (e.g. "Location")
    double delaySeconds = 0;          // wait before answering
    bool holdUntilReleased = false;   // wait for DevServer::releaseHeld() before answering
    bool dropConnection = false;      // close the connection without any reply
    std::optional<double> dripSeconds;  // answer a body that never ends, a byte every so many seconds
    int count = -1;                   // how many requests it applies to; -1 for all

    static Fault withStatus(int status) {
        Fault fault;
        fault.status = status;
        return fault;
    }
    static Fault withBody(int status, std::string body) {
        Fault fault = withStatus(status);
        fault.body = std::move(body);
        return fault;
    }
    static Fault notJSON() { return withBody(200, "<html>not json</html>"); }
    static Fault emptyBody() { return withBody(200, ""); }
    static Fault delayed(double seconds) {
        Fault fault;
        fault.delaySeconds = seconds;
        return fault;
    }
    static Fault heldUntilReleased() {
        Fault fault;
        fault.holdUntilReleased = true;
        return fault;
    }
    static Fault dropped() {
        Fault fault;
        fault.dropConnection = true;
        return fault;
    }
    static Fault dripped(double secondsPerByte) {
        Fault fault;
        fault.dripSeconds = secondsPerByte;
        return fault;
    }
    static Fault redirect(std::string location, int status = 302) {
        Fault fault = withBody(status, "");
        fault.headers.emplace_back("Location", std::move(location));
        return fault;
    }
};

}  // namespace velk::devserver
