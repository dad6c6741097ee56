#include <velk/gfx/detail/BitmapPool.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace velk::gfx::detail {
namespace {

constexpr std::size_t kSmallest = 1 << 20;  // small buffers are cheap to get anew
constexpr std::size_t kKept = 4;
// Outside a reserve: the one a host's next frame takes, as its last frame is freed once the next one is drawn.
constexpr std::size_t kKeptUnreserved = 1;
// Four pictures of a window of any size (see Image::kMaxPicturePixels).
constexpr std::size_t kKeptBytes = 64 << 20;
// The cleaner looks up between blocks, so a drawing that needs the buffer it is clearing waits for one block only.
constexpr std::size_t kClearBlock = 256 * 1024;

struct Kept {
    std::vector<std::uint8_t> bytes;
    std::size_t zeroed = 0;
    bool clear = false;

    bool waitsForClearing() const { return clear && zeroed < bytes.size(); }
};

// Freed memory of large buffers can stay with the allocator (once one is freed, glibc serves the next ones from its
// heap, where a free keeps the pages); this hands whole free pages back.
void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Frees a buffer for good, its whole pages handed back first: freed into the top of a thread's heap, glibc keeps
// them resident, and malloc_trim leaves those alone.
void letGo(std::vector<std::uint8_t>& bytes) {
#if defined(__linux__)
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
    const std::uintptr_t first = (start + page - 1) / page * page, end = (start + bytes.capacity()) / page * page;
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
#endif
    bytes = {};
}

void letGo(std::vector<Kept>& gone) {
    for (Kept& k : gone) letGo(k.bytes);
    gone.clear();
}

struct Pool {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Kept> kept;  // oldest first
    // The one being cleared, out of `kept` meanwhile.
    bool clearing = false;
    std::size_t clearingCapacity = 0;
    // Set by a release while a buffer is being cleared: it is let go, not kept, once its block is done.
    bool dropCleared = false;
    std::atomic<bool> wanted = false;
    // From a reserve to the next release. Outside that time one buffer at most is kept (the host's own frames before
    // the agent's screens open or after they close), so the process holds the same then.
    bool reserved = false;
    std::once_flag cleanerStarted;

    // Zeroes what is given back to be cleared, a block at a time, until a drawing wants the buffer.
    void clean() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return std::ranges::any_of(kept, &Kept::waitsForClearing); });
            auto found = std::ranges::find_if(kept, &Kept::waitsForClearing);
            Kept work = std::move(*found);
            kept.erase(found);
            clearing = true;
            clearingCapacity = work.bytes.capacity();
            wanted = false;
            lock.unlock();
            while (work.zeroed < work.bytes.size() && !wanted.load(std::memory_order_relaxed)) {
                const std::size_t block = std::min(kClearBlock, work.bytes.size() - work.zeroed);
                std::memset(work.bytes.data() + work.zeroed, 0, block);
                work.zeroed += block;
            }
            lock.lock();
            clearing = false;
            changed.notify_all();
            if (std::exchange(dropCleared, false)) {
                lock.unlock();
                letGo(work.bytes);
                returnFreedMemory();
                lock.lock();
                continue;
            }
            // One handed over half cleared is left for the drawing that wants it, not taken up again.
            if (wanted) work.clear = false;
            std::vector<Kept> gone = keep(std::move(work));
            if (gone.empty()) continue;
            lock.unlock();
            letGo(gone);
            lock.lock();
        }
    }

    // The buffer being cleared counts as kept unless a release lets it go.
    bool keepsCleared() const { return clearing && !dropCleared; }

    std::size_t bytes() const {
        std::size_t total = keepsCleared() ? clearingCapacity : 0;
        for (const Kept& k : kept) total += k.bytes.capacity();
        return total;
    }

    // Takes the entry in, letting the oldest go while there are too many or they take too much; one too large to
    // keep at all is let go itself, as is one given outside a reserve while another is being cleared. What is let go
    // is returned, to be freed outside the lock.
    std::vector<Kept> keep(Kept entry) {
        std::vector<Kept> gone;
        const std::size_t most = reserved ? kKept : kKeptUnreserved;
        if (entry.bytes.capacity() > kKeptBytes || (keepsCleared() && most == 1)) {
            gone.push_back(std::move(entry));
            return gone;
        }
        while (!kept.empty() &&
               (kept.size() + (keepsCleared() ? 1 : 0) >= most || bytes() + entry.bytes.capacity() > kKeptBytes)) {
            gone.push_back(std::move(kept.front()));
            kept.erase(kept.begin());
        }
        const bool clear = entry.waitsForClearing();
        kept.push_back(std::move(entry));
        if (!clear) return gone;
        // Detached: the pool outlives every thread, and the process's end stops it wherever it is.
        std::call_once(cleanerStarted, [this] { std::thread([this] { clean(); }).detach(); });
        changed.notify_all();
        return gone;
    }
};

