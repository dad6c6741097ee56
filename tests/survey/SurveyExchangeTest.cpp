/*
 * Tests the survey view model's two exchanges with the local server: fetching a product's
 * questions and posting the answers. Each test builds a model through the fixture and runs one
 * request through fetch or save. It then checks what the server recorded, what the model stored
 * and what the console printed. The parameterised suites inject server faults or an unparsable end
 * point and still expect one completion and a given console line.
 */
#include <optional>
#include <string>

#include "SurveyFixture.hpp"
#include <velk/survey/SurveyRequest.hpp>

namespace velk {
namespace {

using base::Value;
using devserver::Fault;
using devserver::Route;

class SurveyExchangeTest : public testing::SurveyFixture {
protected:
    // Asks for the questions and waits for the completion, which must come once, on the main thread. The
    // completions record into shared state: one that comes after a wait gave up finds no dead local to write to.
    void fetch(SurveyViewModel& who) {
        testing::Calls<> calls;
        who.getQuestions(calls.callback());
        expectOneCall(calls);
        // count() comes first so that a missing completion fails once here and no absent last call
        // is read.
        EXPECT_TRUE(calls.count() && calls.lastOnMainThread());
    }
    std::optional<bool> save(SurveyViewModel& who) {
        testing::Calls<bool> calls;
        who.saveAnswers(calls.callback());
        expectOneCall(calls);
        // With no completion there is no result; nullopt makes the caller's comparison with true
        // or false fail.
        if (!calls.count()) return std::nullopt;
        EXPECT_TRUE(calls.lastOnMainThread());
        return std::get<0>(calls.last());
    }
};

TEST_F(SurveyExchangeTest, TheQuestionsRequestIsAKeyedGetForTheProduct) {
    auto survey = model();
    fetch(*survey);
    const auto sent = server.requests(Route::surveyQuestions);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].path, "/survey/api/get/questions/prod-1");
    EXPECT_EQ(sent[0].header("X-API-Key"), devserver::kSampleAPIKey);
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_EQ(sent[0].status, 200);
    ASSERT_TRUE(survey->datasource);
    ASSERT_EQ(survey->datasource->questionList.size(), 3u);
    // The fixture's first question arrives with answer 4, so a stored answer survives parsing.
    EXPECT_EQ(survey->datasource->questionList[0].answer, 4);
    EXPECT_EQ(survey->datasource->questionList[1].active, false);
}

TEST_F(SurveyExchangeTest, BothRequestsGiveUpAfterAMinuteAndKeepTheHeaderOrder) {
    auto survey = model();
    const net::URLRequest questions = survey->questionsRequest();
    const net::URLRequest answers = survey->answersRequest();
    EXPECT_EQ(questions.timeoutInterval, 60);
    EXPECT_EQ(answers.timeoutInterval, 60);
    // Both requests carry exactly two headers, in different orders: the key first for questions,
    // the content type first for answers.
    ASSERT_EQ(questions.headers.size(), 2u);
    EXPECT_EQ(questions.headers[0].first, "X-API-Key");
    ASSERT_EQ(answers.headers.size(), 2u);
    EXPECT_EQ(answers.headers[0].first, "Content-Type");
}

TEST_F(SurveyExchangeTest, TheProductIdIsOnePathSegmentAndTheEndPointIsUsedAsItStands) {
    // The product id is percent-encoded as one segment, with the slash, question mark, hash and
    // space all escaped. The end point's trailing slash is kept as given, which yields a double
    // slash.
    const auto questions = model("https://example.test/", "a/b?c#d e")->questionsRequest();
    EXPECT_EQ(questions.url, "https://example.test//survey/api/get/questions/a%2Fb%3Fc%23d%20e");
    const auto answers = model("https://example.test", "prod 1")->answersRequest();
    EXPECT_EQ(answers.url, "https://example.test/survey/api/save/answers/prod%201");

    auto survey = model({}, "a/b");
    fetch(*survey);
    const auto sent = server.requests(Route::surveyQuestions);
    ASSERT_EQ(sent.size(), 1u);
    // The recorded path may show the slash encoded or decoded, so both forms pass; the fetch must
    // still produce questions.
    EXPECT_TRUE(sent[0].path == "/survey/api/get/questions/a%2Fb" || sent[0].path == "/survey/api/get/questions/a/b")
        << sent[0].path;
    EXPECT_TRUE(survey->datasource);
}

TEST_F(SurveyExchangeTest, ARefusedStatusWhoseBodyStillReadsCountsAsAReply) {
    // A 503 whose body parses as a question list counts as a reply, so the model holds an empty
    // list.
    server.setFault(Route::surveyQuestions, Fault::withBody(503, R"({"questionList": []})"));
    auto survey = model();
    fetch(*survey);
    ASSERT_TRUE(survey->datasource);
    EXPECT_TRUE(survey->datasource->questionList.empty());
}

// One case: the test-name suffix, an optional server fault, an end point override and a fragment
// the console must show.
struct QuestionsFailure {
    const char* name;
    std::optional<Fault> fault;
    std::string endPoint;  // empty: the local server
    const char* consoleLine;
};

class QuestionsFailureTest : public SurveyExchangeTest, public ::testing::WithParamInterface<QuestionsFailure> {};

