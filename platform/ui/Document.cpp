/*
 * Reads and writes a document's file through the default file manager, passing the bytes between
 * the file and the subclass's load() and contents() hooks, typed by the file's extension. Each
 * open or save stores its error, or clears it on success, before the completion is queued.
 */
#include <velk/ui/Document.hpp>

#include <utility>

#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/ui/UniformType.hpp>

namespace velk::ui {

Document::Document(base::URL fileURL) : fileURL_(std::move(fileURL)) {}

std::string Document::fileType() const { return UniformType::forFileName(fileURL_.path()); }

void Document::finish(bool success, std::function<void(bool)> completion) {
    if (!completion) return;
    // Posted to the main run loop rather than called here, so the completion runs after open or
    // save has returned, even when it failed at once.
    base::RunLoop::main().async([completion = std::move(completion), success] { completion(success); });
}

void Document::open(std::function<void(bool success)> completion) {
    base::Error error;
    std::optional<base::Data> bytes = base::FileManager::defaultManager().contents(fileURL_.path(), &error);
    // load() is skipped when the read failed, so `error` then holds the read's error.
    const bool loaded = bytes && load(*bytes, fileType(), &error);
    lastError_ = loaded ? std::nullopt : std::optional<base::Error>(error);
    finish(loaded, std::move(completion));
}

void Document::save(const std::optional<base::URL>& url, std::function<void(bool success)> completion) {
    const base::URL& target = url ? *url : fileURL_;
    base::Error error;
    std::optional<base::Data> bytes = contents(fileType(), &error);
    const bool saved = bytes && base::FileManager::defaultManager().write(target.path(), *bytes, &error);
    lastError_ = saved ? std::nullopt : std::optional<base::Error>(error);
    finish(saved, std::move(completion));
}

}  // namespace velk::ui
