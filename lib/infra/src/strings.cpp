/*
 * Copies the input, then lowers only ASCII capitals A to Z, in place.
 */
#include "infra/infra.h"

namespace infra {

std::string ascii_lowercase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_ascii_lower(c);
  return out;
}

}  // namespace infra
