/*
 * Registers the survey service's question and answer routes. Questions come from the shared state
 * when a test has set them, and otherwise from a built-in list of three rating questions for the
 * product named in the path. Answers are saved by the store before they are noted in the shared
 * state.
 */
#include "devserver/SurveyRoutes.hpp"

#include <httplib.h>

namespace velk::devserver {

void SurveyRoutes::install(RouteTable& table) {
    table.get(R"(/survey/api/get/questions/(.*))", Route::surveyQuestions, questions);
    table.post(R"(/survey/api/save/answers/(.*))", Route::surveyAnswers, answers);
}

void SurveyRoutes::questions(Exchange& exchange) {
    if (!exchange.checkKey()) {
        return;
    }
    auto& state = exchange.context.state;
    std::lock_guard lock(state.mutex);
    // matches[1] is the path tail, so "/survey/api/get/questions/abc" builds the built-in list for
    // product "abc".
    auto list = state.questions.is_null() ? defaultQuestions(exchange.request.matches[1].str()) : state.questions;
    exchange.answer(200, {{"questionList", list}});
}

void SurveyRoutes::answers(Exchange& exchange) {
    auto body = exchange.keyedObjectBody();
    if (!body) {
        return;
    }
    std::string failure;
    // On failure, the store's text becomes the body of the 500 answer.
    auto stored = exchange.context.store.saveSurveyAnswers(*body, &failure);
    if (!stored) {
        exchange.answerMessage(500, failure);
        return;
    }
    // The answers are noted in the shared state only after the store returned a saved record.
    exchange.context.state.noteStored(exchange.context.state.answers, *stored);
    exchange.answerMessage(200, "Answers saved");
}

base::Value SurveyRoutes::defaultQuestions(const std::string& productId) {
    base::Value list = base::Value::array();
    const char* texts[] = {"How likely are you to recommend the app to a friend?",
                           "How easy was it to send your feedback?",
                           "How satisfied are you with the app overall?"};
    int number = 0;
    for (const char* text : texts) {
        // This gives the ids q1, q2 and q3, whose _id values are doc-q1, doc-q2 and doc-q3.
        std::string id = std::string("q").append(std::to_string(++number));
        list.push_back({{"_id", std::string("doc-").append(id)},
                        {"id", id},
                        {"active", true},
                        {"createdBy", "velk-devserver"},
                        {"lastModifiedBy", "velk-devserver"},
                        {"exeSettings", {{"type", "RATING"}, {"maxRating", 10}, {"characterLimit", 0}}},
                        {"orgId", "velk-demo-org"},
                        {"productId", productId},
                        {"question", text}});
    }
    return list;
}

}  // namespace velk::devserver
