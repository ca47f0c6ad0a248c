/*
 * Asks TinyXML's shape reader how UTF-8 skin text nests, within the skin depth and attribute
 * bounds, and turns its verdict into a SkinShape.
 */
#include "platform/duilib/skin_shape.h"

#include "platform/tinyxml/xml_shape.h"

namespace DuiLib {

SkinShape ReadSkinShape(std::string_view text) {
    switch (
        tinyxml::ReadShape(text, TIXML_ENCODING_UTF8, {kMaxSkinElementDepth, kMaxSkinAttributes})
            .fit) {
        case tinyxml::Fit::kFits:
            break;
        case tinyxml::Fit::kTooDeep:
            return SkinShape::kTooDeep;
        case tinyxml::Fit::kTooManyAttributes:
            return SkinShape::kTooManyAttributes;
    }
    // The kFits case breaks out to this return.
    return SkinShape::kFits;
}

}  // namespace DuiLib
