#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <velk/base/Error.hpp>
#include <velk/base/Export.hpp>
#include <velk/base/Value.hpp>
#include <velk/gfx/Image.hpp>

namespace velk::gfx {

// A folder of resources: images, interface files, texts. A bundle whose folder is unset or missing finds nothing.
class VELK_EXPORT Bundle {
public:
    explicit Bundle(std::string path = {});

    // The framework's own resources: $VELK_RESOURCES_DIR, else resources/ beside the library (or the program
    // it is linked into), else share/velk/resources in its folder or the nearest folder above; setPath() overrides.
    static Bundle& framework();
    // The host's bundle: the folder the host names with setPath(); none at first.
    static Bundle& main();

    std::string path() const;
    void setPath(std::string path);
    bool exists() const;

    // <name>.<extension> in the subdirectory (or the top); none when absent. `extension` may be empty.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& extension,
                                               const std::string& subdirectory = {}) const;
    // The folder <name>.<extension> in the subdirectory (or the top), such as a language's "en.lproj".
    std::optional<std::string> pathForDirectory(const std::string& name, const std::string& extension,
                                                const std::string& subdirectory = {}) const;
    // The text for the key in <table>.strings at the bundle's top (a language folder opened as a bundle).
    // When the table lacks the key or cannot be read: `value`, or the key itself when `value` is empty.
    std::string localizedString(const std::string& key, const std::string& value = {},
                                const std::string& table = "Localizable") const;
    // name.png, name@2x.png, name@3x.png (in images/ or at the top): the file for `screenScale`
    // first, then larger ones, then smaller; the image gets the file's scale. None when absent or unreadable.
    std::optional<Image> image(const std::string& name, double screenScale = 1) const;
    // A JSON file (object or array at the top), shared with every reader of it until the file changes; none with a
    // reason when absent or malformed.
    std::shared_ptr<const base::Value> json(const std::string& name, const std::string& subdirectory = {},
                                            base::Error* error = nullptr) const;

private:
    mutable std::mutex mutex_;
    std::string path_;
};

}  // namespace velk::gfx
