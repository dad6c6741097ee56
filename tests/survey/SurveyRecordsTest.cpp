/*
 * Checks how survey records are read from JSON and written back to it.
 * SurveyResponseModel::fromBody turns a reply body into an optional model and fills a failure text
 * when any part does not fit. The records' decode and encode map each member to its own JSON key.
 * A table of bodies covers replies that must be accepted or refused as a whole. The other tests
 * check that every field lands in its member, that absent optionals write no key, that failures
 * name the bad value's place, and that over-deep or over-large bodies are refused with a message.
 */
#include <gtest/gtest.h>

#include <string>

#include <velk/survey/DecodingError.hpp>
#include <velk/survey/SurveyRequest.hpp>
#include <velk/survey/SurveyResponseModel.hpp>

namespace velk {
namespace {

using base::Value;

// A reply with one question made of `question` (a JSON object text).
std::string replyWith(const std::string& question) { return R"({"questionList": [)" + question + "]}"; }

// One row of the reply table: name becomes the instantiated test's suffix, so it must be unique
// and usable as an identifier; readable says whether fromBody must return a model.
struct ReadCase {
    const char* name;
    std::string body;
    bool readable;
};

class ReplyReading : public ::testing::TestWithParam<ReadCase> {};

// An unreadable body must give no model and a non-empty failure text. The failure is streamed into
// the first expectation so an unexpected outcome shows the reason.
TEST_P(ReplyReading, OneBadFieldDropsTheWholeReply) {
    std::string failure;
    const auto reply = SurveyResponseModel::fromBody(GetParam().body, &failure);
    EXPECT_EQ(reply.has_value(), GetParam().readable) << failure;
    if (!GetParam().readable) {
        EXPECT_FALSE(failure.empty());
    }
}

// The accepted rows show that unknown keys, empty lists and questions, null optionals and an
// inactive question are all tolerated, and that 4.0 counts as a whole answer. In the refused rows,
// one mistyped or malformed field refuses the whole reply. These include a text or fractional
// answer, 9223372036854775808 (one past the largest signed 64-bit value), a numeric id, and a
// settings object lacking characterLimit or with a null type.
INSTANTIATE_TEST_SUITE_P(
    Traps, ReplyReading,
    ::testing::Values(
        ReadCase{"EmptyList", R"({"questionList": []})", true},
        ReadCase{"EmptyQuestion", replyWith("{}"), true},
        ReadCase{"UnknownKeysIgnored", R"({"questionList": [{"colour": [1, {"x": null}]}], "paging": {"next": 2}})", true},
        ReadCase{"NullOptionalsAreAbsent", replyWith(R"({"_id": null, "question": null, "answer": null, "exeSettings": null})"), true},
        ReadCase{"InactiveQuestionReads", replyWith(R"({"active": false})"), true},
        ReadCase{"WholeDecimalAnswer", replyWith(R"({"answer": 4.0})"), true},
        ReadCase{"ListMissing", R"({"questions": []})", false},
        ReadCase{"ListNull", R"({"questionList": null})", false},
        ReadCase{"ListNotAList", R"({"questionList": {}})", false},
        ReadCase{"QuestionNotAnObject", R"({"questionList": ["q1"]})", false},
        ReadCase{"AnswerAsText", replyWith(R"({"answer": "7"})"), false},
        ReadCase{"AnswerWithFraction", replyWith(R"({"answer": 7.5})"), false},
        ReadCase{"AnswerBeyond64Bits", replyWith(R"({"answer": 9223372036854775808})"), false},
        ReadCase{"IdAsNumber", replyWith(R"({"id": 3})"), false},
        ReadCase{"UnderscoreIdAsNumber", replyWith(R"({"_id": 3})"), false},
        ReadCase{"ActiveAsText", replyWith(R"({"active": "yes"})"), false},
        ReadCase{"SettingsWithoutCharacterLimit", replyWith(R"({"exeSettings": {"type": "RATING", "maxRating": 10}})"), false},
        ReadCase{"SettingsWithNullType", replyWith(R"({"exeSettings": {"type": null, "maxRating": 10, "characterLimit": 0}})"), false},
        ReadCase{"SettingsRatingAsText", replyWith(R"({"exeSettings": {"type": "RATING", "maxRating": "10", "characterLimit": 0}})"), false},
        ReadCase{"TopLevelList", R"([{"questionList": []}])", false},
        ReadCase{"NotJSON", "<html>busy</html>", false},
        ReadCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The reply carries both "_id" and "id". "_id" must land in id and "id" in questionListID, so
// renaming either member has to keep the two keys apart.
TEST(SurveyRecords, TheTwoIdentifiersStayApartAndEveryFieldLands) {
    const auto reply = SurveyResponseModel::fromBody(replyWith(R"({
        "_id": "doc-1", "id": "q1", "active": true, "createdBy": "ana", "lastModifiedBy": "ben",
        "orgId": "org-1", "productId": "prod-9", "question": "How easy?", "answer": 6,
        "exeSettings": {"type": "RATING", "maxRating": 10, "characterLimit": 140}})"));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->questionList.size(), 1u);
    const QuestionList& q = reply->questionList[0];
    EXPECT_EQ(q.id, "doc-1");
    EXPECT_EQ(q.questionListID, "q1");
    EXPECT_EQ(q.active, true);
    EXPECT_EQ(q.createdBy, "ana");
    EXPECT_EQ(q.lastModifiedBy, "ben");
    EXPECT_EQ(q.orgID, "org-1");
    EXPECT_EQ(q.productID, "prod-9");
    EXPECT_EQ(q.question, "How easy?");
    EXPECT_EQ(q.answer, 6);
    ASSERT_TRUE(q.exeSettings);
    EXPECT_EQ(q.exeSettings->type, "RATING");
    EXPECT_EQ(q.exeSettings->maxRating, 10);
    EXPECT_EQ(q.exeSettings->characterLimit, 140);
    // Written back, the question keeps its own keys and leaves nothing out.
    EXPECT_EQ(SurveyResponseModel::decode(reply->encode()).encode(), reply->encode());
}

// The first question is empty and valid and the second has a text answer. The failure must give
// the full path with the list index 1, not just the field name.
TEST(SurveyRecords, AFailureNamesThePlaceOfTheBadValue) {
    std::string failure;
    EXPECT_FALSE(SurveyResponseModel::fromBody(R"({"questionList": [{}, {"answer": "7"}]})", &failure));
    EXPECT_NE(failure.find("questionList[1].answer"), std::string::npos) << failure;
}

// keyText maps a member to its JSON key and codingKey maps a key back. The lookup is
// case-sensitive: "productId" maps to productID, while the member's own spelling "productID" maps
// to nothing.
TEST(SurveyRecords, CodingKeysMapBothWays) {
    EXPECT_EQ(QuestionList::keyText(QuestionList::CodingKeys::id), "_id");
    EXPECT_EQ(QuestionList::keyText(QuestionList::CodingKeys::questionListID), "id");
    EXPECT_EQ(QuestionList::keyText(QuestionList::CodingKeys::orgID), "orgId");
    EXPECT_EQ(QuestionList::codingKey("productId"), QuestionList::CodingKeys::productID);
    EXPECT_EQ(QuestionList::codingKey("productID"), std::nullopt);
}

// A default QuestionList encodes to an empty object, and an answer of 0 is still written.
// Presence, not value, decides whether a key appears.
TEST(SurveyRecords, AbsentOptionalFieldsWriteNoKeyAtAll) {
    EXPECT_EQ(QuestionList{}.encode(), Value::object());
    QuestionList answered;
    answered.answer = 0;
    EXPECT_EQ(answered.encode(), (Value{{"answer", 0}}));

    // The request is built positionally and its last member, location, starts as nullopt. It is
    // left out of the encoding until set, and after it is set a decode and encode round trip keeps
    // it.
    SurveyRequest request{"a@b.c", "ios", {SurveyAnswer{"3", "p", "q1"}}, "prod-1", "org-1", "2.0", std::nullopt};
    const Value written = request.encode();
    EXPECT_FALSE(written.contains("location"));
    EXPECT_EQ(written, (Value{{"email", "a@b.c"}, {"device", "ios"},
                              {"answers", Value::array({{{"answer", "3"}, {"prodId", "p"}, {"questionId", "q1"}}})},
                              {"prodId", "prod-1"}, {"orgId", "org-1"}, {"version", "2.0"}}));
    request.location = "Lisbon";
    EXPECT_EQ(request.encode()["location"], "Lisbon");
    EXPECT_EQ(SurveyRequest::decode(request.encode()).encode(), request.encode());
}

// Request records are decoded as strictly as replies. A numeric answer where text is expected, or
// a request holding only an email, throws DecodingError instead of giving a partial record.
TEST(SurveyRecords, RequestRecordsAreReadAsStrictly) {
    const Value answer{{"answer", 3}, {"prodId", "p"}, {"questionId", "q1"}};  // the answer must be text
    EXPECT_THROW(SurveyAnswer::decode(answer), DecodingError);
    EXPECT_THROW(SurveyRequest::decode(Value{{"email", "a@b.c"}}), DecodingError);
}

// 100000 opening and closing brackets must be refused with a failure mentioning nesting. 40000
// questions of 49 bytes each, about 1.96 million bytes, must be refused with one mentioning bytes.
// The last check keeps brackets inside a string from being counted as depth.
TEST(SurveyRecords, RepliesNestedOrSizedBeyondReasonAreRefusedNotParsed) {
    const std::string deep = R"({"questionList": [], "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    std::string failure;
    EXPECT_FALSE(SurveyResponseModel::fromBody(deep, &failure));
    EXPECT_NE(failure.find("nested"), std::string::npos) << failure;

    std::string huge = R"({"questionList": [)";
    for (int i = 0; i < 40000; ++i) huge += R"({"question": "How likely are you to come back?"},)";
    huge += "{}]}";
    EXPECT_FALSE(SurveyResponseModel::fromBody(huge, &failure));
    EXPECT_NE(failure.find("bytes"), std::string::npos) << failure;

    // Brackets inside texts are not nesting.
    EXPECT_TRUE(SurveyResponseModel::fromBody(replyWith(R"({"question": ")" + std::string(200, '[') + R"("})")));
}

}  // namespace
}  // namespace velk
