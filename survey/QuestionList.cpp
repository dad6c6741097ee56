/*
 * Maps each question field to its JSON key through one table that both lookup directions use, and
 * decodes and encodes the record through it. Decoding reads every key as optional, so a missing or
 * null key leaves the field empty. A value of another type, including a malformed exeSettings
 * object, throws DecodingError with its place. Encoding writes only the fields that are set.
 */
#include <velk/survey/QuestionList.hpp>

#include <array>
#include <utility>

#include <velk/survey/JSONFieldReader.hpp>

namespace velk {
namespace {

using Key = QuestionList::CodingKeys;

// Both lookups scan these ten pairs in order; each key and each text appears once, so the two
// directions agree. A field without a pair here gets an empty key text.
constexpr std::array<std::pair<Key, std::string_view>, 10> kKeys{{
    {Key::id, "_id"},
    {Key::active, "active"},
    {Key::createdBy, "createdBy"},
    {Key::exeSettings, "exeSettings"},
    {Key::lastModifiedBy, "lastModifiedBy"},
    {Key::orgID, "orgId"},
    {Key::productID, "productId"},
    {Key::question, "question"},
    {Key::questionListID, "id"},
    {Key::answer, "answer"},
}};

// Writes the field under its key only when set; an empty field leaves the key out rather than
// writing null.
template <class T>
void put(base::Value& json, Key key, const std::optional<T>& field) {
    if (field) json[std::string(QuestionList::keyText(key))] = *field;
}

}  // namespace

std::string_view QuestionList::keyText(CodingKeys key) {
    for (const auto& [each, text] : kKeys) {
        if (each == key) return text;
    }
    // Reached only by a value that is not in the table.
    return {};
}

std::optional<QuestionList::CodingKeys> QuestionList::codingKey(std::string_view text) {
    for (const auto& [key, each] : kKeys) {
        // Matching is exact, so "ID" or "Id" maps to no field.
        if (each == text) return key;
    }
    return std::nullopt;
}

QuestionList QuestionList::decode(const base::Value& json, const std::string& path) {
    const JSONFieldReader reader(json, path);
    QuestionList question;
    question.id = reader.optional<std::string>(keyText(Key::id));
    question.active = reader.optional<bool>(keyText(Key::active));
    question.createdBy = reader.optional<std::string>(keyText(Key::createdBy));
    question.exeSettings = reader.optional<ExeSettings>(keyText(Key::exeSettings));
    question.lastModifiedBy = reader.optional<std::string>(keyText(Key::lastModifiedBy));
    question.orgID = reader.optional<std::string>(keyText(Key::orgID));
    question.productID = reader.optional<std::string>(keyText(Key::productID));
    question.question = reader.optional<std::string>(keyText(Key::question));
    question.questionListID = reader.optional<std::string>(keyText(Key::questionListID));
    // The answer must be a whole number; 2.0 is accepted as 2.
    question.answer = reader.optional<std::int64_t>(keyText(Key::answer));
    return question;
}

base::Value QuestionList::encode() const {
    base::Value json = base::Value::object();
    put(json, Key::id, id);
    put(json, Key::active, active);
    put(json, Key::createdBy, createdBy);
    // exeSettings is a record, not a plain value, so it is written through its own encode().
    if (exeSettings) json[std::string(keyText(Key::exeSettings))] = exeSettings->encode();
    put(json, Key::lastModifiedBy, lastModifiedBy);
    put(json, Key::orgID, orgID);
    put(json, Key::productID, productID);
    put(json, Key::question, question);
    put(json, Key::questionListID, questionListID);
    put(json, Key::answer, answer);
    return json;
}

}  // namespace velk
