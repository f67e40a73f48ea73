#include "models/corrections/LooseLines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Median.h"
#include "core/Regex.h"
#include "core/Unicode.h"
#include "models/LayoutRun.h"
#include "models/corrections/DetectionText.h"

namespace ce::LooseLines {

namespace {

// One line as a reader sees it: one or more loose lines side by side on a row.
struct Piece {
    std::vector<const TextCell*> lines;  // left to right
    BBox box;
    bool recognised = false;
    bool tabular = false;  // a cell of a row of cells, not a line of text

    std::string text() const {
        std::string joined;
        for (const TextCell* line : lines) joined += (joined.empty() ? "" : " ") + line->text;
        return joined;
    }
};

struct Group {
    std::vector<const Piece*> pieces;  // top to bottom
    bool centred = false;
};

// A section's number or label standing before its heading: "3.2", "IV.", "A.1",
// "Chapter 3", "Anexo II".
bool isSectionLabel(const std::string& text) {
    static const Regex label(
        u"\\A\\s*(?:\\d{1,3}(?:\\.\\d{1,3})*\\.?|[IVXLC]{1,6}\\.?|[A-Z](?:\\.\\d{1,3})*\\.?|"
        u"(?:chapter|section|part|appendix|annex|kapitel|abschnitt|anhang|cap\u00edtulo|secci\u00f3n|parte|anexo)"
        u"\\s+[0-9IVXLCA-Z][0-9.]*)\\s*\\z",
        UREGEX_CASE_INSENSITIVE);
    return label.find(toUnicode(text));
}

double overlapX(const BBox& a, const BBox& b) { return std::min(a.r, b.r) - std::max(a.l, b.l); }

double sizeDelta(const Piece& a, const Piece& b, const Options& options) {
    return a.recognised || b.recognised ? options.maxRecognisedSizeDelta : options.maxSizeDelta;
}

// The loose lines side by side on one row, close together and with no other line
// between, made one piece each.
std::vector<Piece> piecesOf(std::vector<const TextCell*> loose, const std::vector<const TextCell*>& visible,
                            const Options& options) {
    std::sort(loose.begin(), loose.end(), [](const TextCell* a, const TextCell* b) { return a->bbox.l < b->bbox.l; });
    std::vector<Piece> pieces;
    for (const TextCell* line : loose) {
        const double height = line->bbox.height();
        Piece* row = nullptr;
        for (Piece& piece : pieces) {
            const TextCell& last = *piece.lines.back();
            const double tallest = std::max(height, last.bbox.height());
            const double gap = line->bbox.l - last.bbox.r;
            if (std::abs(line->bbox.centerY() - last.bbox.centerY()) > 0.3 * tallest) continue;
            if (std::abs(height - last.bbox.height()) > options.maxRecognisedSizeDelta * tallest) continue;
            if (gap < -0.3 * tallest || gap > options.maxRowGap * tallest) continue;
            // Only a section label reads as one line with what follows it on the row: two
            // lines of text side by side are columns, two cells of a row are a table's.
            if (piece.lines.size() > 1 || !isSectionLabel(piece.lines.front()->text)) continue;
            const BBox between{last.bbox.r, std::min(line->bbox.t, last.bbox.t), line->bbox.l,
                               std::max(line->bbox.b, last.bbox.b)};
            const bool parted = std::any_of(visible.begin(), visible.end(), [&](const TextCell* other) {
                return other != line && other != &last && other->bbox.centerX() > between.l &&
                       other->bbox.centerX() < between.r && other->bbox.centerY() > between.t &&
                       other->bbox.centerY() < between.b;
            });
            if (!parted) {
                row = &piece;
                break;
            }
        }
        if (row == nullptr) {
            pieces.push_back({{line}, line->bbox, line->fromOCR});
        } else {
            row->lines.push_back(line);
            row->box = row->box.unionWith(line->bbox);
            row->recognised = row->recognised || line->fromOCR;
        }
    }
    // A piece that is no prose, beside a line on its row that is no prose either, is a
    // cell of a table the model did not find: its column's cells are no paragraph.
    for (Piece& piece : pieces) {
        if (DetectionText::readsAsProse(piece.text(), options.minProseWords)) continue;
        piece.tabular = std::any_of(visible.begin(), visible.end(), [&](const TextCell* other) {
            return std::abs(other->bbox.centerY() - piece.box.centerY()) <= 0.3 * piece.box.height() &&
                   overlapX(other->bbox, piece.box) < 0 && !DetectionText::readsAsProse(other->text, options.minProseWords);
        });
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.box.t < b.box.t; });
    return pieces;
}

// The page's usual line pitch in line heights: the median step, centre to centre, from
// a line to the nearest line of its size below it in the same column.
double pitchRatio(const std::vector<const TextCell*>& visible, const Options& options) {
    std::vector<double> ratios;
    for (const TextCell* line : visible) {
        const double height = line->bbox.height();
        double nearest = 0;
        for (const TextCell* other : visible) {
            const double step = other->bbox.centerY() - line->bbox.centerY();
            if (step <= 0.5 * height || overlapX(line->bbox, other->bbox) <= 0) continue;
            if (std::abs(other->bbox.height() - height) > options.maxSizeDelta * std::max(height, other->bbox.height()))
                continue;
            if (nearest == 0 || step < nearest) nearest = step;
        }
        if (nearest > 0 && nearest <= 3 * height) ratios.push_back(nearest / height);
    }
    return ratios.empty() ? 1.2 : median(std::move(ratios));
}

struct Page {
    std::vector<const TextCell*> visible;
    std::vector<const Cluster*> kept;
    double pitchRatio = 1.2;
};

bool isMember(const TextCell* line, const Group& group, const Piece& lower) {
    const auto holds = [&](const Piece* piece) {
        return std::find(piece->lines.begin(), piece->lines.end(), line) != piece->lines.end();
    };
    return holds(&lower) || std::any_of(group.pieces.begin(), group.pieces.end(), holds);
}

// Whether the group's box grown over the lower piece stays clear of every other line
// and detection, and nothing lies between the group's last piece and the lower one.
bool clearOfOthers(const Group& group, const Piece& lower, const Page& page, const Options& options) {
    const Piece& upper = *group.pieces.back();
    BBox grown = lower.box;
    for (const Piece* piece : group.pieces) grown = grown.unionWith(piece->box);
    const double left = std::min(upper.box.l, lower.box.l);
    const double right = std::max(upper.box.r, lower.box.r);
    const auto between = [&](const BBox& box) {
        return box.centerY() > upper.box.centerY() && box.centerY() < lower.box.centerY() &&
               std::min(box.r, right) > std::max(box.l, left);
    };
    for (const TextCell* line : page.visible) {
        if (isMember(line, group, lower)) continue;
        if (between(line->bbox)) return false;
        if (line->bbox.intersectionArea(grown) > options.maxOverlapShare * line->bbox.area()) return false;
    }
    for (const Cluster* detection : page.kept) {
        if (between(detection->bbox)) return false;
        const double smaller = std::min(std::abs(detection->bbox.area()), grown.area());
        if (detection->bbox.intersectionArea(grown) > options.maxOverlapShare * smaller) return false;
    }
    return true;
}

// Whether the lower piece continues the group as the next line of its paragraph; sets
// the group's centring when the lower piece is its second line.
bool continues(Group& group, const Piece& lower, const Page& page, const Options& options) {
    const Piece& upper = *group.pieces.back();
    const double height = std::max(upper.box.height(), lower.box.height());
    if (!(height > 0) || upper.tabular || lower.tabular) return false;
    if (std::abs(upper.box.height() - lower.box.height()) > sizeDelta(upper, lower, options) * height) return false;
    const std::string text = lower.text();
    if (DetectionText::startsWithListMarker(text) || DetectionText::startsWithCaptionLabel(text)) return false;

    const double step = lower.box.centerY() - upper.box.centerY();
    const double pitch = group.pieces.size() >= 2
                             ? upper.box.centerY() - group.pieces[group.pieces.size() - 2]->box.centerY()
                             : page.pitchRatio * height;
    if (step < 0.5 * height || step > options.maxPitchGrowth * pitch) return false;

    const double edge = options.maxEdgeDelta * height;
    bool centred = group.centred;
    if (group.pieces.size() == 1) {
        const bool leftAligned = std::abs(upper.box.l - lower.box.l) <= edge;
        centred = !leftAligned && std::abs(upper.box.centerX() - lower.box.centerX()) <= edge;
        if (!leftAligned && !centred && std::abs(upper.box.l - lower.box.l) > options.maxIndent * height) return false;
    } else if (centred) {
        if (std::abs(upper.box.centerX() - lower.box.centerX()) > edge) return false;
    } else if (std::abs(lower.box.l - group.pieces[1]->box.l) > edge) {
        return false;
    }
    if (!centred) {
        // A line that stops short of the column ends its paragraph: the next line's first
        // word would have fitted after it.
        double columnRight = lower.box.r;
        for (const Piece* piece : group.pieces) columnRight = std::max(columnRight, piece->box.r);
        const double firstWord = lower.box.width() * DetectionText::firstWordShare(text);
        if (columnRight - upper.box.r > firstWord + 0.3 * height) return false;
    }
    if (!clearOfOthers(group, lower, page, options)) return false;
    group.centred = centred;
    return true;
}

}  // namespace

