/*
 * Puts each capture test into a known state and resets shared globals afterwards. Members are
 * built before the constructor body runs, so the temporary documents folder exists when it becomes
 * the documents directory, and the window exists when the driver is made on it with the loop's
 * clock. The destructor clears the audio source factory and the permission prompt, both of which
 * tests replace, so no test's setting reaches the next.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <velk/agent/AppManager.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/media/AudioSession.hpp>
#include <velk/media/AudioSource.hpp>
#include <velk/media/GeneratedAudioSource.hpp>
#include <velk/ui/ViewController.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>
#include "support/ConsoleCapture.hpp"
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"

namespace velk::testing {

// A host's 390 x 844 key window on the manual clock, documents in a temporary folder, a generated tone as the
// microphone (granted), and the console captured.
class CaptureFixture : public MainLoopFixture {
protected:
    CaptureFixture() {
        base::FileManager::defaultManager().setDocumentsDirectory(documents.path());
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        media::AudioSource::setDefaultFactory(
            [](int sampleRate, int channels) { return media::GeneratedAudioSource::makeTone(sampleRate, channels); });
        auto& session = media::AudioSession::sharedInstance();
        session.setRecordPermission(media::RecordPermission::granted);
        // No activation error is set, so the audio session activates unless a test sets one.
        session.setActivationError(std::nullopt);
        // Localization is emptied so that only the titles a test sets are present.
        AppManager::shared().localization = base::Value::object();
    }

    ~CaptureFixture() override {
        media::AudioSource::setDefaultFactory({});
        media::AudioSession::sharedInstance().setRecordPermissionPrompt({});
    }

    TempDir documents;
    ConsoleCapture console;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    ui::testing::Driver driver{window, loop.clock()};
};

}  // namespace velk::testing
