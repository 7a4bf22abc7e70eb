// Integer helpers the portrait painters share (inside art2d only).
#pragma once

#include <cstdint>

#include "base/pyrules.h"

namespace portraits::painting {

// Negative offsets divide toward minus infinity, so a shape at (side * v) div 3 sits one pixel
// further out on the left than on the right; the portraits keep that.
inline int fdiv(int a, int b) {
    return static_cast<int>(py::floordiv(int64_t{a}, int64_t{b}));
}

// int() of a measure: toward zero.
inline int part(double x) {
    return static_cast<int>(x);
}

}  // namespace portraits::painting
