#include <velk/base/JSONLimits.hpp>

#include <gtest/gtest.h>

#include <string>

namespace velk::base {
namespace {

TEST(JSONLimits, NestingCountsBracketsOutsideTextsOnly) {
    const struct {
        const char* text;
        int depth;
    } cases[] = {
        {R"({})", 1},
        {R"({"a": [1, {"b": []}]})", 4},
        {R"({"a": "[[[{{{"})", 1},
        {R"({"a": "quote \" then [[", "b": [[]]})", 3},  // an escaped quote does not end the text
        {R"({"a": "backslash \\", "b": [[]]})", 3},     // nor does an escaped backslash hide the real end
    };
    for (const auto& c : cases) EXPECT_EQ(JSONLimits::nestingDepth(c.text), c.depth) << c.text;
}

TEST(JSONLimits, BodiesBeyondTheLimitsAreRefusedWithTheReason) {
    const JSONLimits limits{64, 3};
    Error error;
    EXPECT_TRUE(limits.parse(R"({"a": [[1]]})", &error));
    EXPECT_FALSE(limits.parse(R"({"a": [[[1]]]})", &error));
    EXPECT_NE(error.description.find("nested more than 3"), std::string::npos) << error.description;
    EXPECT_FALSE(limits.parse(R"({"a": ")" + std::string(60, 'x') + R"("})", &error));
    EXPECT_NE(error.description.find("more than the 64 accepted"), std::string::npos) << error.description;
    EXPECT_FALSE(limits.parse("[1,", &error));  // and the platform reader's own errors still come through
    EXPECT_FALSE(error.description.empty());
}

}  // namespace
}  // namespace velk::base
