#include "utf8.h"

namespace url::detail {

void append_well_formed_utf8(std::string& out, std::string_view bytes, bool drop_tab_newline) {
  out.reserve(out.size() + bytes.size());
  infra::utf8_decode_without_bom(
      bytes,
      [&](std::string_view run) {
        if (!drop_tab_newline) {
          out.append(run);
          return;
        }
        for (const char c : run) {
          if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
        }
      },
      [&] { out.append(infra::replacement_character_utf8); });
}

}  // namespace url::detail
