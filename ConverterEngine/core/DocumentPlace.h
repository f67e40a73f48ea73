// Where a page stands in its document, for the few corrections of a page's detections
// that depend on the rest of the document. A plain value; the default is a one-page
// document.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ce {

struct DocumentPlace {
    // The page opens the document: its first page, or the page of a one-page document.
    bool opensDocument = true;
    // The texts of the lines in the top band of a few other pages of the document, read
    // only when asked (it opens those pages); none when unset.
    std::function<std::vector<std::string>()> otherPagesTopLines;
};

}  // namespace ce
