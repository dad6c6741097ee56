/*
 * Tests FeedFormViewModel::submitReport against the development server. The checks cover the
 * posted record's fields, how the category and device details are stored, the attachment size
 * limit, an unreadable attachment, which attachment is chosen and what happens without the agent
 * manager. submit() fixes every argument except the upload limit, the category, the system-details
 * flag and the delegate. The tests then read the server's stored records and requests, the alert
 * shown and the console output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "agent/SubmissionFixture.hpp"
#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/ui/Device.hpp>

namespace velk::testing {
namespace {

using devserver::Fault;
using devserver::Route;

class ReportSubmissionTest : public SubmissionFixture {
protected:
    // setCurrent changes the device for the whole process, so TearDown puts back a default device
    // before later tests run.
    void TearDown() override {
        ui::Device::setCurrent(ui::Device());
        SubmissionFixture::TearDown();
    }

    // By default the delegate is the fixture's manager. Passing a plain object instead exercises
    // the path where no manager is reached.
    void submit(long long maxUploadSizeMB = 25, const std::string& category = "Crash", bool systemDetails = false,
                std::shared_ptr<base::Object> delegate = nullptr) {
        // The arguments reappear in the record in this order: rating 4, user name, category,
        // comment "Hi", product, organisation, version, and the two standard-feedback answers.
        model.submitReport(4, "ada@example.com", category, "Hi", "prod-1", "org-1", "2.0",
                           delegate ? delegate : manager, {"On start-up", "While saving"}, window, maxUploadSizeMB,
                           systemDetails);
    }

    // A file of that size that takes no room on disk.
    std::string sparseFile(const std::string& name, std::uintmax_t size) {
        const std::string path = files.file(name);
        // writeFile creates the empty file first, and resize_file then extends it to the requested
        // length.
        writeFile(name, "");
        std::filesystem::resize_file(path, size);
        return path;
    }

    // Returns the newest stored record, or a null Value if nothing was stored.
    base::Value storedRecord() {
        const auto records = server.records();
        return records.empty() ? base::Value() : records.back().record;
    }

    FeedFormViewModel model;
};

TEST_F(ReportSubmissionTest, TheRecordCarriesTheEnteredValuesTheKindAndEmptyMedia) {
    model.feedbackType = FeedbackType::bug;
    // "Select a Category" is stored as an empty category.
    submit(25, "Select a Category");
    ASSERT_TRUE(waitForRecordPostEnd());
    const base::Value expected{
        {"productRating", 4},
        {"userName", "ada@example.com"},
        {"feedbackType", "BUG_REPORT"},
        {"feedbackCategory", ""},
        {"prodId", "prod-1"},
        {"orgId", "org-1"},
        {"version", "2.0"},
        {"platformOs", "iOS"},
        {"feedbackMedia", {{"image", ""}, {"video", ""}, {"file", ""}, {"audio", ""}}},
        {"feedbackComments", {{"generalComment", "Hi"}, {"standardFeedback", {"On start-up", "While saving"}}}},
        {"userDetails", ""},
        {"contextDetails", ""},
        {"pageURL", ""},
        {"inputSource", "feedback"},
    };
    // The whole record is compared at once, so any added, missing or renamed key fails this test.
    EXPECT_EQ(storedRecord(), expected);
}

TEST_F(ReportSubmissionTest, KindCategoryAndDeviceDetailsAsTheRecordShowsThem) {
    ui::Device::setCurrent(ui::Device("17.4", "Test Phone"));
    struct Case {
        FeedbackType type;
        std::string category;
        bool systemDetails;
        std::string feedbackType;
        std::string storedCategory;
    };
    std::size_t posts = 0;
    // Both "Select a Category" and "Select a Category*" are stored as empty. The lowercase "select
    // a category" is kept as written, so the match depends on letter case. Device details appear
    // only when systemDetails is true.
    for (const Case& c : {Case{FeedbackType::feedback, "Select a Category*", true, "FEEDBACK", ""},
                          Case{FeedbackType::featureRequest, "select a category", false, "FEATURE_REQUEST",
                               "select a category"},
                          Case{FeedbackType::bug, "Display", true, "BUG_REPORT", "Display"}}) {
        model.feedbackType = c.type;
        submit(25, c.category, c.systemDetails);
        // posts grows by one each round, so each wait names the record count reached by that
        // round.
        ASSERT_TRUE(waitForRecordPostEnd(++posts));
        const base::Value record = storedRecord();
        EXPECT_EQ(record.value("feedbackType", ""), c.feedbackType);
        EXPECT_EQ(record.value("feedbackCategory", "?"), c.storedCategory);
        EXPECT_EQ(record.value("platformVersion", ""), c.systemDetails ? "17.4" : "");
        EXPECT_EQ(record.value("platformName", ""), c.systemDetails ? "Test Phone" : "");
        loop.advance(2.0);
    }
}

TEST_F(ReportSubmissionTest, AnAttachmentAtTheLimitPassesAndOneByteMoreIsRefused) {
    // A recording that passes goes on to compression, which these empty files fail: the failure alert, not the
    // size alert, so no megabytes travel.
    struct Case {
        long long limitMB;
        std::uintmax_t size;
        std::string alert;
    };
    // 100 × 1024 × 1024 = 104857600 bytes. One byte more is the 104857601 that the console line at
    // the end shows.
    const std::uintmax_t hundred = 100ull * 1024 * 1024;
    // A size equal to the limit passes. A limit of 0 or -3 falls back to 25 MB. The largest long
    // long limit does not wrap around, so 100 MB plus one byte passes there.
    for (const Case& c : {Case{100, hundred, failureMessage()},
                          Case{100, hundred + 1, "Maximum allowed file size is 100MB"},
                          // No positive limit: 25 MB.
                          Case{0, 25ull * 1024 * 1024, failureMessage()},
                          Case{0, 25ull * 1024 * 1024 + 1, "Maximum allowed file size is 25MB"},
                          Case{-3, 25ull * 1024 * 1024 + 1, "Maximum allowed file size is 25MB"},
                          Case{std::numeric_limits<long long>::max(), hundred + 1, failureMessage()}}) {
        SCOPED_TRACE(std::to_string(c.limitMB) + " MB, " + std::to_string(c.size) + " bytes");
        // The same file name is reused, and each round's resize sets its new length.
        model.setScreenRecordingPath(sparseFile("recording.mp4", c.size));
        submit(c.limitMB);
        EXPECT_EQ(waitForAlert(), c.alert);
        // The alert is dismissed and the loop drained so that the next round starts with no alert
        // showing.
        EXPECT_TRUE(driver.tapAlertAction(localizedText("velk_ok_button_title")));
        base::RunLoop::main().runUntilIdle();
    }
    EXPECT_TRUE(consoleShows("File size exceeds 100 MB------104857601=====104857600"));
}

// The limit is megabytes × 1048576. 25 gives 26214400. max / 1048576 still fits exactly, one more
// would overflow and is held at max, and negative limits give 0.
TEST_F(ReportSubmissionTest, UploadLimitsSaturateAndNegativeOnesCountAsZero) {
    const long long max = std::numeric_limits<long long>::max();
    const std::vector<std::pair<long long, std::int64_t>> cases{
        {-1, 0}, {0, 0}, {25, 26214400}, {max / (1024 * 1024), (max / (1024 * 1024)) * 1024 * 1024},
        {max / (1024 * 1024) + 1, max}, {max, max}};
    for (const auto& [megabytes, bytes] : cases) {
        EXPECT_EQ(FeedFormViewModel::uploadLimitBytes(megabytes), bytes) << megabytes;
    }
}

TEST_F(ReportSubmissionTest, AnUnreadableSizeStopsTheReportWithTheAlert) {
    // This file is never written, so reading its size fails. The report stops before the
    // indicator, the upload token request or the record post.
    model.setAudioRecordingPath(files.file("deleted.m4a"));
    submit();
    base::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(indicatorShown());
    EXPECT_EQ(waitForAlert(), failureMessage());
    EXPECT_TRUE(consoleShows("Error checking file size: "));
    EXPECT_TRUE(server.requests(Route::uploadToken).empty());
    EXPECT_TRUE(server.requests(Route::record).empty());
}

TEST_F(ReportSubmissionTest, TheAttachmentGoesByItsPriorityAndAPickedFileIsCheckedAtItsAddress) {
    const std::string shot = base::URL::fileURL(writeFile("velk_Screenshot.jpg", "picture")).absoluteString();
    // A screenshot wins over audio and is not size-checked, even against a limit of 0.
    model.setScreenShotPath(shot);
    model.setAudioRecordingPath(files.file("missing.m4a"));
    submit(0);
    ASSERT_TRUE(waitForRecordPostEnd());
    EXPECT_EQ(server.requests(Route::uploadToken).back().body.find("image/jpg") != std::string::npos, true);
    loop.advance(2.0);

    // A fresh model carries none of the earlier paths. Its file is given both as a URL string and
    // as a URL, and the name contains a space.
    FeedFormViewModel picked;
    const std::string document = writeFile("Plan B.txt", "twelve bytes");
    picked.setFileAttachmentPath(base::URL::fileURL(document).absoluteString());
    picked.fileAttachmentPathURL = base::URL::fileURL(document);
    picked.submitReport(0, "", "", "", "prod-1", "org-1", "2.0", manager, {}, window, 1, false);
    ASSERT_TRUE(waitForRecordPostEnd(2));
    // The storage PUT carries the file's twelve bytes, under the 1 MB limit passed to this call.
    EXPECT_EQ(server.requests(Route::storagePut).back().body, "twelve bytes");
}

TEST_F(ReportSubmissionTest, WithoutTheAgentManagerNothingIsSent) {
    // A plain object passed as the delegate is not the manager. Nothing is sent, no alert appears
    // and the manager's indicator stays unset.
    submit(25, "Crash", false, std::make_shared<base::Object>());
    base::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(indicatorShown());
    EXPECT_EQ(driver.presentedAlert(), nullptr);
    EXPECT_EQ(manager->viewLoadingIndicator, nullptr);
}

}  // namespace
}  // namespace velk::testing
