#pragma once
#include <optional>
#include <string>

#include <velk/base/Data.hpp>
#include <velk/base/Error.hpp>
#include <velk/net/HTTPURLResponse.hpp>

namespace velk {

// The reading shared by the feedback-server exchanges: only a 2xx reply counts, and the console says why not.
class ServerReply {
public:
    // The body of a 2xx reply (empty bytes for an empty one); none, after a console line, otherwise.
    static std::optional<base::Data> successBody(const std::optional<base::Data>& data,
                                                 const std::optional<net::HTTPURLResponse>& response,
                                                 const std::optional<base::Error>& error);

    // The 2xx body decoded by `Model::decode`; none, after a console line, when either step fails.
    template <class Model>
    static std::optional<Model> decoded(const std::optional<base::Data>& data,
                                        const std::optional<net::HTTPURLResponse>& response,
                                        const std::optional<base::Error>& error) {
        const std::optional<base::Data> body = successBody(data, response, error);
        if (!body) {
            return std::nullopt;
        }
        std::optional<Model> model = Model::decode(*body);
        if (!model) {
            reportUndecodable();
        }
        return model;
    }

    // True for an address a reply may name for the agent to send to or to store in a record: http or https only.
    static bool isHTTPAddress(const std::string& text);

private:
    static void reportUndecodable();
};

}  // namespace velk
