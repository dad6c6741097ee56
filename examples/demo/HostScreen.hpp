#pragma once
#include <memory>

#include <velk/agent/VelkAgent.hpp>

// The host application's own screen: a title and a few rows of a notes list.
class HostScreen : public velk::ui::ViewController {
public:
    std::string className() const override { return "HostScreen"; }
    void viewDidLoad() override;
};
