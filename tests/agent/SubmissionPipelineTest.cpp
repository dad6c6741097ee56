/*
 * Drives feedback submission end to end against the fixture's development server. Each test calls
 * manager->submitFeedback with a report record, a media kind and a path, waits for the record post
 * to end, then inspects the requests the server logged and the record it stored. Image, audio and
 * video ask for an upload token and send a multipart upload; a picked file asks for a signed
 * address and is PUT to storage; other kinds post the record with only inputSource added. Faults
 * set per route must end in the alert with the form untouched. The loading indicator and the email
 * taken from userName are covered last.
 */
#include <gtest/gtest.h>

#include <future>

#include "SubmissionFixture.hpp"
#include <velk/base/Regex.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/PixelBufferPool.hpp>
#include <velk/ui/Button.hpp>

namespace velk::testing {
namespace {

using devserver::Fault;
using devserver::Route;

class SubmissionPipelineTest : public SubmissionFixture {
protected:
    // A short movie of flat frames, as a screen recording would be.
    std::string writeMovie(const std::string& name) {
        // The movie goes into the fixture's temporary files, so it needs no cleanup here.
        const std::string path = files.file(name);
        auto writer = media::MovieWriter::create(path, media::FileType::mp4);
        auto video = media::MovieWriterInput::makeVideo({.width = 64, .height = 64});
        writer->addInput(video);
        writer->startWriting();
        writer->startSession(media::MediaTime::zero());
        auto pool = media::PixelBufferPool::create(64, 64);
        // Six frames stamped i/30, so the movie runs from 0 to 5/30 of a second.
        for (int i = 0; i < 6; ++i) {
            video->append(media::SampleBuffer::makeVideo(pool->createPixelBuffer(), media::MediaTime::make(i, 30)));
        }
        // finishWriting reports completion through its callback; waiting on the promise makes
        // writeMovie return only after that callback ran, so the file is finished before it is
        // submitted.
        std::promise<void> done;
        writer->finishWriting([&] { done.set_value(); });
        done.get_future().wait();
        return path;
    }

    // Returns a null Value when the server stored nothing, so callers can still call value() with
    // defaults instead of touching an empty list.
    base::Value storedRecord() {
        const auto records = server.records();
        return records.empty() ? base::Value() : records.back().record;
    }

