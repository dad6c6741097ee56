/*
 * Pins down RemoteLog::maskUserName, which returns a masked copy of a record whose userName is an
 * e-mail address and leaves any other record equal to its input. The same file covers the
 * eight-key log entry built from such a copy. It also covers the order in which the logger address
 * is chosen: build setting, then environment at construction, then setBaseURL.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <velk/agent/RemoteLog.hpp>

namespace velk {
namespace {

using base::Value;

TEST(MaskUserNameTest, MasksEMailAddresses) {
    const std::pair<const char*, const char*> cases[] = {
        {"johndoe@gmail.com", "jo*****@g****.c**"},
        {"a@yahoo.in", "a@y****.i*"},
        {"user@mail.example.co.uk", "us**@m***.e******"},  // labels after the second dropped
        {"user@localhost", "@l********."},                 // no dot: local part not shown
        {"ab@x.org", "ab@x.o**"},
        {"a@.com", "a@.c**"},                              // empty first label
        {"ab@mail..com", "ab@m***."},                      // empty second label
        {"@mail.com", "@m***.c**"},                        // empty local part
        {"jürgen@bücher.de", "jü****@b*****.d*"},          // characters, not bytes
    };
    for (const auto& [userName, masked] : cases) {
        const Value record{{"userName", userName}, {"comment", "hello"}};
        const Value copy = RemoteLog::maskUserName(record);
        EXPECT_EQ(copy["userName"], masked) << userName;
        EXPECT_EQ(copy["comment"], "hello");
        EXPECT_EQ(record["userName"], userName) << "the record itself is never changed";
    }
}

TEST(MaskUserNameTest, LeavesOtherUserNamesAlone) {
    // Covers no at sign, two at signs, an empty string, a number, a missing key and an empty
    // object; each comes back equal to the input.
    for (const Value& record : {Value{{"userName", "no-at-sign"}}, Value{{"userName", "a@b@c.com"}},
                                Value{{"userName", ""}}, Value{{"userName", 42}}, Value{{"comment", "x"}},
                                Value::object()}) {
        EXPECT_EQ(RemoteLog::maskUserName(record), record) << record.dump();
    }
}

TEST(RemoteLogEntryTest, CarriesTheEightKeys) {
    const RemoteLog::Identity identity{"org-1", "prod-1", "2.0"};
    const Value masked{{"userName", "jo*****@g****.c**"}};
    EXPECT_EQ(RemoteLog::makeEntry(true, identity, masked),
              (Value{{"errorMessage", "Submit feedback api initiated successfully"},
                     {"logType", "Success"},
                     {"orgId", "org-1"},
                     {"processCode", "SUBMIT_FEEDBACK_API_INITIATED_SUCCESSFULLY"},
                     {"productId", "prod-1"},
                     {"productVersion", "2.0"},
                     {"request", masked},
                     {"type", "IOS_FEEDBACK_AGENT"}}));
    // A failed submission changes the log type, process code and message text, checked below.
    const Value failed = RemoteLog::makeEntry(false, identity, masked);
    EXPECT_EQ(failed["logType"], "failed");
    EXPECT_EQ(failed["processCode"], "SUBMIT_FEEDBACK_API_FAILED");
    EXPECT_EQ(failed["errorMessage"], "Submit feedback api got failed");
}

TEST(RemoteLogAddressTest, BuildSettingEnvironmentAndSetterInThatOrder) {
    ::unsetenv("VELK_LOGGER_URL");
    const std::string built = VELK_TEST_LOGGER_URL;
    EXPECT_EQ(RemoteLog().address(), built.empty() ? "" : built + "/development/feedback-logger/api/logger");

    ::setenv("VELK_LOGGER_URL", "http://127.0.0.1:9", 1);
    // The environment is read when the RemoteLog is constructed, so unsetting it right afterwards
    // leaves this instance's address unchanged.
    RemoteLog log;
    ::unsetenv("VELK_LOGGER_URL");
    EXPECT_EQ(log.address(), "http://127.0.0.1:9/development/feedback-logger/api/logger");

    // The trailing slash of the base URL is not doubled when the fixed path is appended.
    log.setBaseURL("http://127.0.0.1:8080/");
    EXPECT_EQ(log.address(), "http://127.0.0.1:8080/development/feedback-logger/api/logger");
}

}  // namespace
}  // namespace velk
