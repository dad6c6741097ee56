#include <velk/base/detail/ThreadHeap.hpp>

#include <array>
#include <cstdlib>
#include <cstring>

namespace velk::base::detail {
namespace {

// In blocks under the size the allocator maps on its own, and in all below the size at which it gives memory
// back, so the pages stay with the thread's heap once freed.
constexpr std::size_t kBlock = 16 * 1024;
constexpr std::size_t kBlocks = 6;

}  // namespace

void ThreadHeap::prepare() {
    std::array<void*, kBlocks> blocks{};
    for (void*& block : blocks) {
        block = std::malloc(kBlock);
        if (block) std::memset(block, 0, kBlock);
        // Keeps the compiler from dropping the allocation as unused.
        asm volatile("" : : "r"(block) : "memory");
    }
    for (void* block : blocks) std::free(block);
}

}  // namespace velk::base::detail
