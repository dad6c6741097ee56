#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LegacyFormFixture.hpp"
#include "capture/MediaFiles.hpp"
#include <velk/agent/CustomButtonView.hpp>
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/capture/AudioPlayerView.hpp>
#include <velk/capture/PlayAudioView.hpp>
#include <velk/capture/PlayVideoView.hpp>
#include <velk/capture/VLAttachmentView.hpp>
#include <velk/media/AudioSession.hpp>
#include <velk/media/AudioSource.hpp>
#include <velk/media/GeneratedAudioSource.hpp>
#include <velk/media/Player.hpp>
#include <velk/media/PlayerViewController.hpp>
#include <velk/media/ScreenCapture.hpp>
#include <velk/screens/FeedFormViewModel.hpp>
#include <velk/screens/FileAttachmentView.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/DocumentPickerViewController.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/PickingService.hpp>

namespace velk::testing {
namespace {

// A bug form the manager holds as its bug-report view, a tone for the microphone (granted) and pickers the test
// answers.
class LegacyAttachmentTest : public LegacyFormFixture {
protected:
    void SetUp() override {
        LegacyFormFixture::SetUp();
        media::AudioSource::setDefaultFactory(
            [](int rate, int channels) { return media::GeneratedAudioSource::makeTone(rate, channels); });
        media::AudioSession::sharedInstance().setRecordPermission(media::RecordPermission::granted);
        legacy = makeForm<ReportBugFormView>("bugSettings", {{"requireEmail", 1}, {"categories", categories()}});
        manager->reportBugFormView = legacy;
    }

    void TearDown() override {
        ui::PickingService::shared().setHandler(nullptr);
        media::ScreenCapture::shared().setPermissionPrompt(nullptr);
        media::AudioSession::sharedInstance().setRecordPermission(media::RecordPermission::undetermined);
        media::AudioSource::setDefaultFactory({});
        manager->reportBugFormView.reset();
        legacy->delegate.reset();
        LegacyFormFixture::TearDown();
    }

    // The picker the form presents answers with these files (none: cancelled).
    void pick(std::optional<std::vector<base::URL>> picked) {
        ui::PickingService::shared().setHandler(
            [picked](const ui::PickingService::Request&, ui::PickingService::Answer answer) { answer(picked); });
        legacy->attachmentClcik();
        driver.advance(ui::ViewController::kTransitionDuration);
        driver.advance(ui::ViewController::kTransitionDuration);
    }

    std::vector<std::shared_ptr<VLAttachmentView>> tiles() const {
        std::vector<std::shared_ptr<VLAttachmentView>> found;
        for (const auto& view : legacy->viewVideoPlayer.lock()->subviews()) {
            if (auto tile = std::dynamic_pointer_cast<VLAttachmentView>(view)) found.push_back(tile);
        }
        return found;
    }

    std::shared_ptr<AudioPlayerView> audioDialog() const {
        for (const auto& view : legacy->subviews()) {
            if (auto dialog = std::dynamic_pointer_cast<AudioPlayerView>(view)) return dialog;
        }
        return nullptr;
    }

    // The preview area at the top of the detailed section, the e-mail field 15 below it; the preview's parts in the
    // fields of its kind, the other kinds' fields empty.
    void expectPreviewOnTop(AttachmentType type) {
        ASSERT_EQ(tiles().size(), 1u);
        EXPECT_EQ(tiles().front(), legacy->attachmentPreview);
        EXPECT_EQ(legacy->attachmentPreview->type, type);
        const auto inTile = [&](const std::shared_ptr<ui::View>& part) {
            return part && part->isDescendantOf(legacy->attachmentPreview.get());
        };
        EXPECT_EQ(inTile(legacy->playerView), type == AttachmentType::screenRecording);
        EXPECT_EQ(legacy->videoPlayer && legacy->playerViewController->player() == legacy->videoPlayer,
                  type == AttachmentType::screenRecording);
        EXPECT_EQ(inTile(legacy->screenshotImage), type == AttachmentType::screenshot);
        EXPECT_EQ(inTile(legacy->playAudioView), type == AttachmentType::audioRecording);
        EXPECT_EQ(legacy->player != nullptr, type == AttachmentType::audioRecording);
        EXPECT_EQ(inTile(legacy->fileAttachmentView), type == AttachmentType::attachmentFile);
        auto area = legacy->viewVideoPlayer.lock();
        EXPECT_FALSE(area->isHidden());
        EXPECT_EQ(area->frame().minY(), 0);
        EXPECT_EQ(area->frame().height(), legacy->attachmentPreview->frame().height());
        EXPECT_EQ(legacy->viewTextField->frame().minY(), area->frame().maxY() + LegacyFormView::kFieldGap);
    }

