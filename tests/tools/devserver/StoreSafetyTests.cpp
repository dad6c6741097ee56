/*
 * Checks that the dev server's on-disk store fails without harm. A write cut short by a file size
 * limit is answered 500 and leaves nothing half written. Folders swapped for links after start are
 * not written through, and links or files in place of the store's entries make start fail. Listed
 * records and answers are read back from disk. send posts with the sample key through a URL
 * session and waits for the status and body, while FileSizeLimit lowers RLIMIT_FSIZE for its
 * lifetime so that writes fail as on a full disk.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "devserver/DevServer.hpp"
#include <velk/net/URLSession.hpp>
#include "platform/net/SessionWaiter.hpp"
#include "support/ReadFile.hpp"
#include "support/TempDir.hpp"

namespace velk::devserver {
namespace {

namespace fs = std::filesystem;
using net::URLRequest;
using testing::SessionWaiter;
using testing::readFile;


// fs::is_empty throws for a path that does not exist, so a folder the server never made errors the
// test rather than passing as empty.
bool isEmptyFolder(const fs::path& folder) { return fs::is_empty(folder); }

// Sends with the sample key; the status (0 on a transport failure) and body.
std::pair<int, std::string> send(DevServer& server, const std::string& method, const std::string& path,
                                 const std::string& body) {
    SessionWaiter waiter;
    URLRequest request(server.baseURL() + path);
    request.httpMethod = method;
    request.setValue(kSampleAPIKey, "X-API-Key");
    request.setValue("application/json", "Content-Type");
    request.httpBody = body;
    auto outcome = waiter.send(request);
    return {outcome.response ? outcome.response->statusCode : 0, outcome.data.value_or("")};
}

constexpr const char* kLoggerPath = "/development/feedback-logger/api/logger";

// While it lives, no file this process writes may grow beyond the size: a larger write stops part-way and the
// next one fails, as on a full disk.
class FileSizeLimit {
public:
    // Only the soft limit is lowered and the hard one is kept, so the destructor may raise it
    // back. SIGXFSZ is ignored first because its default action ends the process. With it ignored,
    // the write that crosses the limit returns short and the next one fails with EFBIG.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Restores the limit before the previous handler, so the signal stays ignored for as long as
    // the lower limit holds.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    sighandler_t previous_;
};

TEST(DevServerStoreSafetyTest, AWriteThatFailsIsAnsweredAsAFailureAndLeavesNothingHalfWritten) {
    testing::TempDir dir;
    DevServer::Options options;
    options.storeDir = dir.path();
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    // A small entry is written before the limit, giving the log a known content to compare against
    // afterwards.
    ASSERT_EQ(send(server, "POST", kLoggerPath, R"([{"n":1}])").first, 200);
    const fs::path entries = dir.file("logger/entries.jsonl");
    const std::string logged = readFile(entries);

    // 6 KiB is above the 4096-byte limit set below, so every case's write is cut part-way.
    const std::string large(6 * 1024, 'x');
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        std::string body;
    };
    const Case cases[] = {
        {"log entries", "POST", kLoggerPath, R"([{"n":2},{"text":")" + large + "\"}]"},
        {"a record", "POST", "/feedback/api/db", R"({"feedbackType":"FEEDBACK","text":")" + large + "\"}"},
        {"survey answers", "POST", "/survey/api/save/answers/P1", R"({"answers":[],"text":")" + large + "\"}"},
        {"an upload", "PUT", "/storage/P1/2.0/large.bin", large},
    };
    {
        // Scoped so the limit is lifted before the checks and the final write.
        const FileSizeLimit limit(4096);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto [status, body] = send(server, c.method, c.path, c.body);
            EXPECT_EQ(status, 500) << body;
            // The failure must be explained in a "message" member of the JSON body, not only by
            // the status.
            EXPECT_FALSE(base::textOr(base::parseJSON(body).value_or(base::Value()), "message").empty()) << body;
        }
    }
    // The log must be byte for byte as it was before the failed writes.
    EXPECT_EQ(readFile(entries), logged) << "a half line was left behind";
    // Each folder that a failed write could have landed in must stay empty.
    for (const char* folder : {"records", "survey", "uploads", "incoming"}) {
        EXPECT_TRUE(isEmptyFolder(dir.file(folder))) << folder;
    }
    EXPECT_TRUE(server.records().empty());
    EXPECT_EQ(server.logEntries().size(), 1u) << "an entry that was not written is not listed";

    // Once the limit is gone, the next entry lands straight after the old content, with nothing
    // left between them.
    ASSERT_EQ(send(server, "POST", kLoggerPath, R"([{"n":3}])").first, 200);
    EXPECT_EQ(readFile(entries), logged + "{\"n\":3}\n");
}

TEST(DevServerStoreSafetyTest, WhatIsPutInPlaceOfTheStoresFoldersIsNeverWrittenThrough) {
    testing::TempDir dir;
    const fs::path store = dir.file("store");
    const fs::path elsewhere = dir.file("elsewhere");
    fs::create_directories(elsewhere);
    DevServer::Options options;
    options.storeDir = store.string();
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();

    // Another hand moves the folders away and puts links to a folder of its own in their place.
    for (const char* folder : {"logger", "records", "survey"}) {
        // Done after start, so the checks the server makes at start have already passed.
        fs::rename(store / folder, store / (std::string(folder) + ".moved"));
        fs::create_directory_symlink(elsewhere, store / folder);
    }
    // Uploads get a link inside their folder instead, for project P1. That upload is refused with
    // 500, while the other three writes still succeed.
    fs::create_directory_symlink(elsewhere, store / "uploads" / "P1");

    EXPECT_EQ(send(server, "POST", kLoggerPath, R"([{"n":1}])").first, 200);
    EXPECT_EQ(send(server, "POST", "/feedback/api/db", R"({"feedbackType":"FEEDBACK"})").first, 200);
    EXPECT_EQ(send(server, "POST", "/survey/api/save/answers/P1", R"({"answers":[]})").first, 200);
    EXPECT_EQ(send(server, "PUT", "/storage/P1/2.0/a.bin", "bytes").first, 500);

    EXPECT_TRUE(isEmptyFolder(elsewhere));
    // The log lands in the renamed folder, so the server keeps writing to the folder it opened
    // rather than following its path again.
    EXPECT_EQ(readFile(store / "logger.moved" / "entries.jsonl"), "{\"n\":1}\n") << "written where the server opened it";
    EXPECT_FALSE(isEmptyFolder(store / "records.moved"));
    EXPECT_FALSE(isEmptyFolder(store / "survey.moved"));
}

TEST(DevServerStoreSafetyTest, AStoreWithALinkOrFileInPlaceOfWhatItUsesIsRefused) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& store, const fs::path& elsewhere)> prepare;
        std::string named;  // in the message
    };
    const Case cases[] = {
        {"a folder that is a link",
         [](const fs::path& store, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, store / "logger"); },
         "logger"},
        {"a folder that is a file",
         [](const fs::path& store, const fs::path&) { std::ofstream(store / "records") << "not a folder"; },
         "records"},
        {"the log that is a link",
         [](const fs::path& store, const fs::path& elsewhere) {
             fs::create_directories(store / "logger");
             fs::create_symlink(elsewhere / "theirs.jsonl", store / "logger" / "entries.jsonl");
         },
         "entries.jsonl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh TempDir, so one case's link cannot affect the next.
        testing::TempDir dir;
        const fs::path store = dir.file("store");
        const fs::path elsewhere = dir.file("elsewhere");
        fs::create_directories(store);
        fs::create_directories(elsewhere);
        std::ofstream(elsewhere / "theirs.jsonl") << "theirs\n";
        // A known mode, so a change made through the link during start would show below.
        fs::permissions(elsewhere / "theirs.jsonl", fs::perms(0644));
        c.prepare(store, elsewhere);
        DevServer::Options options;
        options.storeDir = store.string();
        DevServer server(options);
        // start must fail, and its message must name the offending entry.
        EXPECT_FALSE(server.start());
        EXPECT_NE(server.errorMessage().find(c.named), std::string::npos) << server.errorMessage();
        EXPECT_EQ(fs::status(elsewhere / "theirs.jsonl").permissions(), fs::perms(0644)) << "changed through the link";
        // elsewhere must still hold only theirs.jsonl, so nothing was created through the link.
        EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
    }
}

TEST(DevServerStoreSafetyTest, RecordsAndSurveyAnswersAreReadBackFromTheStoreAndOnlyTheNewestListed) {
    DevServer::Options options;
    // With two kept and three of each sent, only n=2 and n=3 are listed, oldest first.
    options.maxKeptRequests = 2;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << server.errorMessage();
    for (int n = 1; n <= 3; ++n) {
        const std::string body = R"({"feedbackType":"FEEDBACK","n":)" + std::to_string(n) + "}";
        ASSERT_EQ(send(server, "POST", "/feedback/api/db", body).first, 200);
        ASSERT_EQ(send(server, "POST", "/survey/api/save/answers/P1", body).first, 200);
    }
    auto records = server.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(base::numberOr(records[0].record, "n"), 2);
    EXPECT_EQ(base::numberOr(records[1].record, "n"), 3);
    auto answers = server.surveyAnswers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(base::numberOr(answers[1], "n"), 3);

    // What is listed is what the store holds now, not a copy kept since it came.
    std::ofstream(records[1].folder + "/record.json") << R"({"n":30})";
    std::ofstream(server.storeDir() + "/survey/0003-answers.json") << R"({"n":30})";
    EXPECT_EQ(base::numberOr(server.records()[1].record, "n"), 30);
    EXPECT_EQ(base::numberOr(server.surveyAnswers()[1], "n"), 30);
}

}  // namespace
}  // namespace velk::devserver
