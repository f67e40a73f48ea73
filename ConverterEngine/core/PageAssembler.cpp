/*
 * Turns a page's clusters into elements and then into an assembled page. makeElements gives each
 * cluster a type and text: code text from the words in a code block, cleaned and joined cell text
 * for text labels, and empty text otherwise. buildPage assigns each element to the container that
 * claims it and orders each group with ReadingOrder. It flattens the nested groups into one
 * sequence to attach captions and footnotes, predicts merges per group, and places uncaptioned
 * pictures into table cells. Every index these absorb is marked consumed before emitElements and
 * collectElements build the result. Element positions serve as cids throughout, so every map
 * refers back into the same elements vector.
 */
#include "core/PageAssembler.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>

#include "core/CaptionsAndFootnotes.h"
#include "core/CodeText.h"
#include "core/ElementTree.h"
#include "core/Merges.h"
#include "core/TableCellLookup.h"
#include "core/TextCleanup.h"
#include "core/UnmappedText.h"

namespace ce::PageAssembler {

namespace {

// A picture goes into a table cell when at least this share of it lies in the table.
constexpr double pictureInTableShare = 0.8;
// A word belongs to a code block when more than this share of it lies in the block.
constexpr double codeWordShare = 0.5;

// Key of the group no container claims, and the end of every containerOf chain; element positions
// start at 0, so -1 never clashes with one.
constexpr int topLevel = -1;

// Keeps, in input order, the words with positive area of which more than half of their own area
// lies in the box; a word of zero area is left out before its share is taken.
std::vector<TextCell> wordsInside(const BBox& box, const std::vector<TextCell>& words) {
    std::vector<TextCell> inside;
    for (const TextCell& word : words) {
        if (word.bbox.area() > 0 && word.bbox.intersectionOverSelf(box) > codeWordShare) inside.push_back(word);
    }
    return inside;
}

// Code blocks take their text from the words inside the cluster's box, text labels from their own
// cells, and pictures, tables and containers get empty text.
Element makeElement(const Cluster& cluster, const std::vector<TextCell>& words) {
    // A title is handled as a section header from here on, which is how it passes the textLabels
    // check below.
    const DocLabel label = cluster.label == DocLabel::title ? DocLabel::sectionHeader : cluster.label;
    if (label == DocLabel::code) {
        return {ElementType::text, label, codeText(cluster.cells, wordsInside(cluster.bbox, words)), cluster};
    }
    if (textLabels().contains(label)) {
        std::vector<std::string> texts;
        for (const TextCell& cell : cluster.cells) {
            std::string text = cleanedCellText(cell.text);
            // Cells that clean to nothing are dropped before joining, so they add no separator.
            if (!text.empty()) texts.push_back(std::move(text));
        }
        std::string text = joinCellTexts(texts);
        // A glyph no font could map, set on its own (a symbol of a font without a map), is
        // no text of the page; inside good text it stays.
        if (holdsOnlyUnmapped(text)) text.clear();
        return {ElementType::text, label, std::move(text), cluster};
    }
    switch (label) {
        case DocLabel::picture:
            return {ElementType::figure, label, "", cluster};
        case DocLabel::table:
        case DocLabel::documentIndex:
            return {ElementType::table, label, "", cluster};
        // Any label that is neither a text label, picture, table nor documentIndex becomes a
        // container.
        default:  // form, keyValueRegion
            return {ElementType::container, label, "", cluster};
    }
}

// The cid is the element's position, not the cluster id, so ordered results index straight back
// into elements. The vertical axis is flipped: a box with t 100 and b 150 on an 800-point page
// becomes t 700 and b 650, so a larger value lies higher, as ReadingOrder::precedes expects.
ROElement readingOrderElement(int index, const Element& e, double pageWidth, double pageHeight) {
    ROElement ro;
    ro.cid = index;
    ro.label = e.label;
    ro.text = e.text;
    ro.l = e.cluster.bbox.l;
    ro.r = e.cluster.bbox.r;
    ro.b = pageHeight - e.cluster.bbox.b;
    ro.t = pageHeight - e.cluster.bbox.t;
    ro.pageWidth = pageWidth;
    ro.pageHeight = pageHeight;
    return ro;
}

// Container of every element (topLevel when none): the first container whose
// cluster lists the element's cluster as a child claims it. A claim that would
// make a container hold one of its own ancestors is refused, so every group stays
// reachable from the top level.
std::vector<int> assignContainers(const std::vector<Element>& elements) {
    // try_emplace keeps the first element when two clusters share an id.
    std::map<int, int> byCluster;
    for (std::size_t i = 0; i < elements.size(); ++i) byCluster.try_emplace(elements[i].cluster.id, static_cast<int>(i));

    std::vector<int> containerOf(elements.size(), topLevel);
    // Walks upward from c through claimed containers; the refusal below keeps these chains free of
    // cycles, so the walk ends at topLevel.
    auto isAncestorOrSelf = [&](int candidate, int c) {
        for (int x = c; x != topLevel; x = containerOf[x]) {
            if (x == candidate) return true;
        }
        return false;
    };
    // Containers are visited in element order, so of two containers listing the same child, the
    // earlier one claims it.
    for (std::size_t c = 0; c < elements.size(); ++c) {
        if (elements[c].type != ElementType::container) continue;
        for (const Cluster& child : elements[c].cluster.children) {
            auto found = byCluster.find(child.id);
            if (found == byCluster.end()) continue;
            const int k = found->second;
            // If A has claimed B and B then lists A as a child, A is an ancestor of B, and the
            // claim is refused.
            if (containerOf[k] != topLevel || isAncestorOrSelf(k, static_cast<int>(c))) continue;
            containerOf[k] = static_cast<int>(c);
        }
    }
    return containerOf;
}

// Depth-first: each container member is replaced by its own ordered group, so containers
// themselves never appear in out. ordered.at needs an entry for every container, which buildPage
// creates.
void flatten(int key, const std::map<int, std::vector<ROElement>>& ordered, const std::vector<Element>& elements,
             std::vector<ROElement>& out) {
    for (const ROElement& member : ordered.at(key)) {
        if (elements[member.cid].type == ElementType::container) {
            flatten(member.cid, ordered, elements, out);
        } else {
            out.push_back(member);
        }
    }
}

// Pictures without captions or footnotes that lie mostly inside a table with a
// recognised grid go into the table cell that holds them best. Tables without rows
// and columns take no pictures: their element carries a fallback grid whose cells
// could not hold them, and the picture stays where reading order put it.
std::map<int, std::vector<CellGroup>> placePicturesInCells(const std::vector<Element>& elements,
                                                           const TableMap& tables, const IndexMap& captions,
                                                           const IndexMap& footnotes) {
    // Keyed by the table's element position; each entry lists the cells that received pictures.
    std::map<int, std::vector<CellGroup>> cellGroups;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& picture = elements[i];
        const int pi = static_cast<int>(i);
        // Pictures that carry a caption or footnote keep their own place.
        if (picture.type != ElementType::figure || captions.contains(pi) || footnotes.contains(pi)) continue;
        const BBox& box = picture.cluster.bbox;
        const double area = box.area();
        // Written as !(area > 0) so that zero and NaN areas are both skipped.
        if (!(area > 0)) continue;

        std::optional<std::pair<int, int>> best;  // table element, cell
        double bestScore = 0;
        for (std::size_t u = 0; u < elements.size(); ++u) {
            const Element& table = elements[u];
            if (table.type != ElementType::table) continue;
            // At least 80 % of the picture must lie in the table: a picture of area 100 with 85
            // inside qualifies, one with 75 does not.
            if (!(box.intersectionArea(table.cluster.bbox) / area >= pictureInTableShare)) continue;
            const TableStructure* structure = recognisedStructure(tables, table.cluster.id);
            if (!structure) continue;
            auto cell = tableCellForPicture(structure->cells, box);
            if (!cell) continue;
            // The strict comparison lets the earliest table keep a tie on score.
            if (!best || cell->score > bestScore) {
                best = std::pair<int, int>(static_cast<int>(u), cell->cellIndex);
                bestScore = cell->score;
            }
        }
        if (!best) continue;
        // Pictures landing in the same cell share one group, in element order.
        auto& groups = cellGroups[best->first];
        auto existing = std::find_if(groups.begin(), groups.end(),
                                     [&](const CellGroup& g) { return g.cell == best->second; });
        if (existing == groups.end()) {
            groups.push_back({best->second, {pi}});
        } else {
            existing->pictures.push_back(pi);
        }
    }
    return cellGroups;
}

}  // namespace

