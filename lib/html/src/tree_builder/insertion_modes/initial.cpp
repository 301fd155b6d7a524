// WHATWG HTML, 13.2.6.4.1 The "initial" insertion mode.
#include "tree_builder/tree_builder.h"

namespace html {

void tree_builder::initial(tree_token& t) {
  switch (t.kind) {
    case token_kind::characters:
      // Leading whitespace is dropped, and a token made only of whitespace is ignored; any
      // remaining text falls through to the missing-doctype case.
      t.data.remove_prefix(leading_whitespace(t.data));
      if (t.data.empty()) return;
      break;
    // The comment is appended to the document root.
    case token_kind::comment: insert_comment(t.data, {doc_.root(), no_node}); return;
    case token_kind::doctype: {
      const token& d = *t.source;
      // The doctype is conforming only when its name is html, it has no public id, and its system
      // id is either absent or about:legacy-compat; otherwise it is reported but still inserted.
      if (!d.has_name || d.name != "html" || d.has_public_id ||
          (d.has_system_id && d.system_id != "about:legacy-compat")) {
        parse_error(parse_error_code::non_conforming_doctype);
      }
      // A doctype with no name gets an empty name.
      std::string_view name = d.has_name ? d.name : std::string_view{};
      append_child(doc_.root(), create_doctype(name, d.public_id, d.system_id));
      // This parser never parses an iframe srcdoc document.
      st_.mode = doctype_quirks(d);
      mode_ = insertion_mode::before_html;
      return;
    }
    default: break;
  }
  // Anything else.
  parse_error(parse_error_code::missing_doctype,
              t.kind == token_kind::characters ? t.data.data() : nullptr);
  // With no doctype, the document is in quirks mode, and the token is reprocessed in "before
  // html"; only a character token gives the error a position.
  st_.mode = quirks_mode::quirks;
  reprocess(insertion_mode::before_html, t);
}

}  // namespace html
