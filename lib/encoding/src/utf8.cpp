// UTF-8 decoder (WHATWG Encoding, section 8.1.1).
//
// infra's "UTF-8 decode without BOM" hands over the well-formed stretches,
// found by its validator, which skips ASCII sixteen bytes at a time; only at
// an ill-formed sequence does the standard's decoder step run, which yields
// exactly one U+FFFD per maximal subpart.

#include "decoders.h"
#include "infra/infra.h"

namespace encoding::detail {

void decode_utf_8(bytes_view in, utf8_sink& out) {
  infra::utf8_decode_without_bom(
      std::string_view(reinterpret_cast<const char*>(in.data()), in.size()),
      [&](std::string_view run) {
        out.append(reinterpret_cast<const unsigned char*>(run.data()), run.size());
      },
      [&] { out.put_error(); });
}

}  // namespace encoding::detail
