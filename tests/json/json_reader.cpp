#include "json_reader.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace test_json {

const json_value* json_value::find(std::string_view key) const {
  for (const auto& [k, v] : object)
    if (k == key) return &v;
  return nullptr;
}

void append_code_point(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

namespace {

int hex4(std::string_view s, std::size_t at) {
  if (at + 4 > s.size()) return -1;
  int v = 0;
  for (std::size_t i = at; i != at + 4; ++i) {
    const char c = s[i];
    v <<= 4;
    if (c >= '0' && c <= '9')
      v |= c - '0';
    else if (c >= 'a' && c <= 'f')
      v |= c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v |= c - 'A' + 10;
    else
      return -1;
  }
  return v;
}

// Reads the code point of "\uHHHH" at `at` (pointing at the backslash),
// joining a following low surrogate escape to a high one. Returns the
// number of characters read, 0 when there is no escape there.
std::size_t read_u_escape(std::string_view s, std::size_t at, unsigned& cp) {
  if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u') return 0;
  const int hi = hex4(s, at + 2);
  if (hi < 0) return 0;
  cp = static_cast<unsigned>(hi);
  if (hi >= 0xD800 && hi <= 0xDBFF && at + 12 <= s.size() && s[at + 6] == '\\' &&
      s[at + 7] == 'u') {
    const int lo = hex4(s, at + 8);
    if (lo >= 0xDC00 && lo <= 0xDFFF) {
      cp = 0x10000 + ((static_cast<unsigned>(hi) - 0xD800) << 10) +
           (static_cast<unsigned>(lo) - 0xDC00);
      return 12;
    }
  }
  return 6;
}

class parser {
 public:
  explicit parser(std::string_view text) : s_(text) {}

  std::expected<json_value, std::string> document() {
    auto v = value();
    if (!v) return v;
    skip_space();
    if (i_ != s_.size()) return fail("trailing characters");
    return v;
  }

 private:
  std::unexpected<std::string> fail(const char* what) const {
    return std::unexpected(std::string(what) + " at offset " + std::to_string(i_));
  }

  void skip_space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }

  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  std::expected<json_value, std::string> value() {
    skip_space();
    if (i_ == s_.size()) return fail("unexpected end");
    json_value v;
    const char c = s_[i_];
    if (c == '{') {
      v.type = json_value::kind::object;
      ++i_;
      skip_space();
      if (i_ < s_.size() && s_[i_] == '}') {
        ++i_;
        return v;
      }
      for (;;) {
        skip_space();
        auto key = string();
        if (!key) return std::unexpected(key.error());
        skip_space();
        if (i_ == s_.size() || s_[i_] != ':') return fail("expected ':'");
        ++i_;
        auto member = value();
        if (!member) return member;
        v.object.emplace_back(std::move(*key), std::move(*member));
        skip_space();
        if (i_ < s_.size() && s_[i_] == ',') {
          ++i_;
          continue;
        }
        if (i_ < s_.size() && s_[i_] == '}') {
          ++i_;
          return v;
        }
        return fail("expected ',' or '}'");
      }
    }
    if (c == '[') {
      v.type = json_value::kind::array;
      ++i_;
      skip_space();
      if (i_ < s_.size() && s_[i_] == ']') {
        ++i_;
        return v;
      }
      for (;;) {
        auto element = value();
        if (!element) return element;
        v.array.push_back(std::move(*element));
        skip_space();
        if (i_ < s_.size() && s_[i_] == ',') {
          ++i_;
          continue;
        }
        if (i_ < s_.size() && s_[i_] == ']') {
          ++i_;
          return v;
        }
        return fail("expected ',' or ']'");
      }
    }
    if (c == '"') {
      auto text = string();
      if (!text) return std::unexpected(text.error());
      v.type = json_value::kind::string;
      v.string = std::move(*text);
      return v;
    }
    if (literal("null")) return v;
    if (literal("true")) {
      v.type = json_value::kind::boolean;
      v.boolean = true;
      return v;
    }
    if (literal("false")) {
      v.type = json_value::kind::boolean;
      return v;
    }
    if (c == '-' || (c >= '0' && c <= '9')) {
      const std::string number(s_.substr(i_, s_.find_first_not_of("+-.0123456789eE", i_) - i_));
      i_ += number.size();
      v.type = json_value::kind::number;
      v.number = std::strtod(number.c_str(), nullptr);
      return v;
    }
    return fail("unexpected character");
  }

  std::expected<std::string, std::string> string() {
    if (i_ == s_.size() || s_[i_] != '"') return fail("expected string");
    ++i_;
    std::string out;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '"') {
        ++i_;
        return out;
      }
      if (c != '\\') {
        out.push_back(c);
        ++i_;
        continue;
      }
      if (i_ + 1 == s_.size()) break;
      const char e = s_[i_ + 1];
      if (e == 'u') {
        unsigned cp = 0;
        const std::size_t n = read_u_escape(s_, i_, cp);
        if (n == 0) return fail("bad \\u escape");
        append_code_point(out, cp);
        i_ += n;
        continue;
      }
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        default: return fail("bad escape");
      }
      i_ += 2;
    }
    return fail("unterminated string");
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

std::expected<json_value, std::string> parse_json(std::string_view text) {
  return parser(text).document();
}

std::string unescape_u_sequences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned cp = 0;
    if (const std::size_t n = read_u_escape(text, i, cp); n != 0) {
      append_code_point(out, cp);
      i += n;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace test_json
