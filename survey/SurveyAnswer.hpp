#pragma once
#include <string>

#include <velk/base/Value.hpp>

namespace velk {

// One answer of the answers request; the value travels as text.
struct SurveyAnswer {
    std::string answer;
    std::string prodId;
    std::string questionId;

    // Throws DecodingError; `path` places the object in its document.
    static SurveyAnswer decode(const base::Value& json, const std::string& path = {});
    base::Value encode() const;
};

}  // namespace velk
