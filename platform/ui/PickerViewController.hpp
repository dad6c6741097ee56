#pragma once
#include <optional>
#include <string>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/base/URL.hpp>
#include <velk/ui/PickingService.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::ui {

// What the document and photo pickers share: a full-window sheet with a title and a Cancel button that asks the
// picking service once it is on screen. The first answer (the service's or the Cancel button's) dismisses the
// sheet and is handed on, on the main queue; later answers are dropped.
class VELK_EXPORT PickerViewController : public ViewController {
public:
    static constexpr const char* kCancelIdentifier = "velk.picker.cancel";

    explicit PickerViewController(std::string sheetTitle);
    std::string className() const override { return "PickerViewController"; }

    void loadView() override;
    void viewDidAppear(bool animated) override;
    bool isAnswered() const { return answered_; }

protected:
    virtual PickingService::Request pickingRequest() const = 0;
    // The one answer, while the sheet goes away: none for a cancel.
    virtual void didFinish(std::optional<std::vector<base::URL>> picked) = 0;

private:
    void answer(std::optional<std::vector<base::URL>> picked);

    std::string sheetTitle_;
    bool asked_ = false;
    bool answered_ = false;
};

}  // namespace velk::ui
