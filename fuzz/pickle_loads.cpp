// Feeds arbitrary bytes to the pickle reader. A stream it accepts must write back and read again to the
// same bytes, and print as JSON or be refused as not JSON; a stream it refuses must raise pickle::Error.
// Anything else (a crash, a hang, a huge allocation, a leak) is a fault. The seeds in
// fuzz/corpus/pickle_loads/ are python3-written streams of protocols 0 to 5 naming the class grid_map.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/pickle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        pickle::allow_class("grid_map");
        return true;
    }();
    (void)registered;
    try {
        PyValue value = pickle::loads(std::string_view(reinterpret_cast<const char*>(data), size));
        std::string once = pickle::dumps(value);
        if (pickle::dumps(pickle::loads(once)) != once) __builtin_trap();
        try {
            pickle::to_json_text(value);
        } catch (const std::invalid_argument&) {
        }
        (void)value.repr();
    } catch (const pickle::Error&) {
    }
    PyValue::collect_cycles();
    return 0;
}
