/*
 * Turns a document pick into a picking-service request for the given types and reports its outcome
 * to the delegate.
 */
#include <velk/ui/DocumentPickerViewController.hpp>

namespace velk::ui {

DocumentPickerViewController::DocumentPickerViewController(std::vector<std::string> documentTypes, Mode mode)
    : PickerViewController("Browse"), documentTypes_(std::move(documentTypes)), mode_(mode) {}

PickingService::Request DocumentPickerViewController::pickingRequest() const {
    return {PickingService::Request::Source::documents, documentTypes_, allowsMultipleSelection};
}

void DocumentPickerViewController::didFinish(std::optional<std::vector<base::URL>> picked) {
    // Stored before the delegate is looked up, so pickedURLs() is current even with no delegate.
    pickedURLs_ = picked.value_or(std::vector<base::URL>{});
    auto told = delegate.lock();
    if (!told) return;
    // A missing result and an empty one both count as a cancel.
    if (picked && !picked->empty()) {
        told->documentPicker(*this, *picked);
    } else {
        told->documentPickerWasCancelled(*this);
    }
}

}  // namespace velk::ui
