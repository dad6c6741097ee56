#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <velk/net/URLRequest.hpp>
#include <velk/survey/SurveyRequest.hpp>
#include <velk/survey/SurveyResponseModel.hpp>

namespace velk {

// The survey screen's state: the six texts of the entry and the decoded questions, and the two exchanges with
// the survey service at the host's end point. Made with std::make_shared: a request under way keeps it alive.
// Called on the main thread; completions run on the main queue.
class SurveyViewModel : public std::enable_shared_from_this<SurveyViewModel> {
public:
    using Completion = std::function<void()>;
    using SaveCompletion = std::function<void(bool success)>;

    // Seconds without progress before either request fails.
    static constexpr double kTimeout = 60;

    SurveyViewModel(std::string apiKey, std::string productID, std::string email, std::string endPoint,
                    std::string orgID, std::string version);
    virtual ~SurveyViewModel() = default;

    std::string apiKey;
    std::string productID;
    std::string email;
    std::string endPoint;
    std::string orgID;
    std::string version;
    // The last decoded questions reply; the screen writes each row's chosen value into its question's answer.
    std::optional<SurveyResponseModel> datasource;

    // GET "<end point>/survey/api/get/questions/<product id>". A decoded reply replaces `datasource`; the
    // completion runs in every case (a failure leaves `datasource` as it was, after a console line).
    virtual void getQuestions(Completion completion);
    // POST the answers to "<end point>/survey/api/save/answers/<product id>". Success only for a reply with a
    // 2xx status; anything else, an address that does not parse included, completes with false.
    virtual void saveAnswers(SaveCompletion completion);
    // The answers request's record from the fields and the current `datasource`.
    SurveyRequest buildRequest() const;

    // The two requests as they are sent (the body of the answers request aside).
    net::URLRequest questionsRequest() const;
    net::URLRequest answersRequest() const;

private:
    std::string address(const std::string& route) const;
};

}  // namespace velk
