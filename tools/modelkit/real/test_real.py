"""Checks of the real-page labelling: the text form, the line-union boxes, reading layout-trace and
scoring. From tools/modelkit: /usr/bin/python3 -m unittest real.test_real"""
import os
import tempfile
import unittest
from xml.etree import ElementTree

from PIL import Image

from .draw import pdftoppm
from .evaluate import placeable, score
from .prelabel import group_lines, read_trace
from .store import LabelError, format_regions, load_page, parse_regions, problems, save_page
from .typeset import build, plan_entries
from .typeset_formats import to_fodt, to_html, to_markdown

LINES = [[50, 30, 300, 40, "Running title"],          # 0
         [50, 80, 400, 95, "1. Introduction to a"],   # 1
         [50, 96, 200, 111, "long heading"],          # 2
         [50, 120, 500, 130, "First line of text"],   # 3
         [50, 132, 480, 142, "second line"],          # 4
         [120, 200, 180, 210, "axis 1"],              # 5 inside the drawn picture
         [300, 200, 380, 210, "axis 2"],              # 6 inside it too, but named by a caption below
         [50, 700, 60, 710, "7"]]                     # 7


class TextForm(unittest.TestCase):
    def test_regions_take_their_drawn_box_else_the_union_of_their_lines(self):
        regions = parse_regions("page_header: 0\nsectionHeader: 1-2\ntext: 3 4 [40 118 480 145]  # a comment\n"
                                "picture: [100 150 400 260]\ncaption: 6\npageFooter: 7\n", LINES)
        self.assertEqual([r["label"] for r in regions],
                         ["pageHeader", "sectionHeader", "text", "picture", "caption", "pageFooter"])
        self.assertEqual(regions[1], {"label": "sectionHeader", "box": [50, 80, 400, 111], "lines": [1, 2]})
        self.assertEqual(regions[2]["box"], [40, 118, 480, 145], "the drawn box, though line 3 runs past it")
        picture = regions[3]
        self.assertEqual(picture["lines"], [5], "takes the loose line inside it, not the caption's")
        self.assertEqual(picture["box"], [100, 150, 400, 260])
        self.assertEqual(problems({"lines": LINES, "regions": regions}), ([], [], []))

    def test_text_form_and_json_round_trip(self):
        text = "pageHeader: 0\nsectionHeader: 1-2\ntext: 3-4\ntable: 5-6 [100 150 400.5 260]\n"
        regions = parse_regions(text, LINES)
        self.assertEqual(format_regions(regions), text)
        page = {"page": "doc.p002", "size": [612.0, 792.0], "labelled_by": "a", "checked_by": None,
                "lines": LINES, "regions": regions}
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "labels", "doc.p002.json")
            save_page(path, page)
            self.assertEqual(load_page(path), page)

    def test_loose_doubly_held_and_stray_lines_are_reported(self):
        regions = parse_regions("text: 0-3\ntext: 3 4\npicture: 5-6 [100 150 200 260]\n", LINES)
        self.assertEqual(problems({"lines": LINES, "regions": regions}), ([7], [3], [6]))

    def test_unreadable_lines_are_refused(self):
        for text in ["paragraph: 1", "text: 2-1", "text: 99", "text: one", "picture: [1 2 3]",
                     "picture: [10 10 5 20]", "text:"]:
            with self.subTest(text=text), self.assertRaises(LabelError):
                parse_regions(text, LINES)


TRACE = """page 2: 612.0 x 792.0 points, layout render 612 x 792, 3 lines, 9 words
text lines:
  [50.0 30.0 300.0 40.0] 1.00 Running title
  [50.0 120.0 500.0 130.0] 1.00 First line
  [60.0 300.0 90.0 310.0] 0.91 ocr
detections (score at least 0.3):
  #0 text 0.91 [48.0 118.0 502.0 135.0] 0 cells
clusters after post-processing:
  #4 page_header 0.84 [50.0 30.0 300.0 40.0] 1 cells: Running title
  #0 text 0.91 [50.0 120.0 500.0 130.0] 1 cells: First line
  #2 picture 0.70 [40.0 250.0 200.0 400.0] 1 cells, 1 children
    #5 text 0.66 [60.0 300.0 90.0 310.0] 1 cells: ocr
"""


