// UTF-8 input handling: bytes to scalar values the way the WHATWG Encoding
// Standard's UTF-8 decoder reads them.
#pragma once

#include <string>
#include <string_view>

#include "infra/infra.h"

namespace url::detail {

using infra::is_ascii;
using infra::is_utf8;

// Appends `bytes` to `out` as well-formed UTF-8, each ill-formed sequence
// replaced by U+FFFD per maximal subpart (WHATWG Encoding, 8.1.1 UTF-8 decoder).
// When `drop_tab_newline` is set, U+0009, U+000A and U+000D are left out.
void append_well_formed_utf8(std::string& out, std::string_view bytes, bool drop_tab_newline);

}  // namespace url::detail
