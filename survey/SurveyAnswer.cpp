/*
 * Reads and writes one answer as a JSON object with three required text keys. The field reader
 * reports any failure against `path`.
 */
#include <velk/survey/SurveyAnswer.hpp>

#include <velk/survey/JSONFieldReader.hpp>

namespace velk {

SurveyAnswer SurveyAnswer::decode(const base::Value& json, const std::string& path) {
    const JSONFieldReader reader(json, path);
    return SurveyAnswer{reader.required<std::string>("answer"), reader.required<std::string>("prodId"),
                        reader.required<std::string>("questionId")};
}

base::Value SurveyAnswer::encode() const {
    return {{"answer", answer}, {"prodId", prodId}, {"questionId", questionId}};
}

}  // namespace velk
