#pragma once
#include <memory>
#include <string>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/base/Object.hpp>
#include <velk/capture/Document.hpp>
#include <velk/capture/DocumentDelegate.hpp>
#include <velk/ui/DocumentPickerViewController.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk {

// A document picker for a host: shows the platform's picker for PDF, text and image files over a controller and
// hands the first picked file to its delegate as a Document (made, not yet opened). Held however the host likes (a
// plain member too); an answer that comes after it is gone is dropped. Main thread only.
class VELK_EXPORT DocumentPicker : public base::Object, public ui::DocumentPickerDelegate {
public:
    // The presenting controller and the delegate are held weakly.
    DocumentPicker(std::weak_ptr<ui::ViewController> presentationController, std::weak_ptr<DocumentDelegate> delegate);
    DocumentPicker(const DocumentPicker&) = delete;
    DocumentPicker& operator=(const DocumentPicker&) = delete;
    std::string className() const override { return "DocumentPicker"; }

    // The picker made by the last displayPicker().
    std::shared_ptr<ui::DocumentPickerViewController> pickerController;
    std::weak_ptr<ui::ViewController> presentationController;
    std::weak_ptr<DocumentDelegate> delegate;
    // The document of the last pick that could be read.
    std::shared_ptr<Document> pickedDocument;

    // Presents a new picker, animated, when the presenting controller still exists.
    void displayPicker();

    void documentPicker(ui::DocumentPickerViewController& controller, const std::vector<base::URL>& urls) override;
    void documentPickerWasCancelled(ui::DocumentPickerViewController& controller) override;

private:
    void tell(std::shared_ptr<Document> document) const;

    // The picker controller holds its delegate weakly: this shares the picker's lifetime, not its ownership, so
    // the controller sees the picker as gone once it is destroyed, however it was held.
    std::shared_ptr<void> lifetime_ = std::make_shared<char>();
};

}  // namespace velk
