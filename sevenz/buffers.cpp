#include "sevenz/buffers.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/state_record.h"

namespace sevenz::buffers {

namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
// Buffers are laid a cache line apart, so that two threads filling neighbours never share one.
constexpr std::size_t spacing = 64;

std::uintptr_t round_up(std::uintptr_t value, std::uintptr_t step) {
    return (value + step - 1) & ~(step - 1);
}

}  // namespace

struct Region {
    std::uint8_t* base = nullptr;
    std::size_t size = 0;
    std::size_t used = 0;
    std::size_t live = 0;  // buffers taken and not yet given back
    bool open = true;      // its Stretch still stands, so more may be taken
};

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<Region*> regions;
    std::atomic<std::size_t> count{0};  // read without the lock: no stretch, nothing to look up
};

// Made on first use, which may come before this file's statics are made; made by them at the latest.
Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: buffers may be let go during exit
    [[maybe_unused]] static const state_record::Register r_state = GRAVINDOR_STATE_KEPT(
        "sevenz::buffers::(anonymous namespace)::registry()::",
        "every buffer lent out, each taken off as it is let go; a buffer outlives any game", r);
    return *r;
}
const bool registry_made = (registry(), true);

thread_local Region* current = nullptr;

// Under the registry's lock.
void unmap(Registry& r, Region* region) {
    ASAN_UNPOISON_MEMORY_REGION(region->base, region->size);
    ::munmap(region->base, region->size);
    r.regions.erase(std::find(r.regions.begin(), r.regions.end(), region));
    r.count = r.regions.size();
    delete region;
}

}  // namespace

void* take(std::size_t bytes) noexcept {
    Region* region = current;
    if (!region) return nullptr;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const std::size_t room = round_up(bytes, spacing);
    if (!region->open || room < bytes || room > region->size - region->used) return nullptr;
    void* p = region->base + region->used;
    region->used += room;
    ++region->live;
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
    return p;
}

bool give_back(void* p, std::size_t bytes) noexcept {
    Registry& r = registry();
    if (r.count.load(std::memory_order_acquire) == 0) return false;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    std::lock_guard lock(r.mutex);
    for (Region* region : r.regions) {
        const auto base = reinterpret_cast<std::uintptr_t>(region->base);
        if (at < base || at >= base + region->size) continue;
        ASAN_POISON_MEMORY_REGION(p, bytes);
        if (--region->live == 0 && !region->open) {
            unmap(r, region);
        } else {
            // The stretch lives on for its other buffers; the whole pages this one filled go back
            // to the system now (a stretch never takes back room it has handed out).
            const std::uintptr_t begin = round_up(at, huge_page);
            const std::uintptr_t end = (at + bytes) & ~(huge_page - 1);
            if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
        }
        return true;
    }
    return false;
}

Stretch::Stretch(std::size_t bytes) {
    if (bytes == 0 || bytes > (std::size_t{1} << 40)) return;
    const std::size_t size = round_up(bytes, huge_page);
    // Reserved with room to spare, then trimmed to start on a huge-page boundary.
    void* raw = ::mmap(nullptr, size + huge_page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) return;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t base = round_up(start, huge_page);
    if (base > start) ::munmap(raw, base - start);
    if (const std::uintptr_t tail = start + size + huge_page - (base + size); tail > 0)
        ::munmap(reinterpret_cast<void*>(base + size), tail);
    ::madvise(reinterpret_cast<void*>(base), size, MADV_HUGEPAGE);
    // Under the address sanitizer, what no buffer holds is out of bounds, as on the heap.
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<void*>(base), size);
    auto* region = new Region;
    region->base = reinterpret_cast<std::uint8_t*>(base);
    region->size = size;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.regions.push_back(region);
    r.count = r.regions.size();
    region_ = region;
}

Stretch::~Stretch() {
    if (!region_) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    region_->open = false;
    if (region_->live == 0) unmap(r, region_);
}

Use::Use(const Stretch* stretch) : before_(current) {
    current = stretch ? stretch->region_ : nullptr;
}

Use::~Use() {
    current = before_;
}

std::size_t mapped_stretches() {
    return registry().count.load();
}

}  // namespace sevenz::buffers

namespace sevenz::buffers {
namespace {
const state_record::Register sevenz_buffers_kept_state = GRAVINDOR_STATE_KEPT(
    "sevenz::buffers::(anonymous namespace)::", "each thread's own region, set and unset around the work that lends it", current);
}  // namespace
}  // namespace sevenz::buffers
