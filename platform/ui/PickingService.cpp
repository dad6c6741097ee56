/*
 * Holds one process-wide, replaceable handler under a mutex. pick copies the handler under the
 * lock and calls it outside, and cancels at once with a console error when no handler is set.
 * Request::fileExtensions and accepts map content types through UniformType. folder builds a
 * handler that picks from a directory's files and remembers its place between picks.
 */
#include <velk/ui/PickingService.hpp>

#include <algorithm>
#include <memory>

#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/ui/UniformType.hpp>

namespace velk::ui {

PickingService& PickingService::shared() {
    static PickingService service;
    return service;
}

void PickingService::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void PickingService::pick(const Request& request, Answer answer) const {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        // The handler is called outside the lock, so it can call setHandler or run long without
        // blocking others.
        handler = handler_;
    }
    if (!handler) {
        base::console().error("No file picker is set (PickingService::setHandler), so the pick is cancelled");
        // The cancel is given at once, on the caller's thread.
        answer(std::nullopt);
        return;
    }
    handler(request, std::move(answer));
}

std::vector<std::string> PickingService::Request::fileExtensions() const {
    std::vector<std::string> extensions;
    for (const std::string& type : contentTypes) {
        for (std::string& extension : UniformType::extensions(type)) {
            // An extension covered by two types is listed once, at its first place.
            if (std::ranges::find(extensions, extension) == extensions.end()) extensions.push_back(std::move(extension));
        }
    }
    return extensions;
}

bool PickingService::accepts(const Request& request, const std::string& fileName) {
    if (request.contentTypes.empty()) return true;
    const std::string type = UniformType::forFileName(fileName);
    return std::ranges::any_of(request.contentTypes,
                               [&type](const std::string& wanted) { return UniformType::conforms(type, wanted); });
}

PickingService::Handler PickingService::folder(std::string path) {
    // Which file of the folder the next pick starts after, shared by the handler's copies.
    auto picked = std::make_shared<std::size_t>(0);
    return [path = std::move(path), picked](const Request& request, Answer answer) {
        auto& files = base::FileManager::defaultManager();
        std::vector<std::string> names = files.contentsOfDirectory(path);
        // Sorting gives name order whatever order the directory lists its entries in.
        std::ranges::sort(names);
        std::vector<base::URL> matching;
        std::vector<std::size_t> places;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string full = path + "/" + names[i];
            bool isDirectory = false;
            // places records each match's index in the full sorted list, so the remembered place
            // stays correct when the files between matches do not match.
            if (files.fileExists(full, &isDirectory) && !isDirectory && accepts(request, names[i])) {
                matching.push_back(base::URL::fileURL(full));
                places.push_back(i);
            }
        }
        if (matching.empty()) {
            answer(std::nullopt);
            return;
        }
        // A multiple selection gets every match and leaves the place unchanged.
        if (request.allowsMultipleSelection) {
            answer(matching);
            return;
        }
        // The first match after the last file handed out, wrapping round.
        const auto next = std::ranges::find_if(places, [&](std::size_t place) { return place >= *picked; });
        const std::size_t index = next == places.end() ? 0 : static_cast<std::size_t>(next - places.begin());
        *picked = places[index] + 1;
        answer(std::vector<base::URL>{matching[index]});
    };
}

}  // namespace velk::ui
