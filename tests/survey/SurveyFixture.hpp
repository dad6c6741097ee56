#pragma once
#include <memory>
#include <string>

#include "agent/ServiceClientFixture.hpp"
#include <velk/survey/SurveyViewModel.hpp>

namespace velk::testing {

// The survey against the local server: a view model for its product, and the questions it answers.
class SurveyFixture : public ServiceClientFixture {
protected:
    void SetUp() override {
        ServiceClientFixture::SetUp();
        server.setSurveyQuestions(questions());
    }

    // Three questions as a survey service sends them: one came with an answer, one has no "productId" and
    // no "id", one carries another product's id.
    static base::Value questions() {
        return base::Value::array({
            {{"_id", "doc-1"}, {"id", "q1"}, {"productId", "prod-1"}, {"question", "How easy was it?"}, {"answer", 4}},
            {{"_id", "doc-2"}, {"question", "Would you come back?"}, {"active", false}},
            {{"_id", "doc-3"}, {"id", "q3"}, {"productId", "other"}, {"question", "Anything else?"},
             {"exeSettings", {{"type", "RATING"}, {"maxRating", 10}, {"characterLimit", 0}}}},
        });
    }

    std::shared_ptr<SurveyViewModel> model(const std::string& endPoint = {}, const std::string& product = "prod-1") {
        return std::make_shared<SurveyViewModel>(devserver::kSampleAPIKey, product, "ana@example.com",
                                                 endPoint.empty() ? server.baseURL() : endPoint, "org-1", "2.0");
    }
};

}  // namespace velk::testing
