#include <velk/agent/WindowSnapshot.hpp>

#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/ui/Window.hpp>

namespace velk {

std::optional<base::URL> WindowSnapshot::write(ui::Window& window) {
    const std::optional<base::Data> jpeg = window.snapshot().jpegData(kJPEGQuality);
    if (!jpeg) {
        base::console().error("Screenshot could not be encoded");
        return std::nullopt;
    }
    auto& files = base::FileManager::defaultManager();
    const std::string path = files.documentsDirectory() + "/" + kFileName;
    base::Error error;
    if (!files.write(path, std::string_view(jpeg->data(), jpeg->size()), &error)) {
        base::console().error("Screenshot could not be saved: " + error.description);
        return std::nullopt;
    }
    return base::URL::fileURL(path);
}

}  // namespace velk
