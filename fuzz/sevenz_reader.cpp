// Feeds arbitrary bytes to the 7z reader as an in-memory archive and reads every member. Any
// outcome but a member list or a sevenz::Error (a crash, a hang, a huge allocation) is a fault.
// The seed archives in fuzz/corpus/sevenz_reader/ use the password below.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sevenz/sevenz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        sevenz::Reader reader =
            sevenz::Reader::from_memory(sevenz::Bytes(data, data + size), "fuzz.7z", "fuzz-password");
        std::vector<std::size_t> all(reader.entries().size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
        reader.read_many(all);
    } catch (const sevenz::Error&) {
    }
    return 0;
}
