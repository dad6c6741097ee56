#pragma once
#include <memory>
#include <optional>
#include <string>

#include "devserver/DevServer.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk::testing {

// A phone-sized key window on the manual clock, with the sample configuration's text table and the Inter
// family as the host's font; the shared values are put back after each test.
class ScreenFixture : public MainLoopFixture {
protected:
    struct Phone {
        gfx::Size size;
        gfx::EdgeInsets safeArea;
    };
    static constexpr Phone kTallPhone{{390, 844}, {47, 0, 34, 0}};
    static constexpr Phone kSmallPhone{{375, 667}, {20, 0, 0, 0}};

    void SetUp() override {
        AppManager& app = AppManager::shared();
        savedLocalization_ = app.localization;
        savedFontName_ = app.fontName;
        app.localization = sample["localeString"];
        app.fontName = "Inter";
        useWindow(kTallPhone);
    }

    void TearDown() override {
        AppManager::shared().localization = savedLocalization_;
        AppManager::shared().fontName = savedFontName_;
    }

    void useWindow(const Phone& phone) {
        window = std::make_shared<ui::Window>(gfx::Rect{{0, 0}, phone.size});
        window->setSafeAreaInsets(phone.safeArea);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::testing::Driver>(window, loop.clock());
    }

    const base::Value sample = devserver::DevServer::sampleConfig();
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::testing::Driver> driver;

private:
    base::Value savedLocalization_;
    std::optional<std::string> savedFontName_;
};

}  // namespace velk::testing
