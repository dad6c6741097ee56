/*
 * Converts the answers request body to and from JSON. decode requires every field except location
 * and reads answers as a list of SurveyAnswer through the field reader. encode builds the answers
 * array from each answer's own encoding and adds location only when it is set.
 */
#include <velk/survey/SurveyRequest.hpp>

#include <velk/survey/JSONFieldReader.hpp>

namespace velk {

SurveyRequest SurveyRequest::decode(const base::Value& json, const std::string& path) {
    const JSONFieldReader reader(json, path);
    SurveyRequest request;
    request.email = reader.required<std::string>("email");
    request.device = reader.required<std::string>("device");
    request.answers = reader.required<std::vector<SurveyAnswer>>("answers");
    request.prodId = reader.required<std::string>("prodId");
    request.orgId = reader.required<std::string>("orgId");
    request.version = reader.required<std::string>("version");
    request.location = reader.optional<std::string>("location");
    return request;
}

base::Value SurveyRequest::encode() const {
    // Filled in list order, so the answers keep the order of the question list.
    base::Value list = base::Value::array();
    for (const auto& answer : answers) list.push_back(answer.encode());
    base::Value json{{"email", email},   {"device", device},   {"answers", std::move(list)},
                     {"prodId", prodId}, {"orgId", orgId},     {"version", version}};
    if (location) json["location"] = *location;
    return json;
}

}  // namespace velk
