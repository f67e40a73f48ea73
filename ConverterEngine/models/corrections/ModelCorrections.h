// The corrections of the layout model's detections by what the page's lines say, in the
// order the converter applies them before post-processing, each with the mistake of the
// model it mends. The converter applies the list through corrected(); the layout trace
// walks the same list to show the detections after each correction, so the two never
// disagree. Each correction takes the detections the one before it left, the facts of
// the page's lines (worked out once for the page) and its own defaults. Stateless; safe
// from any thread.
//
// Two more corrections mend the table step's output rather than the layout model's, on
// each grid after the table step (Converter::correctedTable): TableHeaders marks the
// header row of years the table model misses, and RuleMarks strips the characters that
// recognition reads from a table's drawn rules off recognised cells' texts.
//
// Options name corrections to leave out, so that what each one still mends can be
// measured on real documents (document-convert and layout-trace --without-correction).
#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Cluster.h"
#include "core/ConverterOptions.h"
#include "core/DocumentPlace.h"
#include "core/TextCell.h"
#include "models/corrections/ChartLabels.h"
#include "models/corrections/FigureText.h"
#include "models/corrections/FootnoteText.h"
#include "models/corrections/HeaderTitles.h"
#include "models/corrections/HeadingLines.h"
#include "models/corrections/LooseLines.h"
#include "models/corrections/PageLines.h"
#include "models/corrections/ParagraphLines.h"
#include "models/corrections/RecognisedPictureText.h"
#include "models/corrections/RegionLabels.h"
#include "models/corrections/RunningHeaders.h"
#include "models/corrections/SidewaysText.h"
#include "models/corrections/TableBoxes.h"
#include "models/corrections/TableOverlaps.h"
#include "models/corrections/TableRows.h"
#include "models/corrections/TableSplits.h"

namespace ce::ModelCorrections {

using Detections = std::vector<Cluster>;

// What the corrections read of the page besides its lines: its size in points and its
// place in its document.
struct Page {
    double width = 0;
    double height = 0;
    DocumentPlace place;
};

// One correction: its name (the module that makes it), the mistake it mends, and the
// correction with its default options.
struct Correction {
    std::string_view name;
    std::string_view mends;
    Detections (*apply)(Detections detections, const PageLines& lines, const Page& page);
};

// The corrections in the order they are applied.
inline constexpr std::array<Correction, 15> layoutCorrections{{
    {"FigureText", "pictures and formulas that hold the page's own text: prose, a table of text, a title",
     [](Detections d, const PageLines& l, const Page&) { return FigureText::relabelled(std::move(d), l); }},
    {"RecognisedPictureText", "a line of large type on a page image taken for a picture, its words lost",
     [](Detections d, const PageLines& l, const Page&) { return RecognisedPictureText::relabelled(std::move(d), l); }},
    {"ChartLabels", "a chart's box that leaves out the recognised legend and axis labels around its plot",
     [](Detections d, const PageLines& l, const Page& p) { return ChartLabels::joined(std::move(d), l, p.width, p.height); }},
    {"HeaderTitles", "a page's big title taken for a page header",
     [](Detections d, const PageLines& l, const Page& p) { return HeaderTitles::relabelled(std::move(d), l, p.place); }},
    {"RunningHeaders", "body lines taken for a page header or footer, and a header's further lines left out of it",
     [](Detections d, const PageLines& l, const Page& p) { return RunningHeaders::corrected(std::move(d), l, p.height); }},
    {"FootnoteText", "body text at the foot of a short page taken for footnotes",
     [](Detections d, const PageLines& l, const Page&) { return FootnoteText::relabelled(std::move(d), l); }},
    {"RegionLabels", "one region given two labels, a table caption taken for a heading, prose taken for a table",
     [](Detections d, const PageLines& l, const Page&) { return RegionLabels::corrected(std::move(d), l); }},
    {"SidewaysText", "a paragraph turned a quarter turn taken for a table or for one region per line",
     [](Detections d, const PageLines& l, const Page&) { return SidewaysText::joined(std::move(d), l); }},
    {"ParagraphLines", "each line of a paragraph boxed on its own, or its last line left out",
     [](Detections d, const PageLines& l, const Page&) { return ParagraphLines::joined(std::move(d), l); }},
    {"HeadingLines", "only the first line of a heading set over two or more lines boxed",
     [](Detections d, const PageLines& l, const Page&) { return HeadingLines::joined(std::move(d), l); }},
    {"TableBoxes", "a table's box lying a little inside the table, cutting the words along its edges",
     [](Detections d, const PageLines& l, const Page&) { return TableBoxes::grown(std::move(d), l); }},
    {"TableSplits", "a long table found as two tables, the rows between them in neither",
     [](Detections d, const PageLines& l, const Page&) { return TableSplits::joined(std::move(d), l); }},
    {"TableRows", "a table's box starting below its header or first rows",
     [](Detections d, const PageLines& l, const Page&) { return TableRows::grown(std::move(d), l); }},
    {"TableOverlaps", "one table found as two overlapping tables, the lines they share written twice",
     [](Detections d, const PageLines& l, const Page&) { return TableOverlaps::kept(std::move(d), l); }},
    {"LooseLines", "lines left outside every detection, each of which would become a paragraph of its own",
     [](Detections d, const PageLines& l, const Page&) { return LooseLines::grouped(std::move(d), l); }},
}};

// The corrections of the table step's output, in the order Converter::correctedTable
// applies them.
inline constexpr std::array<std::string_view, 2> tableCorrections{"TableHeaders", "RuleMarks"};

// The names of every correction, the layout model's in their order, then the table step's.
std::vector<std::string_view> allNames();

struct Options {
    CorrectionNames skipped;  // names of corrections not applied

    bool applies(std::string_view name) const { return !skipped.contains(name); }
};

// A name given for a correction that names none; its text lists the names there are.
class UnknownCorrection : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The names given, each checked against allNames(); throws UnknownCorrection for the first
// that names no correction.
CorrectionNames checkedNames(const std::vector<std::string>& names);

// The detections with every correction of the list that the options do not skip applied
// in turn, all reading the facts of the page's lines worked out once.
Detections corrected(Detections detections, const std::vector<TextCell>& lines, const Page& page,
                     const Options& options = {});

}  // namespace ce::ModelCorrections
