// Page-header and page-footer detections corrected by the page's lines. Page headers
// and footers go to the page's furniture and are left out of the output, so a body line
// the layout model takes for one vanishes: it does so now and then with the first of a
// few body lines, or the first line of a page set right above its figure. Such a
// detection is text when the page shows it to be body: body lines right above and right
// below it, or lines in the body's type with no more than a line's gap to what follows a
// header (or precedes a footer). The model's header box also often holds only the first
// of a header's lines; the next line, in no detection, would print as a paragraph. A
// line that no detection holds and that continues a header or footer (the same type and
// pitch, in the page's top or bottom band, nothing between) joins it. Text-layer and
// recognised lines count alike. Stateless; safe from any thread.
#pragma once

#include <vector>

#include "core/Cluster.h"
#include "models/corrections/PageLines.h"

namespace ce::RunningHeaders {

struct Options {
    double minShareInside = 0.5;  // of a line's area, for the line to lie in a detection
    double maxSizeDelta = 0.15;   // of the taller height, between a line's height and the body's (or the header's)
    double maxBodyGapLines = 1.0;  // line heights of white space between a header in body type and the body
    double maxLineGapLines = 0.8;  // line heights of white space between a header's lines
    double band = 0.15;           // of the page height, the top and bottom bands where headers and footers sit
};

// The detections with every page header or footer relabelled text when body lines (in
// the body's type, held by no header or footer) lie right above and right below it, or
// when its lines are in the body's type and the nearest line or detection below a
// header (above a footer) lies within maxBodyGapLines; and every other page header or
// footer grown over the loose lines that continue it within the band. Other detections
// are left as they are, in their order.
std::vector<Cluster> corrected(std::vector<Cluster> detections, const PageLines& page, double pageHeight,
                               const Options& options = {});

}  // namespace ce::RunningHeaders
