"""Tests of the real-table labelling aid and the table scores (from tools/modelkit):

    /usr/bin/python3 -m unittest tables.test_tables
"""
import unittest

import numpy as np

from tables import label as L
from tables import teds


def word(l, t, r, b, text):
    return [l, t, r, b, text]


# A table of three rows and three columns in the box [0, 0, 90, 30]: a header over the two
# right columns, a section row, and an empty cell.
WORDS = [word(32, 2, 88, 8, "Amounts"),
         word(2, 12, 20, 18, "Current"),
         word(2, 22, 20, 28, "Cash"), word(62, 22, 80, 28, "12")]
FORM = """box: 0 0 90 30
rows: 10 20
cols: 30 60
header: 1
rowheader: 1
section: 1
span: 0 1 1 2
"""


class LabelledTable(unittest.TestCase):
    def test_form_makes_tokens_kinds_and_texts(self):
        labels = L.labelled(L.parse_form(FORM), WORDS)
        self.assertEqual(labels["otsl"], ["ecel", "ched", "lcel", "nl", "srow", "lcel", "lcel", "nl",
                                          "rhed", "ecel", "fcel", "nl"])
        texts = {(c["row"], c["col"]): c["text"] for c in labels["cells"]}
        self.assertEqual(texts[(0, 1)], "Amounts")
        self.assertEqual(texts[(1, 0)], "Current")
        self.assertEqual(texts[(2, 2)], "12")
        self.assertEqual(labels["cells"][1]["box"], [30, 0, 90, 10])

    def test_bad_forms_are_refused(self):
        for name, form in [("overlapping spans", FORM + "span: 0 2 2 1\n"),
                           ("span out of the grid", FORM.replace("span: 0 1 1 2", "span: 2 2 1 2")),
                           ("separators out of order", FORM.replace("rows: 10 20", "rows: 20 10")),
                           ("section in the header", FORM.replace("section: 1", "section: 0")),
                           ("unknown field", FORM + "colour: red\n")]:
            with self.subTest(name), self.assertRaises(L.TableLabelError):
                L.labelled(L.parse_form(form), WORDS)

    def test_separator_cutting_a_word_moves_into_white_space(self):
        form = L.snapped(dict(L.parse_form(FORM), cols=[15, 60]), WORDS)
        self.assertGreaterEqual(form["cols"][0], 20)  # out of "Current" and "Cash"
        self.assertLessEqual(form["cols"][0], 23)
        self.assertEqual(form["cols"][1], 60)  # in white space: left as given

    def test_separator_through_a_spanning_cell_or_on_a_rule_stays(self):
        # The header "Amounts held" spans columns 1 and 2: the separator at 60 runs inside it.
        span = [word(32, 2, 64, 8, "Amounts held")] + WORDS[1:3] + [word(70, 22, 80, 28, "12")]
        cut = span[:-1] + [word(52, 22, 64, 28, "1,212")]  # a body cell's word, no span
        form = L.parse_form(FORM)
        cases = [("word of a spanning cell", span, None, [30, 60]),
                 ("word of a cell not spanning", cut, None, [30, 66.1]),
                 ("on a drawn rule", cut, ([], [60.5]), [30, 60])]
        for name, words, rules, expected in cases:
            with self.subTest(name):
                self.assertEqual(L.snapped(form, words, rules)["cols"], expected)


class TreeEditSimilarity(unittest.TestCase):
    TRUTH = [(0, 0, 1, 1, "Item"), (0, 1, 1, 1, "2024"), (1, 0, 1, 1, "Cash"), (1, 1, 1, 1, "12")]

    def test_scores(self):
        truth = teds.tree(2, self.TRUTH)
        cases = [("same table", 2, self.TRUTH, 1.0),
                 ("one text half wrong", 2, self.TRUTH[:3] + [(1, 1, 1, 1, "10")], 1 - 0.5 / 7),
                 ("row lost", 1, self.TRUTH[:2], 1 - 3 / 7),
                 ("two cells read as one", 2, self.TRUTH[:2] + [(1, 0, 1, 2, "Cash 12")], 1 - 2 / 7)]
        for name, rows, cells, expected in cases:
            with self.subTest(name):
                self.assertAlmostEqual(teds.similarity(teds.tree(rows, cells), truth), expected)

    def test_cells_of_reads_spans_back(self):
        cells = [(0, 0, 1, 2, "ched"), (1, 0, 2, 1, "rhed"), (1, 1, 1, 1, "fcel"), (2, 1, 1, 1, "ecel")]
        tokens = L.otsl(3, 2, [list(c) for c in cells])
        self.assertEqual(tokens, ["ched", "lcel", "nl", "rhed", "fcel", "nl", "ucel", "ecel", "nl"])
        self.assertEqual(teds.cells_of(tokens), cells)


class DrawnRules(unittest.TestCase):
    def test_rules_inside_the_box_are_found(self):
        from PIL import Image
        page = np.full((100, 200), 255, np.uint8)
        page[50, 10:190] = 0     # a rule across
        page[10:90, 100] = 0     # a rule down
        page[10:90, 11] = 0      # the frame's edge, at the box's edge
        rows, cols = L.drawn_rules(Image.fromarray(page), 1.0, [10, 10, 190, 90])
        self.assertEqual(rows, [50.0])
        self.assertEqual(cols, [100.0])


if __name__ == "__main__":
    unittest.main()
