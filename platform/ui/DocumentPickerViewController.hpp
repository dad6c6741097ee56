#pragma once
#include <memory>
#include <string>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/ui/DocumentPickerDelegate.hpp>
#include <velk/ui/PickerViewController.hpp>

namespace velk::ui {

// Lets the user choose files of the given types (UniformType identifiers). Presented like any controller; the
// picking service decides what is chosen. On this platform both modes hand over the chosen files' own addresses.
class VELK_EXPORT DocumentPickerViewController : public PickerViewController {
public:
    enum class Mode { import, open };

    DocumentPickerViewController(std::vector<std::string> documentTypes, Mode mode);
    std::string className() const override { return "DocumentPickerViewController"; }

    const std::vector<std::string>& documentTypes() const { return documentTypes_; }
    Mode mode() const { return mode_; }
    bool allowsMultipleSelection = false;
    std::weak_ptr<DocumentPickerDelegate> delegate;
    // The files of the last pick; empty before one and after a cancel.
    const std::vector<base::URL>& pickedURLs() const { return pickedURLs_; }

protected:
    PickingService::Request pickingRequest() const override;
    void didFinish(std::optional<std::vector<base::URL>> picked) override;

private:
    std::vector<std::string> documentTypes_;
    Mode mode_;
    std::vector<base::URL> pickedURLs_;
};

}  // namespace velk::ui
