/*
 * Tests the Value JSON type and its helpers. Typed readers give a fallback unless the key holds
 * exactly their type. parseJSON gives coded errors for empty, scalar, malformed, out-of-range,
 * invalid UTF-8 and too-deep text. writeJSON reports values JSON cannot hold instead of aborting,
 * and describeJSON prints one line of anything without recursing. kRecord is shared by the reader
 * tests and holds one key of each kind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <velk/base/Value.hpp>

namespace velk::base {
namespace {

// "huge" is the largest unsigned 64-bit integer, too big for a signed one, and wholeNumber must
// refuse it.
const Value kRecord = Value::parse(R"({
    "text": "hello", "integer": 3, "decimal": 2.5, "integral": 2.0, "flag": true, "nothing": null,
    "texts": ["a", "b"], "mixed": ["a", 1], "dict": {"k": 1}, "huge": 18446744073709551615
})");

// The readers never convert: 3 is no boolean and a boolean is no number. Null and a missing key
// both give the fallback, and dictOr and listOr fall back to an empty object or array.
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

// wholeNumber takes an integer or a decimal with no fraction, so 2.0 gives 2. It refuses
// fractions, booleans and text, and any value outside the integer range, such as 1e300 or the
// unsigned maximum.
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

// listOfTexts is all or nothing: one non-text element, a non-list or a missing key gives no list,
// while an empty array gives an empty one.
TEST(ValueReaders, ListOfTextsFailsOnAnyOtherElement) {
    EXPECT_EQ(listOfTexts(kRecord, "texts"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(listOfTexts(kRecord, "mixed"), std::nullopt);
    EXPECT_EQ(listOfTexts(kRecord, "text"), std::nullopt);
    EXPECT_EQ(listOfTexts(kRecord, "missing"), std::nullopt);
    EXPECT_EQ(asListOfTexts(Value::array()), std::vector<std::string>{});
    EXPECT_EQ(asText(Value("x")), "x");
    EXPECT_EQ(asText(Value(1)), std::nullopt);
}

// Readers treat null, numbers, text and arrays alike as holding no keys, and "0" is not taken as
// an array index.
TEST(ValueReaders, ANonDictionaryGivesTheFallback) {
    for (const Value& notADict : {Value(), Value(1), Value("text"), Value::parse("[1, 2]")}) {
        EXPECT_EQ(textOr(notADict, "text", "fb"), "fb");
        EXPECT_EQ(numberOr(notADict, "0", 9), 9);
        EXPECT_EQ(listOfTexts(notADict, "0"), std::nullopt);
    }
}

// For example, nested(3, "x") gives "[[[x]]]".
std::string nested(std::size_t depth, std::string_view inner = "") {
    return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// The codes seen here are 2 for an empty or blank body, 3 for a lone scalar at the top level, 1
// for malformed or out-of-range text or invalid UTF-8, and 6 for nesting past kMaxJSONDepth. Every
// error also carries a domain and a description.
TEST(ParseJSON, RejectsEmptyBodiesScalarsAndMalformedOutOfRangeOrTooDeepText) {
    struct Case {
        std::string text;
        int code;
    };
    const Case cases[] = {
        {"", 2}, {" \n ", 2}, {"true", 3}, {"12", 3}, {"\"text\"", 3}, {"null", 3}, {"{", 1}, {"{\"a\":}", 1},
        {"[1] x", 1},
        // Beyond a double's range, in either direction of the sign.
        {"[1e400]", 1}, {R"({"a": -1e999})", 1},
        // Invalid UTF-8 in a text and in a key.
        {"[\"a\xff\"]", 1}, {"{\"\xc3\":1}", 1},
        // One level too deep, in arrays and in objects; and deep nesting that is malformed as well.
        {nested(kMaxJSONDepth + 1), 6}, {std::string(kMaxJSONDepth + 1, '{'), 6},
        {R"({"a":)" + nested(100000), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        Error error;
        EXPECT_EQ(parseJSON(c.text, &error), std::nullopt);
        EXPECT_EQ(error.code, c.code);
        EXPECT_FALSE(error.description.empty());
        EXPECT_FALSE(error.domain.empty());
    }
}

TEST(ParseJSON, ReadsNestingUpToTheLimitAndBracketsInsideTexts) {
    // Exactly kMaxJSONDepth levels still parse. Brackets inside a string, which here also holds an
    // escaped quote, do not count toward the depth.
    EXPECT_TRUE(parseJSON(nested(kMaxJSONDepth)));
    EXPECT_TRUE(parseJSON(nested(1, "\"" + std::string(2000, '[') + "\\\"{\"")));
    // Underflow is no error, so 1e-400 reads as 0.0, while an overflow such as 1e400 is refused
    // above.
    EXPECT_EQ(parseJSON("[1e308, 1e-400]"), Value::array({1e308, 0.0}));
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

// Compact output has no spaces, while pretty output spans lines and parses back to an equal value.
TEST(WriteJSON, WritesCompactOrPrettyAndReadsBack) {
    const Value value = Value::parse(R"({"a": [1, 2.5, "ü"], "b": null})");
    EXPECT_EQ(writeJSON(value), R"({"a":[1,2.5,"ü"],"b":null})");
    auto pretty = writeJSON(value, true);
    ASSERT_TRUE(pretty);
    EXPECT_NE(pretty->find('\n'), std::string::npos);
    EXPECT_EQ(parseJSON(*pretty), value);
}

// Each case holds invalid UTF-8 in a value or a key, or a NaN or an infinity, none of which JSON
// can represent.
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

// Invalid bytes come out as the replacement character, and keys are written in sorted order:
// "k\"ey", "l", "o".
TEST(DescribeJSON, WritesOneLineEvenOfWhatJSONCannotHold) {
    EXPECT_EQ(describeJSON(Value::parse(R"({"a": [1, "ü"], "b": {"c": null}})")), R"({"a":[1,"ü"],"b":{"c":null}})");
    EXPECT_EQ(describeJSON(Value{{"bad", std::string("x\xff")}}), "{\"bad\":\"x\xef\xbf\xbd\"}");
    EXPECT_EQ(describeJSON(Value::parse(R"({"k\"ey": [], "o": {}, "l": [[1, 2], "x"]})")),
              R"({"k\"ey":[],"l":[[1,2],"x"],"o":{}})");
}

// Builds an array nested 200000 levels through alternating objects and arrays, deeper than a
// recursive walk could survive. Each added level adds exactly the length of {"k":[]}, and the
// outermost brackets give the 2.
TEST(DescribeJSON, PrintsAValueOfAnyDepthWithoutRecursing) {
    constexpr std::size_t kDepth = 200000;
    Value deep = Value::array();
    Value* innermost = &deep;
    for (std::size_t i = 1; i < kDepth; ++i) {
        innermost->push_back(Value::object());
        innermost = &(*innermost)[0];
        (*innermost)["k"] = Value::array();
        innermost = &(*innermost)["k"];
    }
    const std::string text = describeJSON(deep);
    EXPECT_EQ(text.size(), 2 + (kDepth - 1) * std::string(R"({"k":[]})").size());
    EXPECT_EQ(text.substr(0, 12), R"([{"k":[{"k":)");
}

}  // namespace
}  // namespace velk::base
