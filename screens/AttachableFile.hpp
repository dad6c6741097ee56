#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <velk/base/URL.hpp>
#include <velk/base/Value.hpp>

namespace velk::ui {
class Window;
}

namespace velk {

// Whether a picked file can go with a report: a readable regular file with bytes, within the upload limit. Checked
// when the file is picked, so the user hears why at once rather than after a failed upload.
class AttachableFile {
public:
    // What the user is told when the file cannot be attached; none when it can.
    static std::optional<std::string> refusal(const base::URL& url, std::int64_t limitBytes, long long limitMB);
    // Checks a file a picker gave against the configuration reply's upload limit (the report form's default when it
    // gives none) and shows the refusal on `window` once the picker has gone; true when the file may be attached.
    static bool admit(const base::URL& url, const base::Value& detailDictionay,
                      const std::shared_ptr<ui::Window>& window);
};

}  // namespace velk
