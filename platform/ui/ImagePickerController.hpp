#pragma once
#include <memory>
#include <string>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/ui/ImagePickerControllerDelegate.hpp>
#include <velk/ui/PickerViewController.hpp>
#include <velk/ui/UniformType.hpp>

namespace velk::ui {

// Lets the user choose one picture or movie from the photo library, as the picking service decides. Ask the
// photo-library permission first; the picker itself does not.
class VELK_EXPORT ImagePickerController : public PickerViewController {
public:
    ImagePickerController();
    std::string className() const override { return "ImagePickerController"; }

    // UniformType identifiers offered; pictures only unless changed.
    std::vector<std::string> mediaTypes{UniformType::kImage};
    std::weak_ptr<ImagePickerControllerDelegate> delegate;

    // The info for a picked file: a movie gives its address, a picture its address and the decoded picture.
    static ImagePickerInfo info(const base::URL& file);

protected:
    PickingService::Request pickingRequest() const override;
    void didFinish(std::optional<std::vector<base::URL>> picked) override;
};

}  // namespace velk::ui
