/*
 * Turns the picking service's answer into delegate calls. The picked file is described as a movie
 * or a picture from its file name's uniform type.
 */
#include <velk/ui/ImagePickerController.hpp>


namespace velk::ui {

ImagePickerController::ImagePickerController() : PickerViewController("Photos") {}

PickingService::Request ImagePickerController::pickingRequest() const {
    return {PickingService::Request::Source::photoLibrary, mediaTypes, false};
}

// Only the file name's type decides the kind, so anything that does not conform to movie is
// treated as a picture and decoded from disk.
ImagePickerInfo ImagePickerController::info(const base::URL& file) {
    ImagePickerInfo info;
    const std::string type = UniformType::forFileName(file.path());
    if (UniformType::conforms(type, UniformType::kMovie)) {
        info.mediaType = UniformType::kMovie;
        info.mediaURL = file;
        return info;
    }
    info.mediaType = UniformType::kImage;
    info.imageURL = file;
    info.originalImage = gfx::Image::contentsOfFile(file.path());
    return info;
}

// A delegate that is gone is told nothing. A null result and an empty list both count as a cancel,
// and of several files only the first is reported.
void ImagePickerController::didFinish(std::optional<std::vector<base::URL>> picked) {
    auto told = delegate.lock();
    if (!told) return;
    if (picked && !picked->empty()) {
        told->imagePickerControllerDidFinishPicking(*this, info(picked->front()));
    } else {
        told->imagePickerControllerDidCancel(*this);
    }
}

}  // namespace velk::ui