    // fullMatch requires the whole name to match, so a generated name with extra text before or
    // after fails.
    static bool matches(const std::string& text, const std::string& pattern) {
        return base::Regex(pattern).fullMatch(text);
    }
};

TEST_F(SubmissionPipelineTest, EachRouteUploadsItsFileAndTheRecordNamesIt) {
    struct Case {
        std::string mediaType;
        std::string fileName;
        bool asAddressText;  // how the form stores the path of this kind
        Route uploadRoute;
        std::string mimeType;
        std::string uploadName;  // pattern
    };
    // Upper-case hex in 8-4-4-4-12 groups; the upload names below embed it between a kind prefix
    // and an extension.
    const std::string uuid = "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}";
    // The audio case expects "audio/mp3" and a ".mp3" name although the file is .m4a. Files keep
    // their extension as written, so "Report.PDF" yields "\\.PDF", and "notes", having none,
    // yields a name ending in a bare dot.
    const std::vector<Case> cases{
        {"image", "velk_Screenshot.jpg", true, Route::multipartUpload, "image/jpg", "velk_image_" + uuid + "\\.jpg"},
        {"audio", "voice note.m4a", false, Route::multipartUpload, "audio/mp3", "velk_audio_" + uuid + "\\.mp3"},
        {"file", "Report.PDF", true, Route::storagePut, "application/pdf", "velk_attachment_" + uuid + "\\.PDF"},
        {"file", "notes", true, Route::storagePut, "application/octet-stream", "velk_attachment_" + uuid + "\\."},
    };
    // Server state persists across cases, so waitForRecordPostEnd is given the running total of
    // record posts.
    std::size_t posts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        // A report that went through writes no failure line.
        ConsoleCapture caseConsole;
        const std::string bytes = "contents of " + c.fileName;
        const std::string path = writeFile(c.fileName, bytes);
        // The form stores some kinds as a file address string and others as a plain path; only the
        // "file" kind also passes the address as the fourth argument.
        const std::string given = c.asAddressText ? base::URL::fileURL(path).absoluteString() : path;
        manager->submitFeedback(reportRecord(), c.mediaType, given,
                                c.mediaType == "file" ? std::optional(base::URL::fileURL(path)) : std::nullopt);
        ASSERT_TRUE(waitForRecordPostEnd(++posts));

        // Each upload route is preceded by its own request for a destination: a storage PUT by a
        // signed address, a multipart upload by an upload token. An unparsable body becomes a null
        // Value, so value() falls back to "".
        const Route askRoute = c.uploadRoute == Route::storagePut ? Route::signedAddress : Route::uploadToken;
        const auto asked = base::parseJSON(server.requests(askRoute).back().body).value_or(base::Value());
        EXPECT_EQ(asked.value("fileType", ""), c.mimeType);
        EXPECT_TRUE(matches(asked.value("fileName", ""), c.uploadName)) << asked.value("fileName", "");
        const auto upload = server.requests(c.uploadRoute).back();
        // A PUT carries the raw bytes with the MIME type as Content-Type; a multipart upload
        // carries them as the "file" and "fileType" parts.
        if (c.uploadRoute == Route::storagePut) {
            EXPECT_EQ(upload.body, bytes);
            EXPECT_EQ(upload.header("Content-Type").value_or(""), c.mimeType);
        } else {
            // ASSERT stops this case before part("file") is dereferenced when the part is absent.
            ASSERT_NE(upload.part("file"), nullptr);
            EXPECT_EQ(upload.part("file")->content, bytes);
            EXPECT_EQ(upload.part("fileType")->content, c.mimeType);
        }

        // The uploaded file's address fills its own entry; "image" is there only for a picture.
        const base::Value record = storedRecord();
        EXPECT_EQ(record.value("inputSource", ""), "feedback");
        // A record without feedbackMedia reads as an empty object, so the key comparison below
        // fails rather than throwing.
        const base::Value mediaEntries = record.value("feedbackMedia", base::Value::object());
        std::vector<std::string> keys;
        for (const auto& [key, value] : mediaEntries.items()) {
            keys.push_back(key);
            // Exactly the entry named by the case's kind holds a value; every other entry is
            // present but empty.
            EXPECT_EQ(value.get<std::string>().empty(), key != c.mediaType) << key;
        }
        // The list is alphabetical, so "image" goes in at index 2, between "file" and "video",
        // giving audio, file, image, video.
        std::vector<std::string> expectedKeys{"audio", "file", "video"};
        if (c.mediaType == "image") {
            expectedKeys.insert(expectedKeys.begin() + 2, "image");
        }
        EXPECT_EQ(keys, expectedKeys);
        EXPECT_FALSE(server.records().back().mediaFiles.empty());
        // Timers started by this submission run while this case's console is still captured.
        loop.advance(2.0);
        EXPECT_EQ(caseConsole.errors(), std::vector<std::string>{});
    }
}

// The signed-address reply is replaced so that its url lies on the manager's own end point.
TEST_F(SubmissionPipelineTest, APickedFileGoesToStorageOnTheEndPointsOwnOrigin) {
    const std::string endPoint = manager->stringEndPoint;
    // With url endPoint + "/storage/" and key "prod-1/Report.pdf", the PUT is expected at path
    // "/storage/prod-1/Report.pdf", and the record stores endPoint plus that path.
    const std::string reply = R"({"url": ")" + endPoint + R"(/storage/", "fields": {"key": "prod-1/Report.pdf"}})";
    server.setFault(Route::signedAddress, Fault::withBody(200, reply));
    server.issueSignedAddress("prod-1/Report.pdf");
    const std::string path = writeFile("Report.pdf", "report bytes");
    manager->submitFeedback(reportRecord(), "file", path, base::URL::fileURL(path));
    ASSERT_TRUE(waitForRecordPostEnd());

    const auto puts = server.requests(Route::storagePut);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].path, "/storage/prod-1/Report.pdf");
    EXPECT_EQ(puts[0].body, "report bytes");
    EXPECT_EQ(storedRecord()["feedbackMedia"]["file"], endPoint + "/storage/prod-1/Report.pdf");
    // The thanks appear a tenth of a second after the record post ends.
    loop.advance(0.1);
    EXPECT_TRUE(thanksShown());
}

TEST_F(SubmissionPipelineTest, WithoutAnUploadRouteTheRecordIsPostedAsItCame) {
    std::size_t posts = 0;
    // Matching is case-sensitive: "Video" takes no upload route, just as "" and "none" do.
    for (const std::string mediaType : {"", "none", "Video"}) {
        manager->submitFeedback(reportRecord(), mediaType, "/nowhere/file.mp4", std::nullopt);
        ASSERT_TRUE(waitForRecordPostEnd(++posts)) << mediaType;
        // The stored record must equal the report with only inputSource added, so no feedbackMedia
        // is attached.
        base::Value expected = reportRecord();
        expected["inputSource"] = "feedback";
        EXPECT_EQ(storedRecord(), expected) << mediaType;
        loop.advance(2.0);
    }
    // Across all three kinds, no upload destination was ever asked for.
    EXPECT_TRUE(server.requests(Route::uploadToken).empty());
    EXPECT_TRUE(server.requests(Route::signedAddress).empty());
}

