#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Value.hpp>
#include <velk/survey/QuestionList.hpp>

namespace velk {

// The survey service's reply to the questions request.
struct SurveyResponseModel {
    std::vector<QuestionList> questionList;

    // Throws DecodingError; `path` places the object in its document.
    static SurveyResponseModel decode(const base::Value& json, const std::string& path = {});
    // The reply's bytes read strictly; a body that is not JSON, is too large or too deeply nested, or fails any
    // field gives none and, in `failure`, why.
    static std::optional<SurveyResponseModel> fromBody(std::string_view body, std::string* failure = nullptr);
    base::Value encode() const;
};

}  // namespace velk
