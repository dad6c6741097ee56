#include <velk/base/PageWarmup.hpp>

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <thread>

namespace velk::base {
namespace {

std::uintptr_t pageSize() { return static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)); }

// Reads a byte of each read-only page of the library loaded at `base`: bytes between constants too, which the
// sanitizers would take for an overflow.
__attribute__((no_sanitize("address", "thread"))) int readPages(dl_phdr_info* info, std::size_t, void* base) {
    if (reinterpret_cast<void*>(info->dlpi_addr) != base) return 0;
    const std::uintptr_t page = pageSize();
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        // Code and constants only: nothing else writes them while they are read.
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) || page == 0) continue;
        const std::uintptr_t start = (info->dlpi_addr + segment.p_vaddr) & ~(page - 1);
        const std::uintptr_t end = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
        for (std::uintptr_t at = start; at < end; at += page) {
            (void)*reinterpret_cast<const volatile char*>(at);
        }
    }
    return 1;
}

}  // namespace

void PageWarmup::mainHeapTop() {
#ifdef MADV_POPULATE_WRITE
    // The allocator extends the heap by what it needs plus a pad it touches only as it hands it out.
    constexpr std::uintptr_t kReach = 256 * 1024;
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t page = pageSize();
    if (end == static_cast<std::uintptr_t>(-1) || page == 0 || end % page != 0) return;
    // A heap smaller than the reach: halved until the range lies within it. Pages already there stay as they are.
    for (std::uintptr_t reach = kReach; reach >= page; reach /= 2) {
        if (end > reach && ::madvise(reinterpret_cast<void*>(end - reach), reach, MADV_POPULATE_WRITE) == 0) return;
    }
#endif
}

void PageWarmup::thisLibrary() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&PageWarmup::thisLibrary), &info) == 0 || !info.dli_fbase) return;
    ::dl_iterate_phdr(readPages, info.dli_fbase);
}

void PageWarmup::thisLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { std::thread(&PageWarmup::thisLibrary).detach(); });
}

}  // namespace velk::base
