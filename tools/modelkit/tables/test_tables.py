"""Tests of the real-table labelling aid (from tools/modelkit):

    /usr/bin/python3 -m unittest tables.test_tables
"""
import unittest

import numpy as np

from tables import label as L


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
