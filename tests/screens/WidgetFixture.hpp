#pragma once
#include <memory>
#include <string>
#include <vector>

#include "support/MainLoopFixture.hpp"
#include <velk/agent/AppManager.hpp>
#include "devserver/DevServer.hpp"
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/MutableDictionary.hpp>
#include <velk/ui/ViewController.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk::testing {

// A report form that records what the field widgets ask of it: raising its fields puts a support view over it.
class RecordingForm : public FeedbackFormViewController {
public:
    void dismiss() override {}
    void addTextView(int value) override {
        raises.push_back(value);
        supportView = std::make_shared<ui::View>(gfx::Rect{0, 0, 390, double(value)});
        addSubview(supportView);
    }
    void removeTextView() override {
        ++lowers;
        if (supportView) supportView->removeFromSuperview();
    }
    bool supportViewShown() const { return supportView && supportView->superviewPtr(); }

    std::vector<int> raises;
    int lowers = 0;
    std::shared_ptr<ui::View> supportView;
};

// A 390 x 844 key window on the manual clock, the sample configuration and its text table.
class WidgetFixture : public MainLoopFixture {
protected:
    void SetUp() override {
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        AppManager::shared().localization = base::dictOr(config, "localeString");
    }
    void TearDown() override { AppManager::shared().localization = base::Value::object(); }

    // A widget of the window's width at the top of the window, as an owner lays it out.
    template <class T>
    std::shared_ptr<T> place(std::shared_ptr<T> widget, double y = 40) {
        gfx::Rect frame = widget->frame();
        widget->setFrame({20, y, 350, frame.height()});
        window->addSubview(widget);
        window->layoutIfNeeded();
        return widget;
    }

    static MutableDictionaryList rows(const std::vector<std::string>& names, const std::string& key = "name") {
        MutableDictionaryList list;
        for (const auto& name : names) list.push_back(std::make_shared<base::Value>(base::Value{{key, name}}));
        return list;
    }

    base::Value config = devserver::DevServer::sampleConfig();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    ui::testing::Driver driver{window, loop.clock()};
};

}  // namespace velk::testing
