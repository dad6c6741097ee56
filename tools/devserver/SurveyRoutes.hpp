#pragma once
#include <string>

#include <velk/base/Value.hpp>
#include "devserver/RouteTable.hpp"

namespace velk::devserver {

// The survey service: the questions for a product and the answers sent back.
class SurveyRoutes {
public:
    static void install(RouteTable& table);
    // The built-in questions, answered until a test sets its own.
    static base::Value defaultQuestions(const std::string& productId);

private:
    static void questions(Exchange& exchange);
    static void answers(Exchange& exchange);
};

}  // namespace velk::devserver
