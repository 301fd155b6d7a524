// WHATWG HTML, 13.2.6.4.1 "initial": which DOCTYPEs put the document into
// quirks or limited-quirks mode. Comparisons are ASCII case-insensitive.
#include <array>
#include <string_view>

#include "tree_builder/tree_builder.h"

namespace html {
namespace {

// A public id puts the document in quirks mode if it begins with any of these, compared ASCII
// case-insensitively. For example, "-//w3c//dtd html 3.2//en" begins with "-//W3C//DTD HTML
// 3.2//".
constexpr std::string_view quirky_public_prefixes[] = {
    "+//Silmaril//dtd html Pro v0r11 19970101//",
    "-//AS//DTD HTML 3.0 asWedit + extensions//",
    "-//AdvaSoft Ltd//DTD HTML 3.0 asWedit + extensions//",
    "-//IETF//DTD HTML 2.0 Level 1//",
    "-//IETF//DTD HTML 2.0 Level 2//",
    "-//IETF//DTD HTML 2.0 Strict Level 1//",
    "-//IETF//DTD HTML 2.0 Strict Level 2//",
    "-//IETF//DTD HTML 2.0 Strict//",
    "-//IETF//DTD HTML 2.0//",
    "-//IETF//DTD HTML 2.1E//",
    "-//IETF//DTD HTML 3.0//",
    "-//IETF//DTD HTML 3.2 Final//",
    "-//IETF//DTD HTML 3.2//",
    "-//IETF//DTD HTML 3//",
    "-//IETF//DTD HTML Level 0//",
    "-//IETF//DTD HTML Level 1//",
    "-//IETF//DTD HTML Level 2//",
    "-//IETF//DTD HTML Level 3//",
    "-//IETF//DTD HTML Strict Level 0//",
    "-//IETF//DTD HTML Strict Level 1//",
    "-//IETF//DTD HTML Strict Level 2//",
    "-//IETF//DTD HTML Strict Level 3//",
    "-//IETF//DTD HTML Strict//",
    "-//IETF//DTD HTML//",
    "-//Metrius//DTD Metrius Presentational//",
    "-//Microsoft//DTD Internet Explorer 2.0 HTML Strict//",
    "-//Microsoft//DTD Internet Explorer 2.0 HTML//",
    "-//Microsoft//DTD Internet Explorer 2.0 Tables//",
    "-//Microsoft//DTD Internet Explorer 3.0 HTML Strict//",
    "-//Microsoft//DTD Internet Explorer 3.0 HTML//",
    "-//Microsoft//DTD Internet Explorer 3.0 Tables//",
    "-//Netscape Comm. Corp.//DTD HTML//",
    "-//Netscape Comm. Corp.//DTD Strict HTML//",
    "-//O'Reilly and Associates//DTD HTML 2.0//",
    "-//O'Reilly and Associates//DTD HTML Extended 1.0//",
    "-//O'Reilly and Associates//DTD HTML Extended Relaxed 1.0//",
    "-//SQ//DTD HTML 2.0 HoTMetaL + extensions//",
    "-//SoftQuad Software//DTD HoTMetaL PRO 6.0::19990601::extensions to HTML 4.0//",
    "-//SoftQuad//DTD HoTMetaL PRO 4.0::19971010::extensions to HTML 4.0//",
    "-//Spyglass//DTD HTML 2.0 Extended//",
    "-//Sun Microsystems Corp.//DTD HotJava HTML//",
    "-//Sun Microsystems Corp.//DTD HotJava Strict HTML//",
    "-//W3C//DTD HTML 3 1995-03-24//",
    "-//W3C//DTD HTML 3.2 Draft//",
    "-//W3C//DTD HTML 3.2 Final//",
    "-//W3C//DTD HTML 3.2//",
    "-//W3C//DTD HTML 3.2S Draft//",
    "-//W3C//DTD HTML 4.0 Frameset//",
    "-//W3C//DTD HTML 4.0 Transitional//",
    "-//W3C//DTD HTML Experimental 19960712//",
    "-//W3C//DTD HTML Experimental 970421//",
    "-//W3C//DTD W3 HTML//",
    "-//W3O//DTD W3 HTML 3.0//",
    "-//WebTechs//DTD Mozilla HTML 2.0//",
    "-//WebTechs//DTD Mozilla HTML//",
};

}  // namespace

// The checks run in order and the first match decides. Every quirks test comes before the
// limited-quirks tests, so an id that fits both ends as quirks.
quirks_mode tree_builder::doctype_quirks(const token& t) const {
  // A missing public id reads as empty, but the lambdas are only called under has_public_id.
  std::string_view pub = t.has_public_id ? t.public_id : std::string_view{};
  std::string_view sys = t.system_id;
  auto public_is = [pub](std::string_view id) {
    return infra::ascii_case_insensitive_equal(pub, id);
  };
  auto public_starts = [pub](std::string_view prefix) {
    return infra::starts_with_ascii_case_insensitive(pub, prefix);
  };
  // The name must equal "html" byte for byte; this comparison is not case-insensitive.
  if (t.force_quirks || !t.has_name || t.name != "html") return quirks_mode::quirks;
  if (t.has_public_id) {
    // These three ids must match the whole public id, not only its start.
    if (public_is("-//W3O//DTD W3 HTML Strict 3.0//EN//") ||
        public_is("-/W3C/DTD HTML 4.0 Transitional/EN") || public_is("HTML")) {
      return quirks_mode::quirks;
    }
    for (std::string_view prefix : quirky_public_prefixes) {
      if (public_starts(prefix)) return quirks_mode::quirks;
    }
    // HTML 4.01 Frameset and Transitional give quirks only when the system id is absent; with a
    // system id present, the same prefixes give limited quirks further down.
    if (!t.has_system_id && (public_starts("-//W3C//DTD HTML 4.01 Frameset//") ||
                             public_starts("-//W3C//DTD HTML 4.01 Transitional//"))) {
      return quirks_mode::quirks;
    }
  }
  // The system id is tested whether or not a public id is present.
  if (t.has_system_id && infra::ascii_case_insensitive_equal(
                             sys, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd")) {
    return quirks_mode::quirks;
  }
  if (t.has_public_id) {
    // XHTML 1.0 Frameset and Transitional give limited quirks whether or not a system id is
    // present.
    if (public_starts("-//W3C//DTD XHTML 1.0 Frameset//") ||
        public_starts("-//W3C//DTD XHTML 1.0 Transitional//")) {
      return quirks_mode::limited_quirks;
    }
    if (t.has_system_id && (public_starts("-//W3C//DTD HTML 4.01 Frameset//") ||
                            public_starts("-//W3C//DTD HTML 4.01 Transitional//"))) {
      return quirks_mode::limited_quirks;
    }
  }
  // For example, <!DOCTYPE html> has the name html, no ids and no force_quirks, so it passes every
  // check and gets here.
  return quirks_mode::no_quirks;
}

}  // namespace html
