// The byte buffers that archive members are read into. A large read asks the system for fresh
// memory for every member it keeps, tens of megabytes at a time; taken in 4 KiB pages, faulting them
// in, clearing them and handing them back costs the kernel nearly a tenth of the decoding. So the
// members of one large read are laid end to end in one stretch of 2 MiB pages (a `Stretch`), which
// lives on until the last of its buffers is let go. Outside a read the buffers are ordinary ones
// from the heap: `Bytes` is a std::vector whose allocator knows the two kinds apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sevenz {

namespace buffers {

// Only buffers of at least this size are ever taken from a stretch.
inline constexpr std::size_t smallest_from_stretch = std::size_t{64} << 10;

// From the thread's open stretch when it has room for `bytes`; null otherwise.
void* take(std::size_t bytes) noexcept;
// True when `p` came from a stretch, which then forgets it.
bool give_back(void* p, std::size_t bytes) noexcept;

struct Region;

// Room for `bytes` of buffers in 2 MiB pages, reserved now and faulted in as they are written. The
// stretch stays mapped after the Stretch is destroyed for as long as any buffer taken from it lives.
class Stretch {
  public:
    explicit Stretch(std::size_t bytes);
    Stretch(const Stretch&) = delete;
    Stretch& operator=(const Stretch&) = delete;
    ~Stretch();
    // False when the system would not map it: the buffers then come from the heap.
    bool mapped() const { return region_ != nullptr; }

  private:
    friend class Use;
    Region* region_ = nullptr;
};

// While one lives, large buffers allocated on this thread come out of the stretch, as long as it has
// room; with no stretch (null), out of the heap. Nests: the inner one holds until it ends. It must
// end before its Stretch does.
class Use {
  public:
    explicit Use(const Stretch* stretch);
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use();

  private:
    Region* before_;
};

// How many stretches are mapped now, for the tests.
std::size_t mapped_stretches();

}  // namespace buffers

template <class T>
struct BufferAllocator {
    using value_type = T;
    BufferAllocator() = default;
    template <class U>
    constexpr BufferAllocator(const BufferAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= buffers::smallest_from_stretch)
            if (void* p = buffers::take(bytes)) return static_cast<T*>(p);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= buffers::smallest_from_stretch && buffers::give_back(p, bytes)) return;
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    friend bool operator==(const BufferAllocator&, const BufferAllocator<U>&) noexcept {
        return true;
    }
};

using Bytes = std::vector<std::uint8_t, BufferAllocator<std::uint8_t>>;

}  // namespace sevenz