    std::shared_ptr<ReportBugFormView> legacy;
};

// The hand-over hides the form through the manager's bug-report view, with the floating button; the snapshot
// comes back to this form, not to the open report form, and both views show again.
TEST_F(LegacyAttachmentTest, AScreenshotComesBackToTheFormThatStartedIt) {
    legacy->screenCapture();
    EXPECT_FALSE(legacy->isHidden()) << "the hand-over waits for the next turn";
    driver.runUntilIdle();
    EXPECT_TRUE(legacy->isHidden());
    EXPECT_TRUE(manager->customButtonView->isHidden());
    EXPECT_EQ(manager->legacyCaptureForm.lock(), legacy);
    auto take = driver.findByIdentifier("velk.screenshotPrompt.take");
    ASSERT_TRUE(take && driver.tap(*take));
    driver.advance(VelkAgentManager::kScreenshotHandOverDelay);

    EXPECT_FALSE(legacy->isHidden());
    EXPECT_FALSE(manager->customButtonView->isHidden());
    EXPECT_FALSE(manager->legacyCaptureForm.lock());
    ASSERT_TRUE(legacy->isScreenshot);
    EXPECT_EQ(legacy->screenshotUrl->path(), files.file(WindowSnapshot::kFileName));
    EXPECT_FALSE(form->viewModel.screenShotPath());
    expectPreviewOnTop(AttachmentType::screenshot);

    legacy->userEmail = "ann@example.com";
    legacy->submitFeedbackClick();
    ASSERT_TRUE(waitForRecordPostEnd());
    EXPECT_NE(storedRecord()["feedbackMedia"]["image"], "") << "the snapshot went up with the report";
}

// A recording is delivered the same way; a refused start brings the form back.
TEST_F(LegacyAttachmentTest, ARecordingComesBackToTheFormAndARefusedStartShowsItAgain) {
    media::ScreenCapture::shared().setPermissionPrompt([](auto answer) { answer(false); });
    legacy->startScreenRecording();
    driver.runUntilIdle();
    ASSERT_TRUE(waitUntil([&] { return !legacy->isHidden(); }));
    EXPECT_FALSE(manager->customButtonView->isHidden());
    EXPECT_FALSE(manager->legacyCaptureForm.lock());

    const std::string movie = writeFile("screenRecording.mp4", "not really a movie");
    manager->legacyCaptureForm = legacy;
    legacy->setHidden(true);
    manager->attachRecordingToForm(base::URL::fileURL(movie));
    EXPECT_FALSE(legacy->isHidden());
    EXPECT_TRUE(legacy->isVideoPlayer);
    EXPECT_EQ(legacy->videoUrlString, movie);
    EXPECT_FALSE(form->viewModel.screenRecordingPath());
    expectPreviewOnTop(AttachmentType::screenRecording);
}

// The microphone is asked first; a refusal explains itself and opens nothing, a grant opens the dialog in the
// form at the window's size, and its recording comes back as the audio attachment.
TEST_F(LegacyAttachmentTest, AudioAsksForTheMicrophoneAndItsRecordingComesBack) {
    manager->localization["velk_audio_recording_alert_error"] = "Allow the microphone";
    AppManager::shared().localization = manager->localization;
    media::AudioSession::sharedInstance().setRecordPermission(media::RecordPermission::denied);
    legacy->audioRecording();
    driver.runUntilIdle();
    EXPECT_FALSE(audioDialog());
    ASSERT_TRUE(driver.presentedAlert());
    EXPECT_EQ(driver.presentedAlert()->message(), "Allow the microphone");
    driver.tapAlertAction(driver.alertActionTitles().back());
    driver.runUntilIdle();

    media::AudioSession::sharedInstance().setRecordPermission(media::RecordPermission::granted);
    legacy->audioRecording();
    auto dialog = audioDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->frame(), (gfx::Rect{0, 0, window->frame().width(), window->frame().height()}));
    EXPECT_EQ(manager->legacyCaptureForm.lock(), legacy);
    dialog->startOrStopAudioRecording();
    driver.advance(1);
    dialog->startOrStopAudioRecording();
    driver.advance(AudioPlayerView::kHandOverDelay);
    ASSERT_TRUE(legacy->isAudio);
    EXPECT_EQ(legacy->audioUrlString, dialog->stringAudioPath);
    EXPECT_FALSE(form->viewModel.audioRecordingPath());
    EXPECT_FALSE(manager->legacyCaptureForm.lock());
    expectPreviewOnTop(AttachmentType::audioRecording);
}

// An action does not drop the attachment held: a cancelled screenshot, dialog or pick keeps it, a new pick
// replaces it.
TEST_F(LegacyAttachmentTest, TheHeldAttachmentStaysUntilANewOneArrives) {
    const std::string first = writeFile("notes.pdf", "%PDF-1.4");
    pick(std::vector<base::URL>{base::URL::fileURL(first), base::URL::fileURL(writeFile("more.pdf", "%PDF"))});
    ASSERT_TRUE(legacy->isAttachment);
    EXPECT_EQ(legacy->uploadedFileName, "notes.pdf");
    EXPECT_EQ(legacy->attachUrlString, base::URL::fileURL(first).absoluteString());
    expectPreviewOnTop(AttachmentType::attachmentFile);
    const auto tile = legacy->attachmentPreview;

    legacy->screenCapture();
    driver.runUntilIdle();
    auto back = driver.findByIdentifier("velk.screenshotPrompt.back");
    ASSERT_TRUE(back && driver.tap(*back));
    driver.runUntilIdle();
    EXPECT_FALSE(legacy->isHidden());
    EXPECT_FALSE(manager->legacyCaptureForm.lock());

    legacy->audioRecording();
    ASSERT_TRUE(audioDialog());
    audioDialog()->closeView();
    EXPECT_FALSE(manager->legacyCaptureForm.lock());

    pick(std::nullopt);
    EXPECT_TRUE(legacy->isAttachment);
    EXPECT_EQ(legacy->attachmentPreview, tile);

    const std::string second = writeFile("trace.txt", "trace");
    pick(std::vector<base::URL>{base::URL::fileURL(second)});
    EXPECT_EQ(legacy->uploadedFileName, "trace.txt");
    EXPECT_NE(legacy->attachmentPreview, tile);
    expectPreviewOnTop(AttachmentType::attachmentFile);
}

// Laying the form out again (the sub-category rows do it) keeps the one preview; its delete control drops the
// attachment, hides the empty area and moves the fields back up.
TEST_F(LegacyAttachmentTest, ThePreviewIsBuiltOnceAndItsDeleteHidesTheArea) {
    auto picker = std::make_shared<ui::DocumentPickerViewController>(attachmentDocumentTypes(),
                                                                     ui::DocumentPickerViewController::Mode::import);
    legacy->documentPicker(*picker, {base::URL::fileURL(writeFile("a.pdf", "%PDF"))});
    const auto tile = legacy->attachmentPreview;
    legacy->viewSingleSelect->closureDidSelectCategory((*legacy->listOfCategory)[0]);
    legacy->updateFeedbackFrame();
    expectPreviewOnTop(AttachmentType::attachmentFile);
    EXPECT_EQ(legacy->attachmentPreview, tile);

    window->layoutIfNeeded();
    ASSERT_TRUE(driver.tap(*tile->deleteButton));
    EXPECT_FALSE(legacy->isAttachment);
    EXPECT_EQ(legacy->attachUrlString, "");
    EXPECT_EQ(legacy->uploadedFileName, "");
    EXPECT_FALSE(legacy->attachmentPreview);
    EXPECT_FALSE(legacy->fileAttachmentView);
    EXPECT_TRUE(tiles().empty());
    EXPECT_TRUE(legacy->viewVideoPlayer.lock()->isHidden());
    EXPECT_EQ(legacy->viewTextField->frame().minY(), 0);
}

// Closing a form, with its X or by a sent report, stops the recording or sound its preview plays; the attachment
// stays with the closed form.
TEST_F(LegacyAttachmentTest, AClosedFormsPreviewFallsSilent) {
    const std::string movie = files.file("clip.mp4");
    writeMovie(movie, 30);
    const std::string tone = files.file("voice.m4a");
    writeTone(tone, 3, loop);
    const struct {
        const char* name;
        AttachmentType type;
        std::string path;
    } media[] = {{"recording", AttachmentType::screenRecording, movie}, {"audio", AttachmentType::audioRecording, tone}};
    const struct {
        const char* name;
        std::function<void(ReportBugFormView&)> close;
    } closings[] = {
        {"its X", [&](ReportBugFormView&) { ASSERT_TRUE(driver.tap(*driver.findByIdentifier("velk.legacy.close"))); }},
        {"a sent report",
         [&](ReportBugFormView& form) {
             form.userEmail = "ann@example.com";
             form.submitFeedbackClick();
             ASSERT_TRUE(waitForRecordPostEnd(server.requests(devserver::Route::logger).size() + 1));
             driver.advance(0.2);
             ASSERT_TRUE(thanksShown());
             manager->viewThanks->removeFromSuperview();
         }},
    };
    for (const auto& m : media) {
        for (const auto& closing : closings) {
            SCOPED_TRACE(std::string(m.name) + ", " + closing.name);
            legacy->closeView();
            legacy = makeForm<ReportBugFormView>("bugSettings", {{"requireEmail", 1}});
            legacy->attachCapture(m.type, base::URL::fileURL(m.path));
            std::shared_ptr<media::Player> playing;
            if (m.type == AttachmentType::screenRecording) {
                std::dynamic_pointer_cast<PlayVideoView>(legacy->playerView)->didTapPlayAction();
                playing = legacy->videoPlayer;
            } else {
                legacy->playAudioView->startOrStopAudioRecording();
                playing = legacy->player;
            }
            ASSERT_TRUE(playing);
            ASSERT_GT(playing->rate(), 0);
            closing.close(*legacy);
            EXPECT_FALSE(legacy->superview());
            EXPECT_EQ(playing->rate(), 0);
            EXPECT_TRUE(m.type == AttachmentType::screenRecording ? legacy->isVideoPlayer : legacy->isAudio);
        }
    }
}

// A picked file that cannot go with the report is refused with its reason, or the size alert, once the picker has
// gone; the attachment held stays.
TEST_F(LegacyAttachmentTest, ABadPickIsRefusedAndTheHeldAttachmentStays) {
    const std::string kept = writeFile("kept.pdf", "%PDF");
    pick(std::vector<base::URL>{base::URL::fileURL(kept)});
    ASSERT_TRUE(legacy->isAttachment);
    const std::string big = files.file("big.pdf");
    ASSERT_TRUE(base::FileManager::defaultManager().write(big, ""));
    std::filesystem::resize_file(big, FeedFormViewModel::uploadLimitBytes(FeedFormViewModel::kDefaultUploadFileMaxSizeMB) + 1);
    std::filesystem::create_directory(files.file("folder.pdf"));
    const struct {
        std::string path;
        std::string alert;
    } cases[] = {
        {files.file("folder.pdf"), "\"folder.pdf\" cannot be attached: it is a folder."},
        {big, "Maximum allowed file size is " + std::to_string(FeedFormViewModel::kDefaultUploadFileMaxSizeMB) + "MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        pick(std::vector<base::URL>{base::URL::fileURL(c.path)});
        ASSERT_TRUE(driver.presentedAlert());
        EXPECT_EQ(driver.presentedAlert()->message(), c.alert);
        driver.tapAlertAction(driver.alertActionTitles().front());
        EXPECT_EQ(legacy->uploadedFileName, "kept.pdf");
        expectPreviewOnTop(AttachmentType::attachmentFile);
    }
}

// A form the manager does not hold as its kind's field (hosts make their own) is hidden for the capture itself,
// so it never shows in the picture or the movie, and comes back whatever way the capture ends.
TEST_F(LegacyAttachmentTest, TheFormHidesItselfWhileItsCaptureRunsAndShowsAgainAfter) {
    manager->reportBugFormView.reset();
    std::function<void(bool)> answerPermission;
    media::ScreenCapture::shared().setPermissionPrompt([&](auto answer) { answerPermission = answer; });
    const struct {
        const char* name;
        void (LegacyFormView::*start)();
        std::function<void()> end;
    } cases[] = {
        {"screenshot taken", &LegacyFormView::screenCapture,
         [&] {
             ASSERT_TRUE(driver.tap(*driver.findByIdentifier("velk.screenshotPrompt.take")));
             driver.advance(VelkAgentManager::kScreenshotHandOverDelay);
         }},
        {"screenshot prompt left", &LegacyFormView::screenCapture, [&] { manager->screenshotCancel(); }},
        {"recording refused", &LegacyFormView::startScreenRecording,
         [&] {
             // The user is asked once the recording's movie is open.
             ASSERT_TRUE(waitUntil([&] { return bool(answerPermission); }));
             answerPermission(false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ((*legacy).*c.start)();
        driver.runUntilIdle();
        EXPECT_TRUE(legacy->isHidden());
        EXPECT_TRUE(manager->customButtonView->isHidden());
        c.end();
        ASSERT_TRUE(waitUntil([&] { return !legacy->isHidden(); }));
        EXPECT_FALSE(manager->customButtonView->isHidden());
    }
}

// Without a kind view, chooser or floating button the hand-over skips them and still starts the capture; a form
// without the manager as its receiver hands nothing over.
TEST_F(LegacyAttachmentTest, TheHandOverSkipsManagerFieldsThatAreNotSet) {
    const auto button = manager->customButtonView;
    manager->customButtonView.reset();
    manager->reportBugFormView.reset();
    legacy->screenCapture();
    driver.runUntilIdle();
    EXPECT_TRUE(driver.findByIdentifier("velk.screenshotPrompt"));
    EXPECT_EQ(manager->legacyCaptureForm.lock(), legacy);
    manager->screenshotCancel();
    driver.runUntilIdle();
    EXPECT_FALSE(manager->legacyCaptureForm.lock());
    EXPECT_FALSE(legacy->isHidden());
    manager->customButtonView = button;

    legacy->delegate.reset();
    legacy->screenCapture();
    driver.runUntilIdle();
    EXPECT_FALSE(driver.findByIdentifier("velk.screenshotPrompt"));
    EXPECT_FALSE(button->isHidden());
}

}  // namespace
}  // namespace velk::testing
