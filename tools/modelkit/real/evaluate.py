"""Scores a layout model on the labelled real pages of a split.

    /usr/bin/python3 -m real.evaluate --model ../../Resources/Models/LayoutDetector.mlpackage [--split test]
        [--checked] [--source typeset] [--draw OUT] [--engine BUILD/tools/layout-trace]
    /usr/bin/python3 -m real.evaluate --model CANDIDATE --split calibration --calibrate OFFSETS.json \
        [--fallback DRAWN_OFFSETS.json] [--min-regions 10]

Run from tools/modelkit. Each labelled page of the split (with --checked, only pages checked by a
second labeller) is rendered at 72 dpi with pdftoppm (its crop box, as layout-trace reads it; with
--engine, as the engine renders it for the model: layout-trace --render, kept in
$MODELKIT_REAL_CACHE/renders-evaluate), scaled to the model's 640 x 640 input and detected
(with --source, only the pages of the Debian, corpus or typeset documents). Per label: the labelled
regions, AP at IoU 0.5 (all-point interpolation over every detection, best score first),
and precision and recall of the detections at the converter's threshold (0.5, or 0.45 for the labels
it keeps at 0.45); then the mean AP over the labels present.
--draw writes each page with its detections at the threshold. --calibrate (on the calibration split
only, and on a model exported without offsets) writes per-label logit offsets for layout.export
--calibration, as layout.evaluate --calibrate does on drawn pages: each label's best-F1 score moved
onto the engine's threshold. A label with fewer than --min-regions labelled regions on those pages,
or with more than half of them in one document, cannot have its threshold placed there: it takes its
offset from --fallback (layout.evaluate --calibrate on drawn pages), else none.
"""
import argparse
import glob
import json
import os
import tempfile

import numpy as np
import torch
from PIL import Image

from layout.evaluate import ENGINE_THRESHOLDS, average_precision, calibration, detect, load, match
from pages import LABELS

from layout.realpages import engine_render

from .draw import pdftoppm, picture
from .store import CACHE, LABELS_DIR, load_manifest, load_page, manifest_pages, source_file

# The engine's renders of the pages scored, apart from the training renders.
EVAL_RENDERS = os.path.join(CACHE, "renders-evaluate")


def threshold(label):
    return ENGINE_THRESHOLDS.get(label, 0.45)


def matched(pages):
    """pages: (truth regions [(label, box)], detections [(label, score, box)]) in one coordinate space.
    Returns per label the (score, hit) of its detections and the number of labelled regions."""
    per_label = {name: [] for name in LABELS}
    n_true = {name: 0 for name in LABELS}
    for truth, dets in pages:
        for name in LABELS:
            boxes = [b for l, b in truth if l == name]
            n_true[name] += len(boxes)
            per_label[name] += match([(s, b) for l, s, b in dets if l == name], boxes)
    return per_label, n_true


def score(pages):
    """Rows (label, labelled, AP or None, precision, recall, kept) of the pages (as for matched) and the mean AP."""
    per_label, n_true = matched(pages)
    rows, aps = [], []
    for name in LABELS:
        ap = average_precision(per_label[name], n_true[name])
        kept = [h for s, h in per_label[name] if s >= threshold(name)]
        precision = sum(kept) / len(kept) if kept else 0.0
        recall = sum(kept) / n_true[name] if n_true[name] else 0.0
        if ap is not None:
            aps.append(ap)
        if n_true[name] or kept:
            rows.append((name, n_true[name], ap, precision, recall, len(kept)))
    return rows, float(np.mean(aps)) if aps else 0.0


def placeable(pages, min_regions):
    """The labels whose threshold the pages can place: at least min_regions labelled regions, no more
    than half of them in one document (a sheet of forty icons would otherwise set the pictures' threshold
    for every page). pages: (document id, truth regions [(label, box)])."""
    per_document = {}
    for document, truth in pages:
        for label, _ in truth:
            counts = per_document.setdefault(label, {})
            counts[document] = counts.get(document, 0) + 1
    return {label for label, counts in per_document.items()
            if sum(counts.values()) >= min_regions and max(counts.values()) * 2 <= sum(counts.values())}


