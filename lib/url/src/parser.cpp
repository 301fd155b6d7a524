// WHATWG URL, 4.4 URL parsing: the basic URL parser, without state override
// (this library has no setters). One case per state, named as the standard
// names it.
//
// The parser runs over UTF-8 bytes rather than code points. Every code point
// the states compare against is ASCII, and every percent-encode set holds all
// non-ASCII code points, so UTF-8 percent-encoding a code point and
// percent-encoding each of its bytes give the same result.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "code_points.h"
#include "host.h"
#include "infra/byte_scan.h"
#include "percent_encode.h"
#include "special_schemes.h"
#include "url/url.h"
#include "utf8.h"

namespace url {

using namespace detail;

namespace {

enum class state : std::uint8_t {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

constexpr bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Plain bytes per state: a byte that is neither a delimiter of the state nor
// in its percent-encode set is appended as it is, so a run of them can be
// taken whole. One bit per state (and per special or not, where the
// backslash is a delimiter only for special URLs).
enum plain_in : std::uint16_t {
  plain_authority = 1 << 0,
  plain_authority_special = 1 << 1,
  plain_host = 1 << 2,
  plain_host_special = 1 << 3,
  plain_path = 1 << 4,
  plain_path_special = 1 << 5,
  plain_opaque_path = 1 << 6,
  plain_query = 1 << 7,
  plain_query_special = 1 << 8,
  plain_fragment = 1 << 9,
  plain_file_host = 1 << 10,
};

constexpr std::array<std::uint16_t, 256> make_plain_table() {
  std::array<std::uint16_t, 256> t{};
  for (int i = 0; i < 256; ++i) {
    const auto b = static_cast<unsigned char>(i);
    const char c = static_cast<char>(i);
    auto none_of = [c](std::string_view set) { return set.find(c) == std::string_view::npos; };
    std::uint16_t bits = 0;
    if (none_of("@/?#")) bits |= plain_authority;
    if (none_of("@/?#\\")) bits |= plain_authority_special;
    if (none_of(":[]/?#")) bits |= plain_host;
    if (none_of(":[]/?#\\")) bits |= plain_host_special;
    if (none_of("/\\?#")) bits |= plain_file_host;
    if (!in_encode_set(b, encode_set::path) && none_of("/?#")) bits |= plain_path;
    if (!in_encode_set(b, encode_set::path) && none_of("/?#\\")) bits |= plain_path_special;
    if (!in_encode_set(b, encode_set::c0_control) && none_of("?#")) bits |= plain_opaque_path;
    if (!in_encode_set(b, encode_set::query) && none_of("#")) bits |= plain_query;
    if (!in_encode_set(b, encode_set::special_query) && none_of("#")) bits |= plain_query_special;
    if (!in_encode_set(b, encode_set::fragment)) bits |= plain_fragment;
    t[b] = bits;
  }
  return t;
}

constexpr std::array<std::uint16_t, 256> plain_table = make_plain_table();

bool is_special_scheme(std::string_view s) { return find_special_scheme(s) != nullptr; }

// "." and "%2e", ASCII case-insensitively.
bool is_single_dot_segment(std::string_view s) {
  return s == "." || (s.size() == 3 && s[0] == '%' && s[1] == '2' && (s[2] == 'e' || s[2] == 'E'));
}

// "..", ".%2e", "%2e." and "%2e%2e", ASCII case-insensitively.
bool is_double_dot_segment(std::string_view s) {
  auto dot_at = [&](std::size_t& i) {
    if (i < s.size() && s[i] == '.') {
      i += 1;
      return true;
    }
    if (i + 3 <= s.size() && s[i] == '%' && s[i + 1] == '2' &&
        (s[i + 2] == 'e' || s[i + 2] == 'E')) {
      i += 3;
      return true;
    }
    return false;
  };
  std::size_t i = 0;
  // NOLINTNEXTLINE(misc-redundant-expression): dot_at moves i on; the calls test two dots.
  return dot_at(i) && dot_at(i) && i == s.size();
}

// Input preprocessing: strip leading and trailing C0 control or space, remove
// ASCII tab or newline, and read the bytes as UTF-8 with replacement. Most
// inputs need none of it beyond the trim, and stay a view of the caller's
// bytes.
std::string_view preprocess(std::string_view input, std::string& storage) {
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  // Looks at bytes [from, to): true on a tab or newline, and clears `ascii`
  // on a byte above 0x7F.
  bool ascii = true;
  auto has_tab_or_newline = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) {
      const char c = input[k];
      if (c == '\t' || c == '\n' || c == '\r') return true;
      ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    return false;
  };
  // A chunk at a time: most inputs hold no byte below 0x20 or above 0x7F,
  // and a chunk without one needs no closer look. The last chunk ends where
  // the input does, over bytes the one before it has seen (which looking
  // at again changes nothing), so only an input shorter than a chunk is
  // read byte by byte.
  namespace scan = infra::byte_scan;
  constexpr auto chunk = static_cast<std::size_t>(scan::chunk_size);
  bool remove_tab_newline = false;
  if (input.size() < chunk) {
    remove_tab_newline = has_tab_or_newline(0, input.size());
  } else {
    for (std::size_t i = 0; i < input.size() && !remove_tab_newline; i += chunk) {
      const std::size_t at = std::min(i, input.size() - chunk);
      if (scan::chunk::load(input.data() + at).outside_ascii_range<0x20, 0x7F>() != 0)
        remove_tab_newline = has_tab_or_newline(at, at + chunk);
    }
  }
  if (remove_tab_newline) {
    append_well_formed_utf8(storage, input, true);
    return storage;
  }
  if (ascii || is_utf8(input)) return input;
  append_well_formed_utf8(storage, input, false);
  return storage;
}

}  // namespace

class parser {
 public:
  parser(std::string_view input, const url_record* base) : input_(input), base_(base) {}

