/*
 * Callbacks a document picker makes when a pick ends: the chosen file addresses, or a cancel,
 * which does nothing unless overridden.
 */
#pragma once
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/base/URL.hpp>

namespace velk::ui {

class DocumentPickerViewController;

// Told what a document picker's user chose.
class VELK_EXPORT DocumentPickerDelegate {
public:
    virtual ~DocumentPickerDelegate() = default;
    virtual void documentPicker(DocumentPickerViewController& controller, const std::vector<base::URL>& urls) = 0;
    virtual void documentPickerWasCancelled(DocumentPickerViewController&) {}
};

}  // namespace velk::ui
