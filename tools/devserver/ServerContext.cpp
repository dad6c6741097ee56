/*
 * Holds the pieces every route shares and derives per-request addresses and records from them. The
 * constructor copies the kept-memory limits from the options into the state. baseURLFor echoes the
 * client's Host header when it looks like a plain host. storageBaseFor switches between the
 * loopback address and "localhost", so storage addresses use the other name. describe builds the
 * ReceivedRequest that serve and fallback record.
 */
#include "devserver/ServerContext.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>

#include <velk/base/Text.hpp>

namespace velk::devserver {
namespace {

constexpr const char* kLoopback = "127.0.0.1";

// A host name the address text may use: letters, digits and the punctuation of host and port.
bool isPlainHost(const std::string& host) {
    // Only letters, digits and . : - [ ] pass. A Host header containing a slash, a space or an at
    // sign is therefore never copied into handed-out addresses, and an empty header also falls
    // back to the loopback address.
    return !host.empty() && std::ranges::all_of(host, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '-' || c == '[' || c == ']';
    });
}

// The header lines of a raw request head, in order, values without their surrounding blanks.
std::vector<std::pair<std::string, std::string>> headersOfHead(std::string_view head) {
    std::vector<std::pair<std::string, std::string>> headers;
    // The request line is skipped, because each pass first drops everything through the next CRLF.
    // Example: "GET / HTTP/1.1\r\nHost: a\r\n\r\n" yields the single pair (Host, a); the blank
    // line and the empty remainder have no colon and add nothing.
    auto lineEnd = head.find("\r\n");
    while (lineEnd != std::string_view::npos) {
        head.remove_prefix(lineEnd + 2);
        lineEnd = head.find("\r\n");
        auto line = head.substr(0, lineEnd);
        auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            headers.emplace_back(base::trim(line.substr(0, colon)), base::trim(line.substr(colon + 1)));
        }
    }
    return headers;
}

}  // namespace

ServerContext::ServerContext(DevServer::Options givenOptions) : options(std::move(givenOptions)) {
    state.limits.requests = options.maxKeptRequests;
    state.limits.bodyBytes = options.maxKeptBodies;
    state.limits.logEntries = options.maxKeptLogEntries;
}

std::string ServerContext::baseURL() const {
    return "http://" + std::string(kLoopback) + ":" + std::to_string(port);
}

std::string ServerContext::baseURLFor(const httplib::Request& request) const {
    auto host = request.get_header_value("Host");
    return isPlainHost(host) ? "http://" + host : baseURL();
}

std::string ServerContext::storageBaseFor(const httplib::Request& request) const {
    auto host = request.get_header_value("Host");
    auto name = host.starts_with("localhost") ? std::string(kLoopback) : std::string("localhost");
    return "http://" + name + ":" + std::to_string(port);
}

bool ServerContext::authorised(const httplib::Request& request) const {
    // An empty configured apiKey admits every request; otherwise the header must match exactly.
    return options.apiKey.empty() ||
           (request.has_header("X-API-Key") && request.get_header_value("X-API-Key") == options.apiKey);
}

ReceivedRequest ServerContext::describe(const httplib::Request& request, std::optional<Route> route) const {
    ReceivedRequest received;
    received.route = route;
    received.method = request.method;
    received.path = request.path;
    auto question = request.target.find('?');
    received.query = question == std::string::npos ? "" : request.target.substr(question + 1);
    // The tap's raw head keeps headers in the order sent, duplicates included. httplib's parsed
    // headers are used only when the tap has no head for this client port.
    if (auto head = tap.head(request.remote_port)) {
        received.headers = headersOfHead(*head);
    } else {
        for (const auto& [name, value] : request.headers) {
            received.headers.emplace_back(name, value);
        }
    }
    return received;
}

}  // namespace velk::devserver
