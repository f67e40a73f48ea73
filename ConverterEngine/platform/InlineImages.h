// Content streams without their inline images.
//
// MuPDF fails a whole page, its drawing and its text, at an inline image it cannot load
// (a bit depth of 7, a width of 0), where an image of the page's resources that cannot
// be loaded is only left out. A page that fails is read again with its inline images
// taken out of its content streams, in memory, so that the rest of it (its text above
// all) is kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ce::InlineImages {

// `content` with every inline image (from its BI operator to the EI after its data, or
// to the end when there is none) taken out; none when it holds no inline image.
// Strings and comments are passed over whole, so "(BI)" is text, not an image.
std::optional<std::string> withoutInlineImages(std::string_view content);

}  // namespace ce::InlineImages
