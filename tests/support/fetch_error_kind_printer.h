// GoogleTest shows a fetch error's kind by its words ("error sending
// request"), so that an EXPECT_EQ on kinds says which kind came instead.
#pragma once

#include <ostream>

#include "page_fetch/page_fetch.h"

namespace authorsift {

inline void PrintTo(fetch_error_kind kind, std::ostream* out) { *out << kind_text(kind); }

}  // namespace authorsift
