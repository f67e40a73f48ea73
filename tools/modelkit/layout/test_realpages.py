"""Checks that training reads only real pages of the training split, with their boxes on the render.
From tools/modelkit: /usr/bin/python3 -m unittest layout.test_realpages"""
import os
import tempfile
import unittest

from PIL import Image

from real.store import save_page

from .realpages import NotForTraining, real_page, render_path, splits_of, training_label, training_pages

MANIFEST = {"packages": {}, "documents": [
    {"id": "a", "source": "debian", "path": "/a.pdf", "kind": "paper", "pages": [2, 3], "split": "train"},
    {"id": "b", "source": "debian", "path": "/b.pdf", "kind": "paper", "pages": [4], "split": "test"},
    {"id": "c", "source": "debian", "path": "/c.pdf", "kind": "paper", "pages": [5], "split": "calibration"}]}


class RealTrainingPages(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.labels = os.path.join(self.tmp.name, "labels")
        self.renders = os.path.join(self.tmp.name, "renders")
        self.splits = splits_of(MANIFEST)
        for page, split in [("a.p002", "train"), ("a.p003", "test"), ("b.p004", "test"),
                            ("c.p005", "calibration"), ("gone.p001", "train")]:
            save_page(os.path.join(self.labels, page + ".json"),
                      {"page": page, "split": split, "size": [100.0, 200.0], "lines": [],
                       "regions": [{"label": "table", "box": [10, 20, 60, 100], "lines": []}]})
            os.makedirs(self.renders, exist_ok=True)
            Image.new("RGB", (200, 400), "white").save(render_path(page, self.renders))

    def tearDown(self):
        self.tmp.cleanup()

    def test_only_pages_of_training_documents_are_listed(self):
        self.assertEqual([os.path.basename(p) for p in training_pages(MANIFEST, self.labels)],
                         ["a.p002.json", "a.p003.json"])

    def test_test_and_calibration_pages_are_refused_by_name(self):
        cases = {"test document": "b.p004", "calibration document": "c.p005", "not in the manifest": "gone.p001",
                 "label file says test": "a.p003"}
        for case, page in cases.items():
            with self.subTest(case), self.assertRaises(NotForTraining):
                real_page(os.path.join(self.labels, page + ".json"), self.splits, renders=self.renders)
        training_label(os.path.join(self.labels, "a.p002.json"), self.splits)

    def test_boxes_are_scaled_from_points_to_the_render(self):
        image, truth = real_page(os.path.join(self.labels, "a.p002.json"), self.splits, renders=self.renders)
        self.assertEqual((image.width, image.height, truth["width"], truth["height"]), (200, 400, 200, 400))
        self.assertEqual(truth["regions"], [{"label": "table", "box": [20, 40, 120, 200]}])


if __name__ == "__main__":
    unittest.main()
