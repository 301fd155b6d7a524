// decode_bytes LABEL < BYTES: decodes standard input as the encoding LABEL
// names (WHATWG Encoding, 4.2 get an encoding; 6 decode, so a byte order
// mark wins over the label) and writes the text as UTF-8. Malformed input
// becomes U+FFFD, as the standard's replacement mode has it.
#include <encoding/encoding.h>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: decode_bytes LABEL < BYTES\n");
    return 2;
  }
  const auto e = encoding::get_encoding(argv[1]);
  if (!e) {
    std::fprintf(stderr, "decode_bytes: '%s' is not the label of an encoding\n", argv[1]);
    return 1;
  }
  std::string bytes(std::istreambuf_iterator<char>(std::cin), {});
  const std::string text = encoding::decode_owned(std::move(bytes), *e);
  const std::string_view name = encoding::name(*e);
  std::fprintf(stderr, "decode_bytes: decoded as %.*s\n", static_cast<int>(name.size()),
               name.data());
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::ferror(stdout) != 0 ? 1 : 0;
}