std::vector<Cluster> grouped(std::vector<Cluster> detections, const PageLines& lines, const Options& options) {
    Page page;
    page.visible = lines.visible;
    for (const Cluster& detection : detections) {
        if (detection.confidence >= layout::confidenceThreshold(detection.label)) page.kept.push_back(&detection);
    }
    std::vector<const TextCell*> loose;
    for (const TextCell* line : page.visible) {
        const double area = line->bbox.area();
        const bool held = std::any_of(page.kept.begin(), page.kept.end(), [&](const Cluster* detection) {
            return line->bbox.intersectionArea(layout::normalised(detection->bbox)) > options.minHeldShare * area;
        });
        if (!held) loose.push_back(line);
    }
    if (loose.size() < 2) return detections;
    page.pitchRatio = pitchRatio(page.visible, options);
    const std::vector<Piece> pieces = piecesOf(std::move(loose), page.visible, options);

    std::vector<Group> groups;
    for (const Piece& piece : pieces) {
        // The group whose last line is the nearest above this one in its column.
        Group* nearest = nullptr;
        for (Group& group : groups) {
            const BBox& last = group.pieces.back()->box;
            if (last.centerY() >= piece.box.centerY() || overlapX(last, piece.box) <= 0) continue;
            if (nearest == nullptr || last.centerY() > nearest->pieces.back()->box.centerY()) nearest = &group;
        }
        if (nearest != nullptr && continues(*nearest, piece, page, options)) {
            nearest->pieces.push_back(&piece);
        } else {
            groups.push_back({{&piece}, false});
        }
    }

    int nextID = 0;
    for (const Cluster& detection : detections) nextID = std::max(nextID, detection.id + 1);
    const double minConfidence = layout::confidenceThreshold(DocLabel::text);
    for (const Group& group : groups) {
        std::vector<const TextCell*> members;
        for (const Piece* piece : group.pieces) members.insert(members.end(), piece->lines.begin(), piece->lines.end());
        if (members.size() < 2) continue;
        double confidence = 0;
        for (const TextCell* line : members) confidence += line->confidence;
        Cluster cluster;
        cluster.id = nextID++;
        cluster.label = DocLabel::text;
        cluster.bbox = DetectionText::boxOf(members);
        cluster.confidence = std::max(minConfidence, confidence / static_cast<double>(members.size()));
        detections.push_back(std::move(cluster));
    }
    return detections;
}

}  // namespace ce::LooseLines
