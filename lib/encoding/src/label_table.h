#pragma once

#include <string_view>

#include "../generated/index_bounds.h"
#include "encoding/encoding.h"

namespace encoding::detail {

struct label_entry {
  std::string_view label;  // lower case, as the standard lists it
  encoding target;
};

// Sorted by label, so lookup is a binary search.
extern const label_entry label_table[label_count];

}  // namespace encoding::detail