TEST_F(SubmissionPipelineTest, AScreenRecordingIsCompressedIntoOneDocumentsFileBeforeItsUpload) {
    const std::string recording = writeMovie("recording.mp4");
    // The compressed copy has a fixed name; pre-filling it with stale bytes shows the pipeline
    // overwrites it rather than uploading an earlier submission's copy.
    const std::string compressed = files.file("compressed_video.mp4");
    writeFile("compressed_video.mp4", "an earlier submission's copy");
    manager->submitFeedback(reportRecord(), "video", recording, std::nullopt);
    ASSERT_TRUE(waitForRecordPostEnd());

    EXPECT_TRUE(consoleShows("time taken to compress the video file is "));
    const auto asked = base::parseJSON(server.requests(Route::uploadToken).back().body).value_or(base::Value());
    EXPECT_EQ(asked.value("fileType", ""), "video/mp4");
    // Looser than the uuid pattern above: any 36 characters of upper-case hex digits and dashes.
    EXPECT_TRUE(matches(asked.value("fileName", ""), "velk_video_[0-9A-F-]{36}\\.mp4"));
    const auto uploads = server.requests(Route::multipartUpload);  // part() points into it
    const auto uploaded = uploads.back().part("file");
    ASSERT_NE(uploaded, nullptr);
    // The uploaded part must equal the compressed file as it lies on disk after submission, not
    // the original recording.
    EXPECT_EQ(uploaded->content, base::FileManager::defaultManager().contents(compressed).value_or(""));
    EXPECT_NE(uploaded->content, "an earlier submission's copy");
    const base::Value mediaEntries = storedRecord().value("feedbackMedia", base::Value::object());
    EXPECT_FALSE(mediaEntries.value("video", "").empty());
    // Unlike the image case, a video record carries no "image" key at all.
    EXPECT_FALSE(mediaEntries.contains("image"));
}

TEST_F(SubmissionPipelineTest, EveryFailureEndsInTheAlertWithTheFormLeftAsItWas) {
    struct Case {
        std::string name;
        std::string mediaType;
        std::optional<Route> faultRoute;
        Fault fault;
        std::string endPoint;  // replaces the manager's when set
        std::string filePath = {};  // replaces the picture when set
    };
    // Cases cover a refusal, an unusable answer and a dropped connection on each route, requests
    // that cannot start because the end point is "no address", and a missing recording whose
    // compression fails.
    const std::vector<Case> cases{
        {"upload token refused", "image", Route::uploadToken, Fault::withStatus(500), {}},
        {"upload token not JSON", "audio", Route::uploadToken, Fault::notJSON(), {}},
        {"multipart upload refused", "audio", Route::multipartUpload, Fault::withStatus(500), {}},
        {"signed address refused", "file", Route::signedAddress, Fault::withStatus(403), {}},
        {"signed address names no http address", "file", Route::signedAddress,
         Fault::withBody(200, R"({"url": "/storage/", "fields": {"key": "k.jpg"}})"), {}},
        {"PUT refused", "file", Route::storagePut, Fault::withStatus(500), {}},
        {"upload stored nowhere", "image", Route::multipartUpload, Fault::withBody(200, R"({"s3Url": ""})"), {}},
        {"upload stored at no http address", "audio", Route::multipartUpload,
         Fault::withBody(200, R"({"s3Url": "/storage/a.mp3"})"), {}},
        {"PUT connection dropped", "file", Route::storagePut, Fault::dropped(), {}},
        {"record refused", "", Route::record, Fault::withBody(500, R"({"message":"down"})"), {}},
        {"record answered 3xx", "image", Route::record, Fault::withBody(304, ""), {}},
        {"record connection dropped", "audio", Route::record, Fault::dropped(), {}},
        {"record post cannot start", "", std::nullopt, {}, "no address"},
        {"upload token cannot start", "image", std::nullopt, {}, "no address"},
        {"signed address cannot start", "file", std::nullopt, {}, "no address"},
        {"recording missing", "video", std::nullopt, {}, {}, "/nowhere/recording.mp4"},
    };
    // One picture serves every case; each case passes it as a file address unless it sets its own
    // path.
    const std::string path = writeFile("attachment.jpg", "picture bytes");
    const std::string endPoint = manager->stringEndPoint;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first keeps the previous case's fault from leaking into this one.
        server.clearFaults();
        if (c.faultRoute) {
            server.setFault(*c.faultRoute, c.fault);
        }
        // A case with an empty endPoint restores the manager's original, since an earlier case may
        // have replaced it.
        manager->stringEndPoint = c.endPoint.empty() ? endPoint : c.endPoint;
        // Compared at the end: no failure, not even one on the record route, may leave a stored
        // record behind.
        const std::size_t recordsBefore = server.records().size();
        const std::string given = c.filePath.empty() ? base::URL::fileURL(path).absoluteString() : c.filePath;
        manager->submitFeedback(reportRecord(), c.mediaType, given, base::URL::parse(given));

        // A failure shows the alert, takes the indicator down and leaves the form in the window,
        // never dismissed.
        EXPECT_EQ(waitForAlert(), failureMessage());
        EXPECT_FALSE(indicatorShown());
        EXPECT_TRUE(isInWindow(form));
        EXPECT_EQ(form->dismissals, 0);
        loop.advance(2.0);
        EXPECT_FALSE(thanksShown());
        EXPECT_EQ(server.records().size(), recordsBefore);
        // Tapping OK, draining the main loop and advancing a second clears the alert before the
        // next case submits.
        EXPECT_TRUE(driver.tapAlertAction(localizedText("velk_ok_button_title")));
        base::RunLoop::main().runUntilIdle();
        loop.advance(1.0);
    }
    // Only the "recording missing" case leads here; its compression failure is logged with this
    // text.
    EXPECT_TRUE(consoleShows("Failed to compress video: Failed to create export session."));
}

