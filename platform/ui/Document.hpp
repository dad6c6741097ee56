#pragma once
#include <functional>
#include <optional>
#include <string>

#include <velk/base/Data.hpp>
#include <velk/base/Error.hpp>
#include <velk/base/Export.hpp>
#include <velk/base/Object.hpp>
#include <velk/base/URL.hpp>

namespace velk::ui {

// A document kept in a file: opening reads the file and hands its bytes to load(); saving writes what
// contents() gives. Completions run on the main queue. Main thread only.
class VELK_EXPORT Document : public base::Object {
public:
    explicit Document(base::URL fileURL);
    std::string className() const override { return "Document"; }

    const base::URL& fileURL() const { return fileURL_; }
    // The file's type identifier, from its extension.
    std::string fileType() const;

    void open(std::function<void(bool success)> completion);
    // Writes to `url` (the document's own file when none), replacing it atomically.
    void save(const std::optional<base::URL>& url, std::function<void(bool success)> completion);

    // The bytes to write; none, with `error`, when there is nothing sound to write.
    virtual std::optional<base::Data> contents(const std::string& typeName, base::Error* error) = 0;
    // Takes the bytes read; false, with `error`, to fail the open.
    virtual bool load(const base::Data& contents, const std::string& typeName, base::Error* error) = 0;

    // Why the last open or save failed.
    const std::optional<base::Error>& lastError() const { return lastError_; }

private:
    void finish(bool success, std::function<void(bool)> completion);

    base::URL fileURL_;
    std::optional<base::Error> lastError_;
};

}  // namespace velk::ui
