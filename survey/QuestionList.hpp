#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <velk/base/Value.hpp>
#include <velk/survey/ExeSettings.hpp>

namespace velk {

// One survey question. Every field is optional. Its JSON keys are not the field names: "_id" is `id`, while
// "id" is `questionListID`, the identifier an answer sends back.
struct QuestionList {
    enum class CodingKeys { id, active, createdBy, exeSettings, lastModifiedBy, orgID, productID, question,
                            questionListID, answer };
    // The JSON key of a field, and the field of a JSON key (none for a key no field has).
    static std::string_view keyText(CodingKeys key);
    static std::optional<CodingKeys> codingKey(std::string_view text);

    std::optional<std::string> id;
    std::optional<bool> active;
    std::optional<std::string> createdBy;
    std::optional<ExeSettings> exeSettings;
    std::optional<std::string> lastModifiedBy;
    std::optional<std::string> orgID;
    std::optional<std::string> productID;
    std::optional<std::string> question;
    std::optional<std::string> questionListID;
    // The only field changed after reading: the value chosen on the question's row.
    std::optional<std::int64_t> answer;

    // Throws DecodingError; `path` places the object in its document.
    static QuestionList decode(const base::Value& json, const std::string& path = {});
    // Absent fields are left out.
    base::Value encode() const;
};

}  // namespace velk