def labelled_pages(split, checked, source=None):
    manifest = load_manifest()
    want = {pid: (doc, n) for pid, doc, n in manifest_pages(manifest, split) if not source or doc["source"] == source}
    for path in sorted(glob.glob(os.path.join(LABELS_DIR, "*.json"))):
        page = load_page(path)
        if page["page"] in want and (page.get("checked_by") or not checked):
            yield page, want[page["page"]]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--model", required=True)
    p.add_argument("--split", default="test")
    p.add_argument("--checked", action="store_true", help="only pages checked by a second labeller")
    p.add_argument("--source", choices=["debian", "corpus", "typeset"], help="only the documents of this source")
    p.add_argument("--threads", type=int, default=4)
    p.add_argument("--draw")
    p.add_argument("--engine", metavar="LAYOUT_TRACE",
                   help="score the engine's renders (made with this layout-trace, kept in the cache) instead of pdftoppm's")
    p.add_argument("--calibrate", help="write per-label logit offsets for layout.export --calibration here")
    p.add_argument("--fallback", help="offsets (layout.evaluate --calibrate) for labels rare on these pages")
    p.add_argument("--min-regions", type=int, default=10)
    a = p.parse_args()
    if a.calibrate and a.split != "calibration":
        p.error("--calibrate takes the calibration split only")
    torch.set_num_threads(a.threads)
    model = load(a.model)
    scored, scored_documents = [], []
    documents = set()
    with tempfile.TemporaryDirectory() as tmp:
        for page, (doc, n) in labelled_pages(a.split, a.checked, a.source):
            if a.engine:
                image = Image.open(engine_render(page["page"], doc, n, a.engine, EVAL_RENDERS)).convert("RGB")
            else:
                image = Image.open(pdftoppm(source_file(doc), n, 72, os.path.join(tmp, "page"))).convert("RGB")
            w, h = page["size"]
            dets = [(LABELS[c], s, [b[0] * w, b[1] * h, b[2] * w, b[3] * h])
                    for c, s, b in detect(model, np.asarray(image.resize((640, 640), Image.BILINEAR)))]
            truth = [(r["label"], r["box"]) for r in page["regions"]]
            scored.append((truth, dets))
            scored_documents.append((doc["id"], truth))
            documents.add(doc["id"])
            if a.draw:
                os.makedirs(a.draw, exist_ok=True)
                shown = [{"label": l, "score": s, "box": b} for l, s, b in dets if s >= threshold(l)]
                picture(image, page["size"], [], shown, page["page"]).save(os.path.join(a.draw, page["page"] + ".png"))
    rows, mean_ap = score(scored)
    if a.calibrate:
        per_label, n_true = matched(scored)
        offsets = calibration([per_label[name] for name in LABELS], [n_true[name] for name in LABELS])
        placed = placeable(scored_documents, a.min_regions)
        offsets = {name: v for name, v in offsets.items() if name in placed}
        if a.fallback:
            with open(a.fallback) as f:
                offsets = {**{name: v for name, v in json.load(f).items() if name not in placed}, **offsets}
        with open(a.calibrate, "w") as f:
            json.dump({name: offsets[name] for name in LABELS if name in offsets}, f, indent=1)
        print(f"offsets: {offsets}")
    print(f"{'label':20s} {'regions':>7s} {'AP@0.5':>7s} {'P':>6s} {'R':>6s} {'kept':>5s}")
    for name, n, ap, precision, recall, kept in rows:
        print(f"{name:20s} {n:7d} {'-' if ap is None else f'{ap:.3f}':>7s} {precision:6.3f} {recall:6.3f} {kept:5d}")
    print(f"mAP@0.5 {mean_ap:.3f} over {len(scored)} labelled {a.split} pages of {len(documents)} documents"
          + (" (checked only)" if a.checked else ""))


if __name__ == "__main__":
    main()
