// A value the builder writes into the data, with the words its menus offer it under. The builder's
// fixed tables of kinds, roles and moments are arrays of these.
#pragma once

#include <string_view>

namespace builder {

struct Labelled {
    std::string_view label, key;
};

}  // namespace builder
