/*
 * Holds the six texts and the last decoded questions reply. getQuestions sends a GET, decodes the
 * body, stores it as the datasource on the main run loop and then calls its completion.
 * saveAnswers builds the body from the datasource, sends a POST and reports a bool on the main run
 * loop. In both, every path, including an unparsable address, ends in `finish`, so the completion
 * runs after success or failure alike.
 */
#include <velk/survey/SurveyViewModel.hpp>

#include <utility>

#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/Text.hpp>
#include <velk/base/URL.hpp>
#include <velk/net/URLSession.hpp>

namespace velk {
namespace {

constexpr const char* kQuestionsRoute = "/survey/api/get/questions/";
constexpr const char* kAnswersRoute = "/survey/api/save/answers/";
// Sent as the device in every answers request.
constexpr const char* kDevice = "ios";

// Moves the work onto the main run loop, where the screen and datasource are touched.
void onMain(std::function<void()> work) { base::RunLoop::main().async(std::move(work)); }

}  // namespace

SurveyViewModel::SurveyViewModel(std::string apiKey, std::string productID, std::string email, std::string endPoint,
                                 std::string orgID, std::string version)
    : apiKey(std::move(apiKey)),
      productID(std::move(productID)),
      email(std::move(email)),
      endPoint(std::move(endPoint)),
      orgID(std::move(orgID)),
      version(std::move(version)) {}

// The product id is one path segment, whatever it holds; the end point is used as it stands.
std::string SurveyViewModel::address(const std::string& route) const {
    // Only the product id is encoded. Routes begin with '/', so an end point that ends in '/'
    // gives '//' in the address.
    return endPoint + route + base::percentEncode(productID);
}

net::URLRequest SurveyViewModel::questionsRequest() const {
    net::URLRequest request(address(kQuestionsRoute), kTimeout);
    request.httpMethod = "GET";
    request.addValue(apiKey, "X-API-Key");
    request.addValue("application/json", "Content-Type");
    return request;
}

net::URLRequest SurveyViewModel::answersRequest() const {
    net::URLRequest request(address(kAnswersRoute), kTimeout);
    request.httpMethod = "POST";
    request.addValue("application/json", "Content-Type");
    request.addValue(apiKey, "X-API-Key");
    return request;
}

void SurveyViewModel::getQuestions(Completion completion) {
    // `self` keeps the model alive until the reply has been handled.
    auto finish = [self = shared_from_this(), completion](std::optional<SurveyResponseModel> reply) {
        onMain([self, completion, reply = std::move(reply)]() mutable {
            // A failed reply keeps the previous datasource, but the completion still runs.
            if (reply) self->datasource = std::move(*reply);
            if (completion) completion();
        });
    };
    net::URLRequest request = questionsRequest();
    if (!base::URL::parse(request.url)) {
        base::console().error("Invalid URL");
        finish(std::nullopt);
        return;
    }
    auto task = net::URLSession::shared().dataTask(
        std::move(request), [finish](std::optional<base::Data> data, std::optional<net::HTTPURLResponse>,
                                     std::optional<base::Error> error) {
            // The status is not checked here; any body is decoded, and one that is not a questions
            // reply fails in fromBody.
            if (!data) {
                base::console().error("Survey questions request failed: " +
                                      (error ? error->description : std::string("no reply")));
                finish(std::nullopt);
                return;
            }
            std::string failure;
            std::optional<SurveyResponseModel> reply = SurveyResponseModel::fromBody(*data, &failure);
            if (!reply) base::console().error("Survey questions could not be read: " + failure);
            finish(std::move(reply));
        });
    task->resume();
}

void SurveyViewModel::saveAnswers(SaveCompletion completion) {
    auto finish = [self = shared_from_this(), completion](bool success) {
        onMain([self, completion, success] {
            if (completion) completion(success);
        });
    };
    net::URLRequest request = answersRequest();
    if (!base::URL::parse(request.url)) {
        base::console().error("Invalid URL");
        finish(false);
        return;
    }
    base::Error encodingError;
    std::optional<std::string> body = base::writeJSON(buildRequest().encode(), false, &encodingError);
    if (!body) {
        base::console().error("Survey answers cannot be written as JSON: " + encodingError.description);
        finish(false);
        return;
    }
    request.httpBody = std::move(*body);
    auto task = net::URLSession::shared().dataTask(
        std::move(request), [finish](std::optional<base::Data>, std::optional<net::HTTPURLResponse> response,
                                     std::optional<base::Error> error) {
            // A transport error or a missing response both count as failure.
            if (error || !response) {
                base::console().error("Request failed: " + (error ? error->description : std::string("no reply")));
                finish(false);
                return;
            }
            // Only a success status counts; the reply body is never read.
            if (!response->isSuccess()) {
                base::console().error("Survey answers were refused with status " +
                                      std::to_string(response->statusCode));
                finish(false);
                return;
            }
            finish(true);
        });
    task->resume();
}

SurveyRequest SurveyViewModel::buildRequest() const {
    SurveyRequest request;
    request.email = email;
    request.device = kDevice;
    request.prodId = productID;
    request.orgId = orgID;
    request.version = version;
    if (datasource) {
        for (const auto& question : datasource->questionList) {
            // An unanswered question is sent as "0", and missing ids are sent as empty text.
            request.answers.push_back(SurveyAnswer{std::to_string(question.answer.value_or(0)),
                                                   question.productID.value_or(std::string()),
                                                   question.questionListID.value_or(std::string())});
        }
    }
    return request;
}

}  // namespace velk