// Built once; title is absent because makeElement has already turned it into sectionHeader.
const std::set<DocLabel>& textLabels() {
    static const std::set<DocLabel> labels = {
        DocLabel::text,          DocLabel::footnote,   DocLabel::caption,          DocLabel::checkboxUnselected,
        DocLabel::checkboxSelected, DocLabel::sectionHeader, DocLabel::pageHeader, DocLabel::pageFooter,
        DocLabel::code,          DocLabel::listItem,   DocLabel::formula,
    };
    return labels;
}

// One element per cluster in cluster order, so element i comes from cluster i.
std::vector<Element> makeElements(const std::vector<Cluster>& clusters, const std::vector<TextCell>& words) {
    std::vector<Element> elements;
    elements.reserve(clusters.size());
    for (const Cluster& cluster : clusters) elements.push_back(makeElement(cluster, words));
    return elements;
}

AssembledPage buildPage(const std::vector<Element>& elements, const TableMap& tables, double pageWidth,
                        double pageHeight, ReadingOrderMode readingOrder) {
    const std::vector<int> containerOf = assignContainers(elements);

    // Every container gets a group even when it holds nothing, so flatten's lookup never fails.
    std::map<int, std::vector<ROElement>> groups{{topLevel, {}}};
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].type == ElementType::container) groups[static_cast<int>(i)];
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        groups[containerOf[i]].push_back(readingOrderElement(static_cast<int>(i), elements[i], pageWidth, pageHeight));
    }

    std::map<int, std::vector<ROElement>> ordered;
    for (auto& [key, members] : groups) {
        // Groups of none or one element are kept as they are.
        ordered[key] = members.size() < 2 ? members : ReadingOrder::predictReadingOrder(members, readingOrder);
    }

    std::vector<ROElement> sequence;
    flatten(topLevel, ordered, elements, sequence);
    // Captions and footnotes are attached over the whole flattened sequence, not per group.
    const IndexMap captions = ReadingOrder::attachCaptions(sequence);
    const IndexMap footnotes = ReadingOrder::attachFootnotes(sequence);

    IndexMap merges;
    for (const auto& [key, members] : ordered) {
        if (members.size() < 2) continue;
        // Merges are predicted only within one group's ordered members.
        for (auto& [first, rest] : ReadingOrder::predictMerges(members)) merges[first] = rest;
    }

    // Runs after caption and footnote attachment, because pictures carrying either are excluded.
    const auto cellGroups = placePicturesInCells(elements, tables, captions, footnotes);

    // Only the absorbed indices (the map values) are consumed; the keys that absorb them stay in
    // place.
    std::set<int> consumed;
    for (const IndexMap* map : std::initializer_list<const IndexMap*>{&captions, &footnotes, &merges}) {
        for (const auto& [key, values] : *map) consumed.insert(values.begin(), values.end());
    }
    for (const auto& [table, tableGroups] : cellGroups) {
        for (const CellGroup& group : tableGroups) consumed.insert(group.pictures.begin(), group.pictures.end());
    }

    Node root;
    const TreeInputs inputs{elements, tables, ordered, consumed, captions, footnotes, merges, cellGroups};
    emitElements(topLevel, root, false, inputs);
    return collectElements(root);
}

// Same as buildPage after makeElements; the words are needed only for code blocks.
AssembledPage assemble(const std::vector<Cluster>& clusters, const TableMap& tables, double pageWidth,
                       double pageHeight, ReadingOrderMode readingOrder, const std::vector<TextCell>& words) {
    return buildPage(makeElements(clusters, words), tables, pageWidth, pageHeight, readingOrder);
}

}  // namespace ce::PageAssembler
