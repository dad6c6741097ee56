#include <velk/agent/WindowSnapshot.hpp>

#include <atomic>
#include <cmath>

#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/SerialQueue.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

std::string snapshotPath() { return base::FileManager::defaultManager().documentsDirectory() + "/" + WindowSnapshot::kFileName; }

bool encodeAndWrite(const gfx::Image& picture, const std::string& path) {
    const std::optional<base::Data> jpeg = picture.jpegData(WindowSnapshot::kJPEGQuality);
    if (!jpeg) {
        base::console().error("Screenshot could not be encoded");
        return false;
    }
    base::Error error;
    if (!base::FileManager::defaultManager().write(path, std::string_view(jpeg->data(), jpeg->size()), &error)) {
        base::console().error("Screenshot could not be saved: " + error.description);
        return false;
    }
    return true;
}

base::SerialQueue& writer() {
    static base::SerialQueue queue("velk.agent.snapshots");
    return queue;
}

// Pictures handed to the writer and not yet in their file; readers skip the wait when none is.
std::atomic<int> pendingWrites{0};
// Releases handed to the writer and not yet done: waited for too, but no file is on its way.
std::atomic<int> pendingReleases{0};

}  // namespace

std::optional<base::URL> WindowSnapshot::write(ui::Window& window) {
    waitForWrites();  // an earlier picture still on the queue must not replace this one afterwards
    const std::string path = snapshotPath();
    if (!encodeAndWrite(window.snapshot(), path)) {
        return std::nullopt;
    }
    return base::URL::fileURL(path);
}

std::optional<base::URL> WindowSnapshot::writeInBackground(ui::Window& window, std::function<void()> failed) {
    gfx::Image picture = window.snapshot();
    if (picture.isEmpty()) {
        base::console().error("Screenshot could not be encoded");
        return std::nullopt;
    }
    const std::string path = snapshotPath();
    pendingWrites.fetch_add(1);
    writer().async([picture = std::move(picture), path, failed = std::move(failed)]() mutable {
        if (!encodeAndWrite(picture, path) && failed) {
            base::RunLoop::main().async(std::move(failed));
        }
        // Its buffer back before the write counts as done: whoever waits for it (the preview) takes one next.
        picture = gfx::Image();
        pendingWrites.fetch_sub(1);
    });
    return base::URL::fileURL(path);
}

void WindowSnapshot::prepare(const ui::Window& window) {
    const gfx::Size size = window.bounds().size;
    const double scale = window.pictureScale();
    // Rounded as a canvas rounds, so that the bitmaps readied are the size drawn.
    const auto pixels = [scale](double points) { return static_cast<int>(std::ceil(points * scale - 1e-6)); };
    // The picture, the frame drawn while it is encoded and the preview's decoded copy.
    constexpr int kBitmaps = 3;
    writer().async([width = pixels(size.width), height = pixels(size.height)] {
        gfx::Image::reserve(width, height, kBitmaps);
    });
}

void WindowSnapshot::releaseMemory() {
    pendingReleases.fetch_add(1);  // counted, so that waitForWrites() returns with the memory back
    writer().async([] {
        gfx::Image::releaseKept();
        pendingReleases.fetch_sub(1);
    });
}

void WindowSnapshot::waitForWrites() {
    if (pendingWrites.load() > 0 || pendingReleases.load() > 0) {
        writer().sync([] {});
    }
}

// The documents folder is kept absolute and normal, so the path the writer hands out is spelt as this one.
bool WindowSnapshot::isWriting(const base::URL& address) {
    return pendingWrites.load() > 0 && address.isFileURL() && address.path() == snapshotPath();
}

}  // namespace velk
