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
        // Written in place, each byte kept unless it is a tab or newline.
        const std::size_t start = out.size();
        out.resize(start + run.size());
        char* w = out.data() + start;
        for (const char c : run) {
          *w = c;
          w += c != '\t' && c != '\n' && c != '\r';
        }
        out.resize(static_cast<std::size_t>(w - out.data()));
      },
      [&] { out.append(infra::replacement_character_utf8); });
}

}  // namespace url::detail
