// resolve_urls BASE [REFERENCE...]: parses BASE as an absolute URL and each
// REFERENCE against it (WHATWG URL, 4.4 the basic URL parser), and prints
// each result's serialization and its parts, or the validation error that
// made the parse fail.
#include <url/url.h>
#include <cstdio>
#include <string_view>

namespace {

void print(const url::url_record& u) {
  std::printf("%s\n  scheme %.*s  host %s  port %s  path %s  query %s  fragment %s\n",
              u.href().c_str(), static_cast<int>(u.scheme().size()), u.scheme().data(),
              u.hostname().c_str(), u.port().c_str(), u.pathname().c_str(), u.search().c_str(),
              u.hash().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: resolve_urls BASE [REFERENCE...]\n");
    return 2;
  }
  const auto base = url::parse(argv[1]);
  if (!base) {
    const std::string_view why = url::describe(base.error());
    std::fprintf(stderr, "resolve_urls: %s: %.*s\n", argv[1], static_cast<int>(why.size()),
                 why.data());
    return 1;
  }
  print(*base);
  int status = 0;
  for (int i = 2; i < argc; ++i) {
    if (const auto resolved = url::parse(argv[i], &*base)) {
      print(*resolved);
    } else {
      const std::string_view why = url::describe(resolved.error());
      std::printf("%s: %.*s\n", argv[i], static_cast<int>(why.size()), why.data());
      status = 1;
    }
  }
  return status;
}
