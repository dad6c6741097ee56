#pragma once
#include <string>

#include <velk/ui/ViewController.hpp>

namespace velk {

// A view controller that nothing in the agent creates; it only does what its base class does.
class MyViewController : public ui::ViewController {
public:
    std::string className() const override { return "MyViewController"; }
};

}  // namespace velk
