// WHATWG HTML, 13.2.6.3: the name adjustments for MathML and SVG content
// ("adjust MathML attributes", "adjust SVG attributes", "adjust foreign
// attributes", and the SVG tag name table of 13.2.6.5).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tree_builder/foreign_adjustments.h"
#include "tree_builder/tree_builder.h"

namespace html {
namespace {

// `lower` is the name as the table matches it; `adjusted` is the mixed-case name written in its
// place.
struct name_pair {
  std::string_view lower;
  std::string_view adjusted;
};

// Sorted by `lower`, so the names with one first letter are together.
constexpr name_pair svg_tag_names[] = {
    {"altglyph", "altGlyph"},
    {"altglyphdef", "altGlyphDef"},
    {"altglyphitem", "altGlyphItem"},
    {"animatecolor", "animateColor"},
    {"animatemotion", "animateMotion"},
    {"animatetransform", "animateTransform"},
    {"clippath", "clipPath"},
    {"feblend", "feBlend"},
    {"fecolormatrix", "feColorMatrix"},
    {"fecomponenttransfer", "feComponentTransfer"},
    {"fecomposite", "feComposite"},
    {"feconvolvematrix", "feConvolveMatrix"},
    {"fediffuselighting", "feDiffuseLighting"},
    {"fedisplacementmap", "feDisplacementMap"},
    {"fedistantlight", "feDistantLight"},
    {"fedropshadow", "feDropShadow"},
    {"feflood", "feFlood"},
    {"fefunca", "feFuncA"},
    {"fefuncb", "feFuncB"},
    {"fefuncg", "feFuncG"},
    {"fefuncr", "feFuncR"},
    {"fegaussianblur", "feGaussianBlur"},
    {"feimage", "feImage"},
    {"femerge", "feMerge"},
    {"femergenode", "feMergeNode"},
    {"femorphology", "feMorphology"},
    {"feoffset", "feOffset"},
    {"fepointlight", "fePointLight"},
    {"fespecularlighting", "feSpecularLighting"},
    {"fespotlight", "feSpotLight"},
    {"fetile", "feTile"},
    {"feturbulence", "feTurbulence"},
    {"foreignobject", "foreignObject"},
    {"glyphref", "glyphRef"},
    {"lineargradient", "linearGradient"},
    {"radialgradient", "radialGradient"},
    {"textpath", "textPath"},
};

// Also kept sorted by `lower` and checked at compile time, since the first-letter index depends on
// it.
constexpr name_pair svg_attribute_names[] = {
    {"attributename", "attributeName"},
    {"attributetype", "attributeType"},
    {"basefrequency", "baseFrequency"},
    {"baseprofile", "baseProfile"},
    {"calcmode", "calcMode"},
    {"clippathunits", "clipPathUnits"},
    {"diffuseconstant", "diffuseConstant"},
    {"edgemode", "edgeMode"},
    {"filterunits", "filterUnits"},
    {"glyphref", "glyphRef"},
    {"gradienttransform", "gradientTransform"},
    {"gradientunits", "gradientUnits"},
    {"kernelmatrix", "kernelMatrix"},
    {"kernelunitlength", "kernelUnitLength"},
    {"keypoints", "keyPoints"},
    {"keysplines", "keySplines"},
    {"keytimes", "keyTimes"},
    {"lengthadjust", "lengthAdjust"},
    {"limitingconeangle", "limitingConeAngle"},
    {"markerheight", "markerHeight"},
    {"markerunits", "markerUnits"},
    {"markerwidth", "markerWidth"},
    {"maskcontentunits", "maskContentUnits"},
    {"maskunits", "maskUnits"},
    {"numoctaves", "numOctaves"},
    {"pathlength", "pathLength"},
    {"patterncontentunits", "patternContentUnits"},
    {"patterntransform", "patternTransform"},
    {"patternunits", "patternUnits"},
    {"pointsatx", "pointsAtX"},
    {"pointsaty", "pointsAtY"},
    {"pointsatz", "pointsAtZ"},
    {"preservealpha", "preserveAlpha"},
    {"preserveaspectratio", "preserveAspectRatio"},
    {"primitiveunits", "primitiveUnits"},
    {"refx", "refX"},
    {"refy", "refY"},
    {"repeatcount", "repeatCount"},
    {"repeatdur", "repeatDur"},
    {"requiredextensions", "requiredExtensions"},
    {"requiredfeatures", "requiredFeatures"},
    {"specularconstant", "specularConstant"},
    {"specularexponent", "specularExponent"},
    {"spreadmethod", "spreadMethod"},
    {"startoffset", "startOffset"},
    {"stddeviation", "stdDeviation"},
    {"stitchtiles", "stitchTiles"},
    {"surfacescale", "surfaceScale"},
    {"systemlanguage", "systemLanguage"},
    {"tablevalues", "tableValues"},
    {"targetx", "targetX"},
    {"targety", "targetY"},
    {"textlength", "textLength"},
    {"viewbox", "viewBox"},
    {"viewtarget", "viewTarget"},
    {"xchannelselector", "xChannelSelector"},
    {"ychannelselector", "yChannelSelector"},
    {"zoomandpan", "zoomAndPan"},
};

// `qualified` is the name as it is matched; `local` and `ns` replace the attribute's name and
// namespace.
struct foreign_attribute {
  std::string_view qualified;
  std::string_view local;
  attribute_namespace ns;
};

// Matched by exact, case-sensitive comparison against the whole attribute name.
constexpr foreign_attribute foreign_attributes[] = {
    {"xlink:actuate", "actuate", attribute_namespace::xlink},
    {"xlink:arcrole", "arcrole", attribute_namespace::xlink},
    {"xlink:href", "href", attribute_namespace::xlink},
    {"xlink:role", "role", attribute_namespace::xlink},
    {"xlink:show", "show", attribute_namespace::xlink},
    {"xlink:title", "title", attribute_namespace::xlink},
    {"xlink:type", "type", attribute_namespace::xlink},
    {"xml:lang", "lang", attribute_namespace::xml},
    {"xml:space", "space", attribute_namespace::xml},
    {"xmlns", "xmlns", attribute_namespace::xmlns},
    {"xmlns:xlink", "xlink", attribute_namespace::xmlns},
};

// Requires strictly increasing names, so a duplicate entry also fails the build.
template <std::size_t N>
constexpr bool sorted(const name_pair (&table)[N]) {
  for (std::size_t i = 1; i < N; ++i) {
    if (!(table[i - 1].lower < table[i].lower)) return false;
  }
  return true;
}
// An edit that breaks the order fails compilation instead of silently hiding entries from
// find_adjusted.
static_assert(sorted(svg_tag_names) && sorted(svg_attribute_names));

// The entries of a sorted table whose lower-case names start with each
// letter: [start[c - 'a'], start[c - 'a' + 1]). Every name starts with one.
struct first_letter_index {
  // Has 26 letters plus an end, so start[letter + 1] exists for 'z'. The uint8_t entries limit a
  // table to under 256 entries.
  std::uint8_t start[27] = {};
};

// start[L] counts the entries whose first letter comes before 'a' + L. In svg_tag_names the six
// a-names give start[1] = start[2] = 6 and start[3] = 7, so the c-names are [6, 7), which holds
// only "clippath". start[26] is N.
template <std::size_t N>
constexpr first_letter_index index_by_first_letter(const name_pair (&table)[N]) {
  static_assert(N < 256);
  first_letter_index index;
  for (int letter = 0; letter != 27; ++letter) {
    std::size_t i = 0;
    while (i != N && table[i].lower[0] < 'a' + letter) ++i;
    index.start[letter] = static_cast<std::uint8_t>(i);
  }
  return index;
}

// Guarantees that every entry falls in some letter's range. An entry starting with anything else
// would be unreachable by find_adjusted.
template <std::size_t N>
constexpr bool starts_with_letters(const name_pair (&table)[N]) {
  for (const name_pair& p : table) {
    if (p.lower.empty() || p.lower[0] < 'a' || p.lower[0] > 'z') return false;
  }
  return true;
}
static_assert(starts_with_letters(svg_tag_names) && starts_with_letters(svg_attribute_names));

// Both indexes are computed at compile time.
constexpr first_letter_index svg_tag_names_index = index_by_first_letter(svg_tag_names);
constexpr first_letter_index svg_attribute_names_index = index_by_first_letter(svg_attribute_names);

// Most names of SVG content are in neither table ("path", "d", "fill"):
// only the few entries that share the name's first letter are compared.
template <std::size_t N>
std::string_view find_adjusted(const name_pair (&table)[N], const first_letter_index& index,
                               std::string_view name) {
  // An empty or non-lowercase first letter matches no entry. The empty result means no adjustment,
  // which callers test with empty().
  if (name.empty() || name[0] < 'a' || name[0] > 'z') return {};
  const auto letter = static_cast<std::size_t>(name[0] - 'a');
  for (std::size_t i = index.start[letter]; i != index.start[letter + 1]; ++i) {
    if (table[i].lower == name) return table[i].adjusted;
  }
  return {};
}

}  // namespace

// Returns the empty view when name needs no adjustment.
std::string_view adjusted_svg_tag_name(std::string_view name) {
  return find_adjusted(svg_tag_names, svg_tag_names_index, name);
}

// Matching is case-sensitive against the lower-case table. A match points a.name at the table's
// static string and leaves the arena bytes unchanged.
void tree_builder::adjust_svg_attributes(node_id element) {
  node_record& r = st_.nodes[element];
  for (std::uint32_t i = 0; i < r.attributes.count; ++i) {
    attribute& a = st_.attrs[r.attributes.begin + i];
    std::string_view adjusted =
        find_adjusted(svg_attribute_names, svg_attribute_names_index, a.name);
    if (!adjusted.empty()) a.name = adjusted;
  }
}

// MathML has this one renamed attribute.
void tree_builder::adjust_mathml_attributes(node_id element) {
  node_record& r = st_.nodes[element];
  for (std::uint32_t i = 0; i < r.attributes.count; ++i) {
    attribute& a = st_.attrs[r.attributes.begin + i];
    if (a.name == "definitionurl") a.name = "definitionURL";
  }
}

void tree_builder::adjust_foreign_attributes(node_id element) {
  node_record& r = st_.nodes[element];
  for (std::uint32_t i = 0; i < r.attributes.count; ++i) {
    attribute& a = st_.attrs[r.attributes.begin + i];
    // Every qualified name in the table starts with 'x' and has at least five characters
    // ("xmlns"), so shorter names and names not starting with 'x' skip the table scan.
    if (a.name.size() < 5 || a.name[0] != 'x') continue;
    for (const foreign_attribute& f : foreign_attributes) {
      // A match replaces the name with the local part and sets the namespace; the first match ends
      // the scan.
      if (a.name == f.qualified) {
        a.name = f.local;
        a.ns = f.ns;
        break;
      }
    }
  }
}

}  // namespace html
