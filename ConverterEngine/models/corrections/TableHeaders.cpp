/*
 * Marks a table's first row as its column header when that row names the columns of figures below
 * it. marked rejects tables that are too small, already have a header cell, or have a first-row
 * cell spanning several rows. It then calls firstRowNamesFigures, which groups the filled
 * one-column body cells by column (bodyColumns) and tests each group with isFigureColumn. On
 * success, every row-0 cell is flagged and the row's filled OTSL tokens become "ched", so the
 * flags and tokens agree.
 */
#include "models/corrections/TableHeaders.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <unicode/uchar.h>

#include "core/Regex.h"
#include "core/Utf8.h"
#include "core/Whitespace.h"

namespace ce::TableHeaders {

namespace {

icu::UnicodeString unicode(const std::string& text) { return icu::UnicodeString::fromUTF8(text); }

// An amount, count or percentage: "48,210", "(1,140)", "−2.0%", "€ 35,50", "+114.1%".
bool isFigure(const std::string& text) {
    // An optional sign or opening parenthesis, an optional currency sign, then digits with
    // separators (including no-break and narrow spaces), then an optional percent or currency sign
    // and closing parenthesis; any letter makes it fail.
    static const Regex figure(
        u"^\\s*[(+\\-\u2212\u2013]?\\s*[$\u20ac\u00a3\u00a5]?\\s*[0-9][0-9.,\u00a0\u202f ]*\\s*[%$\u20ac\u00a3]?\\s*\\)?\\s*$");
    return figure.matches(unicode(text));
}

bool isYear(const std::string& text) {
    // Four digits from 1800 to 2199: "2024" passes, "1750" fails.
    static const Regex year(u"^\\s*(1[89]|2[01])[0-9]{2}\\s*$");
    return year.matches(unicode(text));
}

bool holdsLetters(const std::string& text) {
    // The loop has no increment of its own; it relies on nextScalar to step i past each scalar.
    for (std::size_t i = 0; i < text.size();) {
        if (u_isalpha(nextScalar(text, i))) return true;
    }
    return false;
}

// The filled body cells of each column (cells one column wide below the first row).
std::vector<std::vector<const TableCellItem*>> bodyColumns(const TableStructure& table) {
    std::vector<std::vector<const TableCellItem*>> columns(static_cast<std::size_t>(table.numCols));
    for (const TableCellItem& cell : table.cells) {
        // This skips the first row, spanning cells and out-of-range columns, which also keeps the
        // column index in bounds.
        if (cell.startRow < 1 || cell.colSpan() != 1 || cell.startCol < 0 || cell.startCol >= table.numCols) continue;
        if (!isBlank(cell.text)) columns[static_cast<std::size_t>(cell.startCol)].push_back(&cell);
    }
    return columns;
}

bool isFigureColumn(const std::vector<const TableCellItem*>& body, const Options& options) {
    if (static_cast<int>(body.size()) < options.minBodyRows) return false;
    const auto figures = std::count_if(body.begin(), body.end(), [](const TableCellItem* c) { return isFigure(c->text); });
    // With 4 filled cells, 3 figures pass (3 >= 0.75 × 4); with 3 filled cells, 2 figures fail (2
    // < 2.25).
    return static_cast<double>(figures) >= options.minFigureShare * static_cast<double>(body.size());
}

// Whether the first row reads as the header of the columns of figures below it.
bool firstRowNamesFigures(const TableStructure& table, const Options& options) {
    const auto columns = bodyColumns(table);
    int figureColumns = 0;
    for (int c = 0; c < table.numCols; ++c) {
        const auto& body = columns[static_cast<std::size_t>(c)];
        if (!isFigureColumn(body, options)) continue;
        ++figureColumns;
        // A first-row cell spanning several columns counts as the header of each column under it.
        const auto top = std::find_if(table.cells.begin(), table.cells.end(), [c](const TableCellItem& cell) {
            return cell.startRow == 0 && cell.startCol <= c && c < cell.endCol;
        });
        if (top == table.cells.end() || isBlank(top->text)) return false;
        const bool yearsBelow = std::any_of(body.begin(), body.end(), [](const TableCellItem* b) { return isYear(b->text); });
        // A year only names a column whose body holds no years; above a column of years it reads
        // as one more data row.
        if (!holdsLetters(top->text) && !(isYear(top->text) && !yearsBelow)) return false;
    }
    // With no figure columns, the row names nothing and stays a body row.
    return figureColumns > 0;
}

void markFirstRowTokens(std::vector<std::string>& otsl) {
    for (std::string& token : otsl) {
        // The first OTSL row ends at the first "nl"; only its "fcel" tokens change, and other
        // tokens keep their meaning.
        if (token == "nl") return;
        if (token == "fcel") token = "ched";
    }
}

}  // namespace

TableStructure marked(TableStructure table, const Options& options) {
    // With minBodyRows 2, a table needs at least 3 rows and 2 columns.
    if (table.numRows < options.minBodyRows + 1 || table.numCols < 2) return table;
    const auto& cells = table.cells;
    if (std::any_of(cells.begin(), cells.end(), [](const TableCellItem& c) { return c.columnHeader; })) return table;
    if (std::any_of(cells.begin(), cells.end(), [](const TableCellItem& c) { return c.startRow == 0 && c.endRow != 1; }))
        return table;
    if (!firstRowNamesFigures(table, options)) return table;
    for (TableCellItem& cell : table.cells) {
        if (cell.startRow == 0) cell.columnHeader = true;
    }
    markFirstRowTokens(table.otsl);
    return table;
}

}  // namespace ce::TableHeaders
