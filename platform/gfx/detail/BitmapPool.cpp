#include <velk/gfx/detail/BitmapPool.hpp>

#include <algorithm>
#include <mutex>

namespace velk::gfx::detail {
namespace {

constexpr std::size_t kSmallest = 1 << 20;  // small buffers are cheap to get anew
constexpr std::size_t kKept = 4;

// Never destroyed: an image freed while the process exits (in a task the run loop drops) still gives its buffer back.
std::mutex& poolMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<std::vector<std::uint8_t>>& kept() {
    static auto* buffers = new std::vector<std::vector<std::uint8_t>>;
    return *buffers;
}

}  // namespace

std::vector<std::uint8_t> BitmapPool::take(std::size_t size, bool zeroed) {
    if (size >= kSmallest) {
        std::lock_guard lock(poolMutex());
        auto& buffers = kept();
        // One of the same size first: growing a smaller one would write zeros over the difference.
        auto fit = std::find_if(buffers.begin(), buffers.end(), [size](const auto& b) { return b.size() == size; });
        if (fit == buffers.end())
            fit = std::find_if(buffers.begin(), buffers.end(), [size](const auto& b) { return b.capacity() >= size; });
        if (fit != buffers.end()) {
            std::vector<std::uint8_t> bytes = std::move(*fit);
            buffers.erase(fit);
            bytes.resize(size);
            if (zeroed) std::fill(bytes.begin(), bytes.end(), 0);
            return bytes;
        }
    }
    return std::vector<std::uint8_t>(size, 0);
}

void BitmapPool::give(std::vector<std::uint8_t>&& bytes) {
    if (bytes.capacity() < kSmallest) return;
    std::lock_guard lock(poolMutex());
    auto& buffers = kept();
    if (buffers.size() == kKept) buffers.erase(buffers.begin());  // the oldest goes
    buffers.push_back(std::move(bytes));
}

void BitmapPool::reserve(std::size_t size, std::size_t count) {
    if (size < kSmallest) return;
    count = std::min(count, kKept);
    std::size_t missing = 0;
    {
        std::lock_guard lock(poolMutex());
        const auto& buffers = kept();
        const auto have = static_cast<std::size_t>(
            std::count_if(buffers.begin(), buffers.end(), [size](const auto& b) { return b.size() == size; }));
        missing = count > have ? count - have : 0;
    }
    for (; missing > 0; --missing) give(std::vector<std::uint8_t>(size, 0));
}

}  // namespace velk::gfx::detail
