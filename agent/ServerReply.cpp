/*
 * Turns the outcome of a feedback-server request into a reply body or a console error, and checks
 * addresses that a reply names. A response of any kind takes precedence over the error: the
 * error's description, or "no reply", is logged only when there is no response at all.
 */
#include <velk/agent/ServerReply.hpp>

#include <string>

#include <velk/base/Console.hpp>
#include <velk/base/URL.hpp>

namespace velk {

std::optional<base::Data> ServerReply::successBody(const std::optional<base::Data>& data,
                                                   const std::optional<net::HTTPURLResponse>& response,
                                                   const std::optional<base::Error>& error) {
    auto& console = base::console();
    if (response) {
        // The message is built inside a lambda, so the text is formed only when the console
        // actually prints it.
        console.print([&] { return "HTTP Response Code: " + std::to_string(response->statusCode); });
        if (!response->isSuccess()) {
            console.error("Server returned an error with status code: " + std::to_string(response->statusCode));
            return std::nullopt;
        }
        return data.value_or(base::Data());
    }
    console.error("Request failed with error: " + (error ? error->description : std::string("no reply")));
    return std::nullopt;
}

void ServerReply::reportUndecodable() { base::console().error("Failed to decode response"); }

bool ServerReply::isHTTPAddress(const std::string& text) {
    const std::optional<base::URL> address = base::URL::parse(text);
    return address && address->isHTTP();
}

}  // namespace velk