class Trace(unittest.TestCase):
    def test_trace_lines_and_top_level_clusters_become_regions(self):
        size, lines, clusters = read_trace(TRACE)
        self.assertEqual(size, [612.0, 792.0])
        self.assertEqual(lines[2], [60.0, 300.0, 90.0, 310.0, ""], "a recognised line without text")
        self.assertEqual([c["label"] for c in clusters], ["pageHeader", "text", "picture"])
        regions = group_lines(lines, clusters)
        self.assertEqual([(r["label"], r["lines"]) for r in regions],
                         [("pageHeader", [0]), ("text", [1]), ("picture", [2])])
        self.assertEqual(regions[2]["drawn"], [40.0, 250.0, 200.0, 400.0])


class Scoring(unittest.TestCase):
    def test_precision_recall_and_ap_per_label(self):
        truth = [("table", [0, 0, 100, 100]), ("table", [0, 200, 100, 300]), ("text", [0, 400, 100, 420])]
        dets = [("table", 0.9, [0, 0, 100, 95]),      # hit
                ("table", 0.8, [0, 0, 100, 100]),     # the same table again: a false positive
                ("table", 0.3, [0, 200, 100, 300]),   # hit below the threshold: counts for AP only
                ("text", 0.7, [0, 500, 100, 520])]    # miss
        rows, mean_ap = score([(truth, dets)])
        got = {name: (n, round(ap, 3), round(p, 3), round(r, 3)) for name, n, ap, p, r, _ in rows}
        self.assertEqual(got["table"], (2, 0.833, 0.5, 0.5))
        self.assertEqual(got["text"], (1, 0.0, 0.0, 0.0))
        self.assertAlmostEqual(mean_ap, (0.8333333 + 0) / 2, places=4)


def cropped_pdf(path):
    """A 200 x 200 point page whose crop box is its middle 100 x 100, with a black square filling the
    crop box's top left quarter."""
    content = b"0 g 50 100 50 50 re f"
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
               b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /CropBox [50 50 150 150] /Contents 4 0 R >>",
               b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content)]
    out, offsets = bytearray(b"%PDF-1.4\n"), []
    for k, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (k, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


class Render(unittest.TestCase):
    def test_the_crop_box_is_rendered_where_the_labels_points_lie(self):
        with tempfile.TemporaryDirectory() as tmp:
            cropped_pdf(os.path.join(tmp, "page.pdf"))
            image = Image.open(pdftoppm(os.path.join(tmp, "page.pdf"), 1, 72, os.path.join(tmp, "page"))).convert("L")
        self.assertEqual(image.size, (100, 100))
        self.assertEqual([image.getpixel(p) for p in [(10, 10), (40, 40), (60, 10), (10, 60)]], [0, 0, 255, 255])


class Typeset(unittest.TestCase):
    def test_every_planned_document_is_made_the_same_from_its_entry_in_every_format(self):
        entries = plan_entries()
        self.assertEqual(len({e["id"] for e in entries}), len(entries), "document ids are unique")
        for entry in entries:
            with self.subTest(entry["id"]):
                for writer in (to_html, to_fodt, to_markdown):
                    self.assertEqual(writer(build(entry)), writer(build(entry)))
                ElementTree.fromstring(to_fodt(build(entry)))   # well-formed: LibreOffice would refuse it


    def test_a_label_is_calibrated_only_on_regions_of_several_documents(self):
        box = [0, 0, 1, 1]
        pages = [("icons", [("picture", box)] * 8 + [("text", box)] * 2),
                 ("paper", [("picture", box)] * 2 + [("text", box)] * 4),
                 ("report", [("text", box)] * 4 + [("table", box)] * 3)]
        self.assertEqual(placeable(pages, min_regions=10), {"text"},
                         "pictures mostly from one document, tables too few")


if __name__ == "__main__":
    unittest.main()