  std::expected<url_record, validation_error> run();

 private:
  static std::unexpected<validation_error> fail(validation_error error) {
    return std::unexpected(error);
  }

  // The code point at `pointer`, or -1 for the EOF code point.
  int c_at(std::ptrdiff_t pointer) const {
    return pointer >= 0 && static_cast<std::size_t>(pointer) < input_.size()
               ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer)])
               : -1;
  }
  // The substring after `pointer` ("remaining").
  std::string_view remaining(std::ptrdiff_t pointer) const {
    const auto next = static_cast<std::size_t>(pointer + 1);
    return next <= input_.size() ? input_.substr(next) : std::string_view{};
  }
  // The end of the run of bytes from `pointer` on that are plain in the
  // state `kind` names.
  std::ptrdiff_t run_end(std::ptrdiff_t pointer, std::uint16_t kind) const {
    auto i = static_cast<std::size_t>(pointer);
    while (i < input_.size() && (plain_table[static_cast<unsigned char>(input_[i])] & kind) != 0)
      ++i;
    return static_cast<std::ptrdiff_t>(i);
  }
  // Appends the plain run starting at `pointer` to `out` and leaves
  // `pointer` on its last byte; false when the byte at `pointer` is not plain.
  bool append_run(std::string& out, std::ptrdiff_t& pointer, std::uint16_t kind) const {
    const std::ptrdiff_t stop = run_end(pointer, kind);
    if (stop == pointer) return false;
    out.append(input_.data() + pointer, static_cast<std::size_t>(stop - pointer));
    pointer = stop - 1;
    return true;
  }

  std::string_view from(std::ptrdiff_t pointer) const {
    const auto at = static_cast<std::size_t>(pointer);
    return at <= input_.size() ? input_.substr(at) : std::string_view{};
  }

  // Kept out of run(): once a URL, and inlined its compares against the
  // special schemes crowd the state loop's own inlining.
  [[gnu::noinline]] void set_scheme(std::string scheme) {
    url_.scheme_ = std::move(scheme);
    url_.special_ = is_special_scheme(url_.scheme_);
  }
  void copy_authority_from_base() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_kind_ = base_->host_kind_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }
  void set_host(parsed_host host) {
    url_.host_kind_ = host.kind;
    url_.host_ = std::move(host.serialized);
  }
  void set_empty_host() {
    url_.host_kind_ = host_kind::empty;
    url_.host_.clear();
  }

  // The first segment of a non-opaque path, "" when there is none.
  static std::string_view first_segment(const url_record& u) {
    if (u.path_segments_ == 0) return {};
    const std::string_view path = std::string_view(u.path_).substr(1);
    return path.substr(0, path.find('/'));
  }
  void append_segment(std::string_view segment) {
    url_.path_.push_back('/');
    url_.path_.append(segment);
    ++url_.path_segments_;
  }
  void copy_path_from_base() {
    url_.path_ = base_->path_;
    url_.path_segments_ = base_->path_segments_;
  }

  // WHATWG URL, 4.2: shorten a URL's path.
  void shorten_path() {
    if (url_.scheme_ == "file" && url_.path_segments_ == 1 &&
        is_normalized_windows_drive_letter(first_segment(url_)))
      return;
    if (url_.path_segments_ == 0) return;
    url_.path_.resize(url_.path_.rfind('/'));
    --url_.path_segments_;
  }

  // The path state appends its segment to the path as it reads it (the
  // standard's buffer is the text after segment_start_) and settles at the
  // segment's end whether it stays.
  void open_segment() {
    if (segment_open_) return;
    segment_start_ = url_.path_.size();
    url_.path_.push_back('/');
    segment_open_ = true;
  }
  void close_segment(bool slash) {
    open_segment();
    const std::string_view segment = std::string_view(url_.path_).substr(segment_start_ + 1);
    segment_open_ = false;
    if (is_double_dot_segment(segment)) {
      url_.path_.resize(segment_start_);
      shorten_path();
      if (!slash) append_segment({});
    } else if (is_single_dot_segment(segment)) {
      url_.path_.resize(segment_start_);
      if (!slash) append_segment({});
    } else {
      if (url_.scheme_ == "file" && url_.path_segments_ == 0 && is_windows_drive_letter(segment))
        url_.path_[segment_start_ + 2] = ':';
      ++url_.path_segments_;
    }
  }

  // Userinfo from the authority buffer, the bytes between the last '@' and
  // the one before it (or the start of the authority).
  void append_userinfo(std::string_view buffer) {
    for (char c : buffer) {
      if (c == ':' && !password_token_seen_) {
        password_token_seen_ = true;
        continue;
      }
      append_percent_encoded(password_token_seen_ ? url_.password_ : url_.username_, c,
                             encode_set::userinfo);
    }
  }

  std::string_view input_;
  const url_record* base_;
  url_record url_;
  bool password_token_seen_ = false;
  bool segment_open_ = false;
  std::size_t segment_start_ = 0;
};

