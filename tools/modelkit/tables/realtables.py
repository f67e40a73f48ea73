"""Labelled real tables (tables/labels, see tables/RULES.md) read as the table model sees them.

Evaluation (evaluate.py --real) scores the tables of a split on the crop the model is given;
training (train.py --real-share) mixes in the checked tables of the training split with the same
targets as generated tables: the row and column separator profiles from each cell's text extent
(the union of the text layer's words whose centre lies in the cell) and the span and kind maps of
the labelled cells (synth.targets).

Only tables whose document the manifest puts in the training split, and whose label file says so
too, are training tables: any other asked for as one is refused (NotForTraining), so that the
figures on the test and calibration splits never measure a table the model has seen.
"""
import glob
import json
import os

import label as L
import synth
from real.store import load_manifest, source_file

GROW = 8  # at most this many pixels of page added on each side of a training table's box
SCAN_SHARE = 0.3  # share of training tables given the scanned look (as looks.py's families)


class NotForTraining(ValueError):
    """A table outside the training split, or not yet checked, was asked for as a training table."""


def labelled(split):
    """The labelled tables of a split ("all" for every split) by name, as stored."""
    tables = [json.load(open(p)) for p in sorted(glob.glob(os.path.join(L.LABELS, "*.json")))]
    return [t for t in tables if split in ("all", t["split"])]


def source(manifest, table):
    """The PDF a labelled table stands in and the number of its page."""
    doc = next(d for d in manifest["documents"] if d["id"] == table["document"])
    return source_file(doc), table["source"]["page"]


class Page:
    """The text layer's words of the pages read so far (each page once)."""

    def __init__(self):
        self.words = {}

    def __call__(self, pdf, number, page):
        if page not in self.words:
            self.words[page] = L.page_words(pdf, number)
        return self.words[page]


def training_tables(manifest=None):
    """(table, pdf, page number, page words) of every checked table of the training split, the
    page rendered once for the model."""
    manifest = manifest or load_manifest()
    splits = {d["id"]: d["split"] for d in manifest["documents"]}
    words = Page()
    out = []
    for t in labelled("train"):
        if not t.get("checked_by"):
            continue
        refuse_unless_training(t, splits)
        pdf, number = source(manifest, t)
        L.render(pdf, number, t["page"], height=L.MODEL_HEIGHT)
        out.append((t, pdf, number, words(pdf, number, t["page"])))
    return out


def refuse_unless_training(table, splits):
    split = splits.get(table["document"], "unlisted")
    if split != "train" or table["split"] != "train" or not table.get("checked_by"):
        raise NotForTraining(f"{table['table']} is not a checked training table (manifest: {split}, "
                             f"label file: {table['split']}, checked by {table.get('checked_by')})")


def grid(table, words, scale, origin):
    """The labelled table as a generated one: its synth.Grid, the grid lines and each cell's text
    block in the pixels of an image that shows the page at `scale` pixels per point with its
    top-left corner at page pixel `origin`."""
    g = synth.Grid(table["rows"], table["cols"])
    for c in table["cells"]:
        g.place(c["row"], c["col"], c["rows"], c["cols"], c["kind"], c["text"])
    box = table["box"]
    xs = [(v * scale - origin[0]) for v in [box[0]] + table["col_separators"] + [box[2]]]
    ys = [(v * scale - origin[1]) for v in [box[1]] + table["row_separators"] + [box[3]]]
    blocks = {}
    for c in table["cells"]:
        mine = [w for w in words if L.inside(w, c["box"])]
        if c["text"] and mine:
            blocks[(c["row"], c["col"])] = (min(w[0] for w in mine) * scale - origin[0],
                                            min(w[1] for w in mine) * scale - origin[1],
                                            max(w[2] for w in mine) * scale - origin[0],
                                            max(w[3] for w in mine) * scale - origin[1])
    return g, xs, ys, blocks


def training_sample(entry, rng):
    """One training sample of a real table, as synth.sample's first two parts: the 448 x 448 crop
    of its box grown by up to GROW pixels a side (a detected box is seldom tight), a share of them
    scanned, and its targets."""
    table, pdf, number, words = entry
    grow = [rng.randint(0, GROW) for _ in range(4)]
    crop, origin = L.page_crop(pdf, number, table["page"], table["size"], table["box"], grow)
    if rng.random() < SCAN_SHARE:
        crop = synth.scanned(rng, crop)
    g, xs, ys, blocks = grid(table, words, L.MODEL_HEIGHT / table["size"][1], origin)
    return synth.resample448(crop), synth.targets(g, xs, ys, blocks, crop.size)

