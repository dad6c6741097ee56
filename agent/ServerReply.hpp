#pragma once
#include <optional>

#include "base/Data.hpp"
#include "base/Error.hpp"
#include "net/HTTPURLResponse.hpp"

namespace velk {

// The reading shared by the feedback-server exchanges: only a 2xx reply counts, and the console says why not.
class ServerReply {
public:
    // The body of a 2xx reply (empty bytes for an empty one); none, after a console line, otherwise.
    static std::optional<base::Data> successBody(const std::optional<base::Data>& data,
                                                 const std::optional<net::HTTPURLResponse>& response,
                                                 const std::optional<base::Error>& error);
};

}  // namespace velk