std::expected<url_record, validation_error> parser::run() {
  state st = state::scheme_start;
  std::string buffer;
  // The authority state's buffer is always a run of input bytes; it is kept
  // as its start so that an '@' costs no copying.
  std::ptrdiff_t authority_start = 0;
  bool at_sign_seen = false;
  bool inside_brackets = false;
  const bool has_base = base_ != nullptr;

  std::ptrdiff_t pointer = 0;
  const auto end = static_cast<std::ptrdiff_t>(input_.size());
  for (;; ++pointer) {
    const int c = c_at(pointer);
    const bool special = url_.special_;
    switch (st) {
      case state::scheme_start:
        if (c != -1 && is_ascii_alpha(static_cast<char>(c))) {
          buffer.push_back(to_ascii_lower(static_cast<char>(c)));
          st = state::scheme;
        } else {
          st = state::no_scheme;
          --pointer;
        }
        break;

      case state::scheme:
        if (c != -1 &&
            (is_ascii_alphanumeric(static_cast<char>(c)) || c == '+' || c == '-' || c == '.')) {
          buffer.push_back(to_ascii_lower(static_cast<char>(c)));
        } else if (c == ':') {
          set_scheme(std::move(buffer));
          buffer.clear();
          if (url_.scheme_ == "file") {
            st = state::file;
          } else if (url_.special_ && has_base && base_->scheme_ == url_.scheme_) {
            st = state::special_relative_or_authority;
          } else if (url_.special_) {
            st = state::special_authority_slashes;
          } else if (remaining(pointer).starts_with('/')) {
            st = state::path_or_authority;
            ++pointer;
          } else {
            url_.opaque_path_ = true;
            st = state::opaque_path;
          }
        } else {
          buffer.clear();
          st = state::no_scheme;
          pointer = -1;  // start over from the first code point
        }
        break;

      case state::no_scheme:
        if (!has_base || (base_->opaque_path_ && c != '#'))
          return fail(validation_error::missing_scheme_non_relative_url);
        if (base_->opaque_path_ && c == '#') {
          set_scheme(base_->scheme_);
          url_.opaque_path_ = true;
          copy_path_from_base();
          url_.query_ = base_->query_;
          url_.fragment_.emplace();
          st = state::fragment;
        } else if (base_->scheme_ != "file") {
          st = state::relative;
          --pointer;
        } else {
          st = state::file;
          --pointer;
        }
        break;

      case state::special_relative_or_authority:
        if (c == '/' && remaining(pointer).starts_with('/')) {
          st = state::special_authority_ignore_slashes;
          ++pointer;
        } else {
          st = state::relative;
          --pointer;
        }
        break;

      case state::path_or_authority:
        if (c == '/') {
          st = state::authority;
          authority_start = pointer + 1;
        } else {
          st = state::path;
          --pointer;
        }
        break;

      case state::relative:
        set_scheme(base_->scheme_);
        if (c == '/' || (url_.special_ && c == '\\')) {
          st = state::relative_slash;
        } else {
          copy_authority_from_base();
          copy_path_from_base();
          url_.query_ = base_->query_;
          if (c == '?') {
            url_.query_.emplace();
            st = state::query;
          } else if (c == '#') {
            url_.fragment_.emplace();
            st = state::fragment;
          } else if (c != -1) {
            url_.query_.reset();
            shorten_path();
            st = state::path;
            --pointer;
          }
        }
        break;

      case state::relative_slash:
        if (special && (c == '/' || c == '\\')) {
          st = state::special_authority_ignore_slashes;
        } else if (c == '/') {
          st = state::authority;
          authority_start = pointer + 1;
        } else {
          copy_authority_from_base();
          st = state::path;
          --pointer;
        }
        break;

      case state::special_authority_slashes:
        if (c == '/' && remaining(pointer).starts_with('/')) {
          st = state::special_authority_ignore_slashes;
          ++pointer;
        } else {
          st = state::special_authority_ignore_slashes;
          --pointer;
        }
        break;

      case state::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          st = state::authority;
          authority_start = pointer;
          --pointer;
        }
        break;

      case state::authority:
        if (c == '@') {
          // A second '@' belongs to the userinfo: the standard prepends
          // "%40" to the buffer, which lands on whichever of user name and
          // password the buffer starts in.
          if (at_sign_seen) (password_token_seen_ ? url_.password_ : url_.username_).append("%40");
          at_sign_seen = true;
          append_userinfo(input_.substr(static_cast<std::size_t>(authority_start),
                                        static_cast<std::size_t>(pointer - authority_start)));
          authority_start = pointer + 1;
        } else if (c == -1 || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (at_sign_seen && pointer == authority_start)
            return fail(validation_error::host_missing);
          pointer = authority_start - 1;
          st = state::host;
        } else {
          // The byte at pointer is plain here, so the run has at least it.
          pointer = std::max(run_end(pointer, special ? plain_authority_special : plain_authority),
                             pointer + 1) -
                    1;
        }
        break;

      case state::host:
        if (c == ':' && !inside_brackets) {
          if (buffer.empty()) return fail(validation_error::host_missing);
          auto host = parse_host(buffer, !special);
          if (!host) return fail(host.error());
          set_host(std::move(*host));
          buffer.clear();
          st = state::port;
        } else if (c == -1 || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          --pointer;
          if (special && buffer.empty()) return fail(validation_error::host_missing);
          auto host = parse_host(buffer, !special);
          if (!host) return fail(host.error());
          set_host(std::move(*host));
          buffer.clear();
          st = state::path_start;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          if (!append_run(buffer, pointer, special ? plain_host_special : plain_host))
            buffer.push_back(static_cast<char>(c));
        }
        break;

      case state::port:
        if (c != -1 && is_ascii_digit(static_cast<char>(c))) {
          buffer.push_back(static_cast<char>(c));
        } else if (c == -1 || c == '/' || c == '?' || c == '#' || (special && c == '\\')) {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char d : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              if (port > 65535) return fail(validation_error::port_out_of_range);
            }
            const auto default_for_scheme = default_port(url_.scheme_);
            if (default_for_scheme && *default_for_scheme == port)
              url_.port_.reset();
            else
              url_.port_ = static_cast<std::uint16_t>(port);
            buffer.clear();
          }
          st = state::path_start;
          --pointer;
        } else {
          return fail(validation_error::port_invalid);
        }
        break;

      case state::file:
        set_scheme("file");
        set_empty_host();
        if (c == '/' || c == '\\') {
          st = state::file_slash;
        } else if (has_base && base_->scheme_ == "file") {
          url_.host_kind_ = base_->host_kind_;
          url_.host_ = base_->host_;
          copy_path_from_base();
          url_.query_ = base_->query_;
          if (c == '?') {
            url_.query_.emplace();
            st = state::query;
          } else if (c == '#') {
            url_.fragment_.emplace();
            st = state::fragment;
          } else if (c != -1) {
            url_.query_.reset();
            if (!starts_with_windows_drive_letter(from(pointer)))
              shorten_path();
            else {
              url_.path_.clear();
              url_.path_segments_ = 0;
            }
            st = state::path;
            --pointer;
          }
        } else {
          st = state::path;
          --pointer;
        }
        break;

      case state::file_slash:
        if (c == '/' || c == '\\') {
          st = state::file_host;
        } else {
          if (has_base && base_->scheme_ == "file") {
            url_.host_kind_ = base_->host_kind_;
            url_.host_ = base_->host_;
            if (!starts_with_windows_drive_letter(from(pointer)) &&
                is_normalized_windows_drive_letter(first_segment(*base_)))
              append_segment(first_segment(*base_));
          }
          st = state::path;
          --pointer;
        }
        break;

      case state::file_host:
        if (c == -1 || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer;
          if (is_windows_drive_letter(buffer)) {
            // The drive letter quirk: buffer is kept and becomes the start
            // of the first path segment in the path state.
            open_segment();
            url_.path_.append(buffer);
            buffer.clear();
            st = state::path;
          } else if (buffer.empty()) {
            set_empty_host();
            st = state::path_start;
          } else {
            auto host = parse_host(buffer, false);
            if (!host) return fail(host.error());
            if (host->serialized == "localhost") {
              set_empty_host();
            } else {
              set_host(std::move(*host));
            }
            buffer.clear();
            st = state::path_start;
          }
        } else if (!append_run(buffer, pointer, plain_file_host)) {
          buffer.push_back(static_cast<char>(c));
        }
        break;

      case state::path_start:
        if (special) {
          st = state::path;
          if (c != '/' && c != '\\') --pointer;
        } else if (c == '?') {
          url_.query_.emplace();
          st = state::query;
        } else if (c == '#') {
          url_.fragment_.emplace();
          st = state::fragment;
        } else if (c != -1) {
          st = state::path;
          if (c != '/') --pointer;
        }
        break;

      case state::path:
        if (c == -1 || c == '/' || (special && c == '\\') || c == '?' || c == '#') {
          close_segment(c == '/' || (special && c == '\\'));
          if (c == '?') {
            url_.query_.emplace();
            st = state::query;
          } else if (c == '#') {
            url_.fragment_.emplace();
            st = state::fragment;
          }
        } else {
          open_segment();
          if (!append_run(url_.path_, pointer, special ? plain_path_special : plain_path))
            append_percent_encoded(url_.path_, static_cast<char>(c), encode_set::path);
        }
        break;

      case state::opaque_path:
        if (c == '?' || c == '#') {
          // Spaces right before the query or fragment are dropped, so that
          // the path reads the same after a round trip through the
          // serializer and the trimming of input.
          std::string& path = url_.path_;
          while (!path.empty() && path.back() == ' ') path.pop_back();
          if (c == '?') {
            url_.query_.emplace();
            st = state::query;
          } else {
            url_.fragment_.emplace();
            st = state::fragment;
          }
        } else if (c != -1 && !append_run(url_.path_, pointer, plain_opaque_path)) {
          append_percent_encoded(url_.path_, static_cast<char>(c), encode_set::c0_control);
        }
        break;

      case state::query:
        // The encoding is always UTF-8 here, so the standard's buffer can be
        // percent-encoded byte by byte straight into the query.
        if (c == '#') {
          url_.fragment_.emplace();
          st = state::fragment;
        } else if (c != -1) {
          const encode_set set = special ? encode_set::special_query : encode_set::query;
          if (!append_run(*url_.query_, pointer, special ? plain_query_special : plain_query))
            append_percent_encoded(*url_.query_, static_cast<char>(c), set);
        }
        break;

      case state::fragment:
        if (c != -1 && !append_run(*url_.fragment_, pointer, plain_fragment))
          append_percent_encoded(*url_.fragment_, static_cast<char>(c), encode_set::fragment);
        break;
    }
    if (pointer >= end) break;
  }
  return std::move(url_);
}

std::expected<url_record, validation_error> parse(std::string_view input, const url_record* base) {
  std::string storage;
  const std::string_view prepared = preprocess(input, storage);
  return parser(prepared, base).run();
}

std::string_view describe(validation_error error) {
  switch (error) {
#define URL_VALIDATION_ERROR(member, name) \
  case validation_error::member: return name;
#include "url/validation_errors.h"
#undef URL_VALIDATION_ERROR
  }
  return "validation error";
}

}  // namespace url
