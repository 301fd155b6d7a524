// html-tokens [--state NAME] [--last-start-tag NAME] FILE
// Runs the tokenizer alone over FILE (UTF-8; "-" for standard input) from
// one of the html5lib-tests initial states and prints its tokens and parse
// errors as one JSON object in the form of that suite's tokenizer tests:
//   {"output": [["StartTag", "a", {"href": "x"}], ["Character", "text"], ...],
//    "errors": [{"code": "eof-in-tag", "line": 1, "col": 5}, ...]}
// Adjacent character tokens are merged, as the suite merges them. Bytes that
// are not UTF-8 are read as U+FFFD (with a note on standard error), so the
// output is always JSON; a leading U+FEFF stays in the text.
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/encoding.h"
#include "html/html.h"
#include "tokenizer.h"
#include "tool_io.h"

namespace {

// Pairs a state's name, spelled exactly as html5lib-tests spells it, with the tokenizer state it
// selects.
struct named_state {
  std::string_view name;
  html::tokenizer_state state;
};

// The only states --state accepts. usage lists these names, and main compares each argument
// against them.
constexpr named_state initial_states[] = {
    {"Data state", html::tokenizer_state::data},
    {"RCDATA state", html::tokenizer_state::rcdata},
    {"RAWTEXT state", html::tokenizer_state::rawtext},
    {"Script data state", html::tokenizer_state::script_data},
    {"PLAINTEXT state", html::tokenizer_state::plaintext},
    {"CDATA section state", html::tokenizer_state::cdata_section},
};

int usage(bool asked = false) {
  std::string text =
      "usage: html-tokens [--state NAME] [--last-start-tag NAME] FILE\n"
      "  NAME of --state is one of html5lib-tests' initial states:";
  for (const named_state& s : initial_states) text += " \"" + std::string(s.name) + "\"";
  text += " (default \"Data state\")\n";
  return tools::usage(text, asked);
}

// A JSON string (RFC 8259, section 7) of UTF-8 text.
void append_json_string(std::string& out, std::string_view s) {
  out += '"';
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// Used for the doctype's name and ids, which the suite writes as null when the token lacks them.
void append_optional_string(std::string& out, bool present, std::string_view s) {
  if (present)
    append_json_string(out, s);
  else
    out += "null";
}

// Builds the comma-separated token list. Character data is held back in pending_ until some other
// token or the end arrives, so adjacent characters come out as one entry: "a", "b" and then a
// comment give ["Character", "ab"], ["Comment", ...].
class token_writer {
 public:
  void characters(std::string_view data) {
    pending_ += data;
    has_pending_ = true;
  }
  // Starts the next token other than characters.
  std::string& other() {
    flush();
    separate();
    return out_;
  }
  // Writes any held characters, then gives up the buffer; the writer is not used again after this.
  std::string finish() {
    flush();
    return std::move(out_);
  }

 private:
  void separate() {
    // first_ keeps a comma from being written before the first entry.
    if (!first_) out_ += ", ";
    first_ = false;
  }
  void flush() {
    if (!has_pending_) return;
    separate();
    out_ += "[\"Character\", ";
    append_json_string(out_, pending_);
    out_ += "]";
    pending_.clear();
    has_pending_ = false;
  }

  std::string out_;
  std::string pending_;
  bool has_pending_ = false;
  bool first_ = true;
};

// Pulls tokens until end of file. That token adds nothing to the list; it only ends the loop.
std::string tokens_json(html::tokenizer& t) {
  token_writer w;
  for (;;) {
    const html::token& tok = t.next();
    switch (tok.kind) {
      case html::token_kind::end_of_file: return w.finish();
      case html::token_kind::characters: w.characters(tok.data); break;
      case html::token_kind::comment: {
        std::string& out = w.other();
        out += "[\"Comment\", ";
        append_json_string(out, tok.data);
        out += "]";
        break;
      }
      case html::token_kind::end_tag: {
        std::string& out = w.other();
        out += "[\"EndTag\", ";
        append_json_string(out, tok.name);
        out += "]";
        break;
      }
      case html::token_kind::start_tag: {
        std::string& out = w.other();
        out += "[\"StartTag\", ";
        append_json_string(out, tok.name);
        out += ", {";
        // Attributes keep the order the tokenizer gives them.
        for (std::size_t i = 0; i != tok.attributes.size(); ++i) {
          if (i != 0) out += ", ";
          append_json_string(out, tok.attributes[i].name);
          out += ": ";
          append_json_string(out, tok.attributes[i].value);
        }
        out += "}";
        // The self-closing flag is written only when it is set, so tags without it keep three
        // fields.
        if (tok.self_closing) out += ", true";
        out += "]";
        break;
      }
      case html::token_kind::doctype: {
        std::string& out = w.other();
        out += "[\"DOCTYPE\", ";
        append_optional_string(out, tok.has_name, tok.name);
        out += ", ";
        append_optional_string(out, tok.has_public_id, tok.public_id);
        out += ", ";
        append_optional_string(out, tok.has_system_id, tok.system_id);
        // The suite's last doctype field is "correctness", which is the inverse of force-quirks.
        out += tok.force_quirks ? ", false]" : ", true]";
        break;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<html::tokenizer_state> state;
  std::optional<std::string> last_start_tag;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // --state needs a following value and is accepted once; a repeat falls through to
    // take_other_argument and is refused as an unknown option.
    if (arg == "--state" && i + 1 < argc && !state) {
      const std::string_view name = argv[++i];
      for (const named_state& s : initial_states)
        if (s.name == name) state = s.state;
      if (!state) {
        std::cerr << "html-tokens: unknown initial state \"" << name << "\"\n";
        return usage();
      }
    } else if (arg == "--last-start-tag" && i + 1 < argc && !last_start_tag) {
      last_start_tag = argv[++i];
    } else if (const auto other = tools::take_other_argument(arg, path);
               other != tools::other_argument::file) {
      return usage(other == tools::other_argument::help);
    }
  }
  if (path.empty()) return usage();

  const std::optional<std::string> input = tools::read_input("html-tokens", path);
  if (!input) return 1;
  const std::string& bytes = *input;
  if (!encoding::is_utf8(bytes))
    std::cerr << "html-tokens: " << path
              << " is not UTF-8; its malformed bytes are read as U+FFFD\n";
  // Malformed bytes become U+FFFD here, so the JSON strings written later hold only valid UTF-8.
  const std::string text = encoding::decode_without_bom(bytes, encoding::encoding::utf_8);

  std::string errors;
  // Collects each parse error as a JSON object with its code, line and column, joined by commas.
  const std::function<void(const html::parse_error_info&)> sink =
      [&errors](const html::parse_error_info& e) {
        if (!errors.empty()) errors += ", ";
        errors += "{\"code\": ";
        append_json_string(errors, html::describe(e.kind));
        errors += ", \"line\": " + std::to_string(e.line) +
                  ", \"col\": " + std::to_string(e.column) + "}";
      };
  // sink is declared before t, so it outlives the tokenizer that holds its address.
  html::tokenizer t(text);
  t.set_error_sink(&sink);
  t.set_state(state.value_or(html::tokenizer_state::data));
  // The last start tag decides which end tag closes RCDATA, RAWTEXT and script data when a test
  // starts in those states.
  if (last_start_tag) t.set_last_start_tag(*last_start_tag);
  const std::string output = tokens_json(t);

  const std::string json = "{\"output\": [" + output + "], \"errors\": [" + errors + "]}\n";
  return tools::write_output("html-tokens", json) ? 0 : 1;
}