TEST_F(SubmissionPipelineTest, TheIndicatorCoversTheWindowUntilTheRecordPostEnds) {
    const std::string path = writeFile("shot.jpg", "picture bytes");
    // The server holds its answer to the record, so the moment between upload and answer can be looked at.
    server.setFault(Route::record, Fault::heldUntilReleased());
    manager->submitFeedback(reportRecord(), "image", path, std::nullopt);
    // Kept so the second submission's indicator can be told apart from this one.
    const auto first = manager->viewLoadingIndicator;
    ASSERT_TRUE(indicatorShown());
    EXPECT_EQ(first->frame(), window->bounds());
    // The tap must land on the indicator or a view inside it, so the form below receives no
    // touches while it is shown.
    const auto hit = driver.tapAt({195, 700});
    EXPECT_TRUE(hit && (hit == first || hit->isDescendantOf(first.get())));
    // This console line shows the record post was sent, so the held answer is what keeps the
    // indicator up.
    ASSERT_TRUE(waitUntil([&] { return consoleShows("record------------"); }));
    EXPECT_TRUE(indicatorShown());

    // A second submission takes the first one's place over the window.
    manager->submitFeedback(reportRecord(), "", "", std::nullopt);
    EXPECT_FALSE(isInWindow(first));
    EXPECT_EQ(driver.findAllByClass("ViewLoadingIndicator").size(), 1u);
    // Releasing answers both held record posts, so two posts are awaited.
    server.releaseHeld();
    ASSERT_TRUE(waitForRecordPostEnd(2));
    // A tenth of a second lets the thanks replace the indicator.
    loop.advance(0.1);
    EXPECT_FALSE(indicatorShown());
    EXPECT_TRUE(thanksShown());
}

TEST_F(SubmissionPipelineTest, TheTypedEmailReplacesTheManagersAtEverySubmission) {
    struct Case {
        base::Value userName;
        std::string email;
    };
    std::size_t posts = 0;
    for (const Case& c : {Case{"grace@example.com", "grace@example.com"}, Case{"", ""}, Case{base::Value(), ""},
                          Case{42, ""}}) {
        // Reset before every case, so a value the previous case left cannot make this one pass.
        manager->email = "host@example.com";
        base::Value record = reportRecord();
        if (c.userName.is_null()) {
            record.erase("userName");
        } else {
            record["userName"] = c.userName;
        }
        manager->submitFeedback(record, "", "", std::nullopt);
        // Checked right after submitFeedback, before the post ends, so the replacement happens at
        // submission. A string userName is copied, while an empty, missing or non-string one
        // leaves an empty email.
        EXPECT_EQ(manager->email, c.email) << c.userName;
        ASSERT_TRUE(waitForRecordPostEnd(++posts));
        loop.advance(2.0);
    }
}

}  // namespace
}  // namespace velk::testing