// Never destroyed: an image freed while the process exits (in a task the run loop drops) still gives its buffer back.
Pool& pool() {
    static auto* instance = new Pool;
    return *instance;
}

// Whether a buffer of that capacity serves `size` bytes: a small picture kept a long time (a tile's preview) in a
// window-sized buffer would leave the window's frames one buffer short.
bool fits(std::size_t capacity, std::size_t size) { return capacity >= size && capacity / 2 <= size; }

// Of the buffers that fit `size` bytes, one of that size first (growing a smaller one would write zeros over the
// difference), then the one with the most already zeroed, then the newest: its pages are the likeliest still in the
// processor's caches.
std::vector<Kept>::iterator bestFit(std::vector<Kept>& kept, std::size_t size) {
    auto best = kept.end();
    const auto rank = [size](const Kept& k) { return std::make_pair(k.bytes.size() == size, std::min(k.zeroed, size)); };
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (fits(it->bytes.capacity(), size) && (best == kept.end() || rank(*it) >= rank(*best))) best = it;
    }
    return best;
}

}  // namespace

BitmapPool::Buffer BitmapPool::take(std::size_t size, bool zeroed) {
    if (size >= kSmallest) {
        Pool& p = pool();
        std::unique_lock lock(p.mutex);
        for (;;) {
            if (auto fit = bestFit(p.kept, size); fit != p.kept.end()) {
                Buffer buffer{std::move(fit->bytes), std::min(fit->zeroed, size)};
                p.kept.erase(fit);
                lock.unlock();
                buffer.bytes.resize(size);
                if (zeroed) {
                    std::fill(buffer.bytes.begin() + static_cast<std::ptrdiff_t>(buffer.zeroed), buffer.bytes.end(), 0);
                    buffer.zeroed = size;
                }
                return buffer;
            }
            // Waiting for the cleaner's block beats a fresh buffer's page faults.
            if (!p.keepsCleared() || !fits(p.clearingCapacity, size)) break;
            p.wanted = true;
            p.changed.wait(lock, [&p] { return !p.clearing; });
        }
    }
    return {std::vector<std::uint8_t>(size, 0), size};
}

void BitmapPool::give(std::vector<std::uint8_t>&& bytes, bool clear) {
    if (bytes.capacity() < kSmallest) return;
    Pool& p = pool();
    std::vector<Kept> gone;
    {
        std::lock_guard lock(p.mutex);
        gone = p.keep({std::move(bytes), 0, clear});
    }
    letGo(gone);
}

void BitmapPool::reserve(std::size_t size, std::size_t count) {
    if (size < kSmallest) return;
    count = std::min({count, kKept, kKeptBytes / size});
    Pool& p = pool();
    std::size_t missing = 0;
    {
        std::lock_guard lock(p.mutex);
        p.reserved = true;
        const auto have = static_cast<std::size_t>(
            std::ranges::count_if(p.kept, [size](const Kept& k) { return k.bytes.size() == size; }));
        missing = count > have ? count - have : 0;
    }
    for (; missing > 0; --missing) {
        std::vector<std::uint8_t> bytes(size, 0);
        std::vector<Kept> gone;
        {
            std::lock_guard lock(p.mutex);
            gone = p.keep({std::move(bytes), size, false});
        }
        letGo(gone);
    }
}

void BitmapPool::release() {
    Pool& p = pool();
    std::vector<Kept> gone;
    {
        std::lock_guard lock(p.mutex);
        gone = std::move(p.kept);
        p.kept.clear();
        // The newest stays, as one given back from here on would: the process holds what it held before the reserve.
        if (!gone.empty()) {
            p.kept.push_back(std::move(gone.back()));
            gone.pop_back();
        }
        p.dropCleared = p.clearing;
        p.reserved = false;
    }
    letGo(gone);
    returnFreedMemory();
}

std::size_t BitmapPool::keptBytes() {
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    return p.bytes();
}

}  // namespace velk::gfx::detail