TEST_P(QuestionsFailureTest, StillCompletesWithAConsoleLineAndKeepsWhatItHad) {
    if (GetParam().fault) server.setFault(Route::surveyQuestions, *GetParam().fault);
    auto survey = model(GetParam().endPoint);
    // A one-question datasource is planted first, so the test can see that a failed fetch leaves
    // it as it was.
    SurveyResponseModel earlier;
    earlier.questionList.push_back(QuestionList{});
    survey->datasource = earlier;
    fetch(*survey);
    ASSERT_TRUE(survey->datasource);
    EXPECT_EQ(survey->datasource->questionList.size(), 1u);
    EXPECT_TRUE(consoleShows(GetParam().consoleLine));
}

// The cases are a dropped connection, a non-JSON body, a body with no questionList, a string
// answer, JSON nested 5000 deep and an end point that is not a URL. The lambda turns each name
// into its test suffix.
INSTANTIATE_TEST_SUITE_P(
    Failures, QuestionsFailureTest,
    ::testing::Values(
        QuestionsFailure{"Dropped", Fault::dropped(), {}, "Survey questions request failed"},
        QuestionsFailure{"NotJSON", Fault::notJSON(), {}, "Survey questions could not be read"},
        QuestionsFailure{"NoList", Fault::withBody(200, R"({"questions": []})"), {}, "questionList"},
        QuestionsFailure{"MistypedAnswer", Fault::withBody(200, R"({"questionList": [{"answer": "5"}]})"), {},
                         "questionList[0].answer"},
        QuestionsFailure{"NestedBeyondReason",
                         Fault::withBody(200, R"({"questionList": [], "x": )" + std::string(5000, '[') +
                                                  std::string(5000, ']') + "}"),
                         {}, "nested more than"},
        QuestionsFailure{"AddressDoesNotParse", std::nullopt, "not an address", "Invalid URL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurveyExchangeTest, TheAnswersGoBackAsTextsWithEachQuestionsOwnIds) {
    auto survey = model();
    fetch(*survey);
    // Question 2 belongs to another product; its answer is changed so the test shows that edits
    // are sent.
    survey->datasource->questionList[2].answer = 9;
    EXPECT_EQ(save(*survey), true);

    const auto sent = server.requests(Route::surveyAnswers);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].path, "/survey/api/save/answers/prod-1");
    EXPECT_EQ(sent[0].header("X-API-Key"), devserver::kSampleAPIKey);
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    const Value body = Value::parse(sent[0].body);
    // Every answer goes as a string with its own question's ids. Question 1 has no id or
    // productId, so it sends empty strings and answer "0".
    EXPECT_EQ(body, (Value{{"email", "ana@example.com"},
                           {"device", "ios"},
                           {"prodId", "prod-1"},
                           {"orgId", "org-1"},
                           {"version", "2.0"},
                           {"answers", Value::array({
                                           {{"answer", "4"}, {"prodId", "prod-1"}, {"questionId", "q1"}},
                                           {{"answer", "0"}, {"prodId", ""}, {"questionId", ""}},
                                           {{"answer", "9"}, {"prodId", "other"}, {"questionId", "q3"}},
                                       })}}));
    EXPECT_EQ(server.surveyAnswers().size(), 1u);
}

TEST_F(SurveyExchangeTest, AnswersBeforeAnyQuestionsAreAnEmptyList) {
    auto survey = model();
    EXPECT_EQ(save(*survey), true);
    const auto sent = server.requests(Route::surveyAnswers);
    ASSERT_EQ(sent.size(), 1u);
    // With no questions fetched yet, the save still posts, with an empty answers array.
    EXPECT_EQ(Value::parse(sent[0].body)["answers"], Value::array());
}

struct AnswersFailure {
    const char* name;
    std::optional<Fault> fault;
    std::string endPoint;
    const char* consoleLine;
};

class AnswersFailureTest : public SurveyExchangeTest, public ::testing::WithParamInterface<AnswersFailure> {};

TEST_P(AnswersFailureTest, CompletesAsAFailure) {
    if (GetParam().fault) server.setFault(Route::surveyAnswers, *GetParam().fault);
    auto survey = model(GetParam().endPoint);
    EXPECT_EQ(save(*survey), false);
    EXPECT_TRUE(consoleShows(GetParam().consoleLine));
}

// A 500, and a 404 even with a JSON body, both count as refusals, unlike the questions fetch,
// where a readable body counts as a reply.
INSTANTIATE_TEST_SUITE_P(
    Failures, AnswersFailureTest,
    ::testing::Values(AnswersFailure{"ServerError", Fault::withStatus(500), {}, "refused with status 500"},
                      AnswersFailure{"NotFound", Fault::withBody(404, "{}"), {}, "refused with status 404"},
                      AnswersFailure{"Dropped", Fault::dropped(), {}, "Request failed: "},
                      AnswersFailure{"AddressDoesNotParse", std::nullopt, "not an address", "Invalid URL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurveyExchangeTest, AnAnswerThatCannotBeWrittenIsAFailureNotASilentStop) {
    auto survey = model();
    // Bytes that are not valid UTF-8, so the body cannot be encoded; save must complete false and
    // send nothing.
    survey->email = "\xff\xfe";
    EXPECT_EQ(save(*survey), false);
    EXPECT_TRUE(consoleShows("cannot be written as JSON"));
    EXPECT_TRUE(server.requests(Route::surveyAnswers).empty());
}

}  // namespace
}  // namespace velk
