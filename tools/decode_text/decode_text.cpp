// decode-text [--content-type VALUE]: reads a response body on standard input
// and writes the page text it decodes to on standard output, exactly as a
// page fetch would. Without --content-type the response has no such field.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "response_text/response_text.h"
#include "tool_io.h"

int main(int argc, char** argv) {
  std::optional<std::string> content_type;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--content-type") == 0 && i + 1 < argc && !content_type) {
      content_type = argv[++i];
    } else {
      return tools::usage(
          "usage: decode-text [--content-type VALUE] < BODY > TEXT\n"
          "  decodes a response body as a page fetch does, by the charset of the\n"
          "  Content-Type VALUE (none: the response has no such field)\n",
          tools::is_help(argv[i]));
    }
  }
  std::string body((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) {
    std::perror("decode-text: reading standard input");
    return 1;
  }
  std::string const text = content_type
                               ? authorsift::decode_response_text(*content_type, std::move(body))
                               : authorsift::decode_response_text(std::nullopt, std::move(body));
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::cout.flush();
  if (!std::cout) {
    std::perror("decode-text: writing standard output");
    return 1;
  }
  return 0;
}
