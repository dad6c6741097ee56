#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <velk/base/Value.hpp>

namespace velk::base {
namespace {

const Value kRecord = Value::parse(R"({
    "text": "hello", "integer": 3, "decimal": 2.5, "integral": 2.0, "flag": true, "nothing": null,
    "texts": ["a", "b"], "mixed": ["a", 1], "dict": {"k": 1}, "huge": 18446744073709551615
})");

TEST(ValueReaders, GiveTheValueOnlyForTheirOwnType) {
    EXPECT_EQ(textOr(kRecord, "text", "fb"), "hello");
    EXPECT_EQ(textOr(kRecord, "integer", "fb"), "fb");
    EXPECT_EQ(textOr(kRecord, "nothing", "fb"), "fb");
    EXPECT_EQ(textOr(kRecord, "missing", "fb"), "fb");

    EXPECT_TRUE(flagOr(kRecord, "flag", false));
    EXPECT_FALSE(flagOr(kRecord, "integer", false));  // 3 is not a boolean
    EXPECT_TRUE(flagOr(kRecord, "text", true));

    EXPECT_EQ(numberOr(kRecord, "integer", -1), 3);
    EXPECT_EQ(numberOr(kRecord, "decimal", -1), 2.5);
    EXPECT_EQ(numberOr(kRecord, "flag", -1), -1);  // a boolean is not a number
    EXPECT_EQ(numberOr(kRecord, "text", -1), -1);

    EXPECT_EQ(dictOr(kRecord, "dict"), Value::parse(R"({"k": 1})"));
    EXPECT_EQ(dictOr(kRecord, "texts"), Value::object());
    EXPECT_EQ(listOr(kRecord, "texts"), Value::parse(R"(["a", "b"])"));
    EXPECT_EQ(listOr(kRecord, "dict"), Value::array());
}

TEST(ValueReaders, WholeNumberTakesIntegersAndIntegralDecimalsThatFit) {
    EXPECT_EQ(wholeNumber(kRecord, "integer"), 3);
    EXPECT_EQ(wholeNumber(kRecord, "integral"), 2);
    EXPECT_EQ(wholeNumber(kRecord, "decimal"), std::nullopt);
    EXPECT_EQ(wholeNumber(kRecord, "flag"), std::nullopt);
    EXPECT_EQ(wholeNumber(kRecord, "text"), std::nullopt);
    EXPECT_EQ(wholeNumber(kRecord, "huge"), std::nullopt);
    EXPECT_EQ(wholeNumber(Value{{"n", 1e300}}, "n"), std::nullopt);
    EXPECT_EQ(wholeNumber(Value{{"n", -7}}, "n"), -7);
}

TEST(ValueReaders, ListOfTextsFailsOnAnyOtherElement) {
    EXPECT_EQ(listOfTexts(kRecord, "texts"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(listOfTexts(kRecord, "mixed"), std::nullopt);
    EXPECT_EQ(listOfTexts(kRecord, "text"), std::nullopt);
    EXPECT_EQ(listOfTexts(kRecord, "missing"), std::nullopt);
    EXPECT_EQ(asListOfTexts(Value::array()), std::vector<std::string>{});
    EXPECT_EQ(asText(Value("x")), "x");
    EXPECT_EQ(asText(Value(1)), std::nullopt);
}

TEST(ValueReaders, ANonDictionaryGivesTheFallback) {
    for (const Value& notADict : {Value(), Value(1), Value("text"), Value::parse("[1, 2]")}) {
        EXPECT_EQ(textOr(notADict, "text", "fb"), "fb");
        EXPECT_EQ(numberOr(notADict, "0", 9), 9);
        EXPECT_EQ(listOfTexts(notADict, "0"), std::nullopt);
    }
}

TEST(ParseJSON, RejectsEmptyBodiesScalarsAndMalformedText) {
    struct Case {
        const char* text;
        int code;
    };
    for (const Case& c : {Case{"", 2}, Case{" \n ", 2}, Case{"true", 3}, Case{"12", 3}, Case{"\"text\"", 3},
                          Case{"null", 3}, Case{"{", 1}, Case{"{\"a\":}", 1}, Case{"[1] x", 1}}) {
        Error error;
        EXPECT_EQ(parseJSON(c.text, &error), std::nullopt) << c.text;
        EXPECT_EQ(error.code, c.code) << c.text;
        EXPECT_FALSE(error.description.empty()) << c.text;
        EXPECT_FALSE(error.domain.empty()) << c.text;
    }
}

TEST(ParseJSON, KeepsIntegersDecimalsBooleansAndNullApart) {
    auto parsed = parseJSON(R"([1, 1.0, true, null, {"a": "b"}])");
    ASSERT_TRUE(parsed);
    const Value& list = *parsed;
    EXPECT_TRUE(list[0].is_number_integer());
    EXPECT_TRUE(list[1].is_number_float());
    EXPECT_TRUE(list[2].is_boolean());
    EXPECT_TRUE(list[3].is_null());
    EXPECT_EQ(textOr(list[4], "a"), "b");
    EXPECT_TRUE(parseJSON("{}"));
}

TEST(WriteJSON, WritesCompactOrPrettyAndReadsBack) {
    const Value value = Value::parse(R"({"a": [1, 2.5, "ü"], "b": null})");
    EXPECT_EQ(writeJSON(value), R"({"a":[1,2.5,"ü"],"b":null})");
    auto pretty = writeJSON(value, true);
    ASSERT_TRUE(pretty);
    EXPECT_NE(pretty->find('\n'), std::string::npos);
    EXPECT_EQ(parseJSON(*pretty), value);
}

TEST(WriteJSON, ReportsWhatJSONCannotHoldInsteadOfAborting) {
    const Value cases[] = {
        Value{{"bad", std::string("\xff\xfe")}},
        Value{{"nested", {{"n", std::nan("")}}}},
        Value::array({1, std::numeric_limits<double>::infinity()}),
        Value{{std::string("key\xc3"), 1}},
    };
    for (const Value& value : cases) {
        Error error;
        EXPECT_EQ(writeJSON(value, false, &error), std::nullopt);
        EXPECT_FALSE(error.description.empty());
    }
}

TEST(DescribeJSON, WritesOneLineEvenOfWhatJSONCannotHold) {
    EXPECT_EQ(describeJSON(Value::parse(R"({"a": [1, "ü"], "b": {"c": null}})")), R"({"a":[1,"ü"],"b":{"c":null}})");
    EXPECT_EQ(describeJSON(Value{{"bad", std::string("x\xff")}}), "{\"bad\":\"x\xef\xbf\xbd\"}");
}

}  // namespace
}  // namespace velk::base
