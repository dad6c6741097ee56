/*
 * Presents an import picker for PDF, text and image files. It reads the first picked URL under
 * file coordination into a Document. All delegate calls pass through tell, which sends either that
 * document or nullptr (for a cancel or an unreadable file). Nothing is sent once the delegate is
 * gone.
 */
#include <velk/capture/DocumentPicker.hpp>

#include <utility>

#include <velk/base/Console.hpp>
#include <velk/base/FileCoordinator.hpp>
#include <velk/ui/UniformType.hpp>

namespace velk {

DocumentPicker::DocumentPicker(std::weak_ptr<ui::ViewController> presentationController,
                               std::weak_ptr<DocumentDelegate> delegate)
    : presentationController(std::move(presentationController)), delegate(std::move(delegate)) {}

void DocumentPicker::displayPicker() {
    pickerController = std::make_shared<ui::DocumentPickerViewController>(
        std::vector<std::string>{ui::UniformType::kPDF, ui::UniformType::kText, ui::UniformType::kImage},
        ui::DocumentPickerViewController::Mode::import);
    // The aliasing constructor shares lifetime_'s control block but points at this object. The
    // controller's weak reference therefore expires when the picker is destroyed.
    pickerController->delegate = std::shared_ptr<ui::DocumentPickerDelegate>(lifetime_, this);
    if (auto presenter = presentationController.lock()) presenter->present(pickerController, true);
}

void DocumentPicker::documentPicker(ui::DocumentPickerViewController&, const std::vector<base::URL>& urls) {
    // An empty pick list sends nothing to the delegate.
    if (urls.empty()) return;
    // An earlier pick is never handed over in place of this one.
    pickedDocument.reset();
    base::Error error;
    const bool read = base::FileCoordinator().coordinateReading(
        urls.front(), [this](const base::URL& url) { pickedDocument = std::make_shared<Document>(url); }, &error);
    if (!read) base::console().error("The picked file cannot be read: " + error.description);
    // Only the first URL is used. If coordination fails, pickedDocument stays null after the
    // reset, so the delegate receives nullptr.
    tell(pickedDocument);
}

void DocumentPicker::documentPickerWasCancelled(ui::DocumentPickerViewController&) { tell(nullptr); }

void DocumentPicker::tell(std::shared_ptr<Document> document) const {
    if (auto told = delegate.lock()) told->didPickDocument(std::move(document));
}

}  // namespace velk
