/*
 * Declares what a photo-library picker calls when it finishes. Cancelling has an empty default, so
 * only finishing must be implemented.
 */
#pragma once
#include <velk/base/Export.hpp>
#include <velk/ui/ImagePickerInfo.hpp>

namespace velk::ui {

class ImagePickerController;

// Told what a photo-library picker's user chose.
class VELK_EXPORT ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPicking(ImagePickerController& picker, const ImagePickerInfo& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

}  // namespace velk::ui
