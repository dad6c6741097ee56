#pragma once
#include <optional>
#include <string>
#include <vector>

#include <velk/base/Value.hpp>
#include <velk/survey/SurveyAnswer.hpp>

namespace velk {

// The body of the answers request.
struct SurveyRequest {
    std::string email;
    std::string device;
    std::vector<SurveyAnswer> answers;
    std::string prodId;
    std::string orgId;
    std::string version;
    // Never set by the agent; an absent location writes no key at all.
    std::optional<std::string> location;

    // Throws DecodingError; `path` places the object in its document.
    static SurveyRequest decode(const base::Value& json, const std::string& path = {});
    base::Value encode() const;
};

}  // namespace velk
