// WHATWG HTML, 13.2.6.3: the name adjustments for MathML and SVG content
// ("adjust MathML attributes", "adjust SVG attributes", "adjust foreign
// attributes", and the SVG tag name table of 13.2.6.5).
#include <algorithm>
#include <string_view>

#include "tree_builder/foreign_adjustments.h"
#include "tree_builder/tree_builder.h"

namespace html {
namespace {

struct name_pair {
  std::string_view lower;
  std::string_view adjusted;
};

// Sorted by `lower` for binary search.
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

struct foreign_attribute {
  std::string_view qualified;
  std::string_view local;
  attribute_namespace ns;
};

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

template <std::size_t N>
constexpr bool sorted(const name_pair (&table)[N]) {
  for (std::size_t i = 1; i < N; ++i) {
    if (!(table[i - 1].lower < table[i].lower)) return false;
  }
  return true;
}
static_assert(sorted(svg_tag_names) && sorted(svg_attribute_names));

template <std::size_t N>
std::string_view find_adjusted(const name_pair (&table)[N], std::string_view name) {
  auto it = std::lower_bound(std::begin(table), std::end(table), name,
                             [](const name_pair& p, std::string_view n) { return p.lower < n; });
  if (it != std::end(table) && it->lower == name) return it->adjusted;
  return {};
}

}  // namespace

std::string_view adjusted_svg_tag_name(std::string_view name) { return find_adjusted(svg_tag_names, name); }

void tree_builder::adjust_svg_attributes(node_id element) {
  node_record& r = st_.nodes[element];
  for (std::uint32_t i = 0; i < r.attributes.count; ++i) {
    attribute& a = st_.attrs[r.attributes.begin + i];
    std::string_view adjusted = find_adjusted(svg_attribute_names, a.name);
    if (!adjusted.empty()) a.name = adjusted;
  }
}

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
    if (a.name.size() < 5 || a.name[0] != 'x') continue;
    for (const foreign_attribute& f : foreign_attributes) {
      if (a.name == f.qualified) {
        a.name = f.local;
        a.ns = f.ns;
        break;
      }
    }
  }
}

}  // namespace html
