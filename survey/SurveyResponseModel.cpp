/*
 * Decodes the questions reply, whose only field is the required questionList array, and writes it
 * back. fromBody turns both ways reading can fail into an empty result: the limited parser
 * rejecting the text, and a thrown DecodingError. The reason goes into `failure` when one is
 * given.
 */
#include <velk/survey/SurveyResponseModel.hpp>

#include <velk/base/JSONLimits.hpp>
#include <velk/survey/JSONFieldReader.hpp>

namespace velk {

SurveyResponseModel SurveyResponseModel::decode(const base::Value& json, const std::string& path) {
    const JSONFieldReader reader(json, path);
    return SurveyResponseModel{reader.required<std::vector<QuestionList>>("questionList")};
}

std::optional<SurveyResponseModel> SurveyResponseModel::fromBody(std::string_view body, std::string* failure) {
    base::Error error;
    const std::optional<base::Value> json = base::JSONLimits().parse(body, &error);
    if (!json) {
        if (failure) *failure = error.description;
        return std::nullopt;
    }
    // Only DecodingError is caught; any other exception passes to the caller.
    try {
        return decode(*json);
    } catch (const DecodingError& decoding) {
        if (failure) *failure = decoding.what();
        return std::nullopt;
    }
}

base::Value SurveyResponseModel::encode() const {
    base::Value list = base::Value::array();
    for (const auto& question : questionList) list.push_back(question.encode());
    return {{"questionList", std::move(list)}};
}

}  // namespace velk
