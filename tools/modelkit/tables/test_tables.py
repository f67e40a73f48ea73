"""Tests of the real-table labelling aid and the table scores (from tools/modelkit):

    /usr/bin/python3 -m unittest tables.test_tables
"""
import os
import sys
import unittest

import numpy as np

from tables import label as L
from tables import teds

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import realtables  # noqa: E402  (imports label and synth as the training script does)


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


class RealTableTargets(unittest.TestCase):
    """A labelled table becomes the targets of a generated one: the page at 10 pixels per point,
    the 90 x 30 point table resampled to 448 x 448."""

    def setUp(self):
        self.table = dict(L.labelled(L.parse_form(FORM), WORDS), box=[0, 0, 90, 30], row_separators=[10, 20],
                          col_separators=[30, 60], table="doc.p001.t1", document="doc", split="train",
                          checked_by="second")
        self.g, xs, ys, blocks = realtables.grid(self.table, WORDS, 10, (0, 0))
        self.rows, self.cols, self.maps = realtables.synth.targets(self.g, xs, ys, blocks, (900, 300))

    def test_grid_reads_back_the_labelled_tokens(self):
        self.assertEqual(self.g.otsl(), self.table["otsl"])

    def test_separator_profiles_lie_outside_each_row_and_column_text(self):
        def row(y):  # page points to the profile's pixel
            return self.rows[int(y * 448 / 30)]

        def col(x):
            return self.cols[int(x * 448 / 90)]
        cases = [("row 0 text", row(5), 0), ("between rows 0 and 1", row(10), 1), ("row 2 text", row(25), 0),
                 ("above the first row", row(0.5), 1), ("column 0 text", col(10), 0),
                 ("between columns 0 and 1", col(25), 1),
                 ("column 1, text only in a span: its band less two pixels", col(45), 0),
                 ("column 2 text", col(70), 0), ("right of the text", col(85), 1)]
        for name, value, expected in cases:
            with self.subTest(name):
                self.assertEqual(value, expected)

    def test_span_and_kind_maps_cover_the_labelled_cells(self):
        def at(name, x, y):  # page points to the 112 x 112 map
            return self.maps[realtables.synth.MAPS.index(name), int(y * 112 / 30), int(x * 112 / 90)]
        cases = [("header span across the column separator", "hspan", 60, 5, 1), ("header", "ched", 45, 5, 1),
                 ("no span in the body", "hspan", 60, 25, 0), ("section row across the table", "srow", 45, 15, 1),
                 ("row header", "rhed", 10, 25, 1), ("empty corner", "empty", 10, 5, 1),
                 ("empty body cell", "empty", 45, 25, 1), ("filled cell", "empty", 70, 25, 0)]
        for name, label, x, y, expected in cases:
            with self.subTest(name):
                self.assertEqual(at(label, x, y), expected)

    def test_only_checked_training_tables_are_trained_on(self):
        splits = {"doc": "train"}
        realtables.refuse_unless_training(self.table, splits)
        for name, table, manifest in [("test document", self.table, {"doc": "test"}),
                                      ("label file of another split", dict(self.table, split="calibration"), splits),
                                      ("not checked", dict(self.table, checked_by=None), splits)]:
            with self.subTest(name), self.assertRaises(realtables.NotForTraining):
                realtables.refuse_unless_training(table, manifest)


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
