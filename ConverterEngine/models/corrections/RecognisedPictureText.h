// Picture detections on a recognised page that hold text and nothing else. The layout
// model boxes a clean line of large type alone on a page image ("Hello image world 123.")
// as a picture now and then; a picture writes no text, so the words were lost while the
// page converted without a complaint. A picture whose recognised lines, of at least
// minConfidence, cover most of its area and read as words is text: it is dropped from the
// detections, so its lines go to the regions detected inside it or become text regions
// of their own. A photo, chart or diagram holds no such lines, or labels over a small share
// of its area, and stays a picture. Pictures holding text-layer lines are FigureText's.
// Stateless; safe from any thread.
#pragma once

#include <vector>

#include "core/Cluster.h"
#include "models/corrections/PageLines.h"

namespace ce::RecognisedPictureText {

struct Options {
    double minShareInside = 0.5;  // of a line's area, for the line to lie in the picture
    double minCover = 0.5;        // of the picture's area covered by its recognised lines
    double minConfidence = 0.5;   // of a recognised line, for it to count
};

// The detections without every picture that holds no text-layer line and whose recognised
// lines of at least minConfidence cover at least minCover of its area and read as words
// (a word of four letters or more, at most a third of the words single letters). Other
// detections are left as they are, in their order.
std::vector<Cluster> relabelled(std::vector<Cluster> detections, const PageLines& page,
                                const Options& options = {});

}  // namespace ce::RecognisedPictureText
