"""Evaluates exported table models on held-out generated tables (seeds from 10,000,000).

    /usr/bin/python3 tools/modelkit/tables/evaluate.py --models Resources/Models [--tables 200] \\
        [--looks plain|new|mixed]

--looks chooses the held-out set (looks.sample): the plain generator's tables (the default),
the new looks alone, the statements' headers alone, or the training mix.

Reports, over the tables, through the engine's decoding loop:
  rows, columns     share of tables with the right number of rows, of columns
  grid              share whose cell layout (cell starts, spans, row ends) is exact
  exact             share whose tokens are exact, cell kinds included
  cell IoU          mean IoU of each cell's box with its true grid box, on the exact grids
  ms per table      mean wall time of the encoder and the whole loop (TorchScript, 2 threads)

--failures lists each table whose layout is wrong: its seed, the true and read shapes, and the
first grid position where the reading differs (row, column, true token, read token).

--real SPLIT scores the labelled real tables of a split (tables/labels, see tables/RULES.md) instead,
each read from the crop the model is given (tables.label: pdftoppm's render of the page at a height
of 1024 pixels, the labelled box cut out): the same figures, and TEDS, the tree-edit similarity of
the read table with its cell texts to the labelled one (tables/teds.py); the exact layouts and TEDS
also by source (corpus, Debian, typeset). A read cell's text is the text layer's words whose centre
lies in its box. --failures then names the tables read wrong.
"""
import argparse
import os
import sys
import time

import numpy as np
import torch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import export as E  # noqa: E402
import looks  # noqa: E402
import synth  # noqa: E402
import teds  # noqa: E402


def layout(tokens):
    """The tokens with every cell start alike: the grid without cell kinds."""
    return ["cell" if t in synth.CELL_STARTS else t for t in tokens]


def corner_iou(a, b):
    ix = max(0.0, min(a[2], b[2]) - max(a[0], b[0]))
    iy = max(0.0, min(a[3], b[3]) - max(a[1], b[1]))
    inter = ix * iy
    union = (a[2] - a[0]) * (a[3] - a[1]) + (b[2] - b[0]) * (b[3] - b[1]) - inter
    return inter / union if union > 0 else 0.0


def shape(tokens):
    rows = tokens.count("nl")
    cols = tokens.index("nl") if "nl" in tokens else len(tokens)
    return rows, cols


def first_difference(truth, tokens):
    """(row, column, true token, read token) of the first position where two readings differ."""
    r = c = 0
    for k in range(max(len(truth), len(tokens))):
        a = truth[k] if k < len(truth) else "-"
        b = tokens[k] if k < len(tokens) else "-"
        if a != b:
            return r, c, a, b
        r, c = (r + 1, 0) if a == "nl" else (r, c + 1)
    return None


def evaluate_real(models, split, failures):
    """The labelled real tables of a split read by the models: the figures of the generated tables
    and TEDS with the cell texts."""
    import label as L
    import realtables

    encoder, step, head = models
    manifest = L.load_manifest()
    tables = realtables.labelled(split)
    right_rows = right_cols = grids = exact = 0
    ious, scores = [], []
    page_words = realtables.Page()
    by_source = {}
    for t in tables:
        pdf, number = realtables.source(manifest, t)
        words = page_words(pdf, number, t["page"])
        box = t["box"]
        crop = L.model_crop(pdf, number, t["page"], t["size"], box)
        x = torch.from_numpy(np.array(crop)).permute(2, 0, 1)[None].float()
        with torch.no_grad():
            tokens, boxes, _ = E.greedy(encoder, step, head, x)
        truth = t["otsl"]
        pr, pc = shape(tokens)
        right_rows += pr == t["rows"]
        right_cols += pc == t["cols"]
        exact += tokens == truth
        same = layout(tokens) == layout(truth)
        w, h = box[2] - box[0], box[3] - box[1]
        read = []
        for (r, c, rs, cs, _), b in zip(teds.cells_of(tokens), boxes):
            page_box = [box[0] + b[0] * w, box[1] + b[1] * h, box[0] + b[2] * w, box[1] + b[3] * h]
            inside = sorted((wd for wd in words if L.inside(wd, page_box)),
                            key=lambda wd: (round((wd[1] + wd[3]) / 2 / 3), wd[0]))
            read.append((r, c, rs, cs, " ".join(wd[4] for wd in inside)))
        score = teds.similarity(teds.tree(pr, read),
                                teds.tree(t["rows"], [(c["row"], c["col"], c["rows"], c["cols"], c["text"])
                                                      for c in t["cells"]]))
        scores.append(score)
        kind = "corpus" if "corpus" in t["source"] else "typeset" if "script" in t["source"] else "debian"
        by_source.setdefault(kind, []).append((same, score))
        if same:
            grids += 1
            for cell, b in zip(t["cells"], boxes):
                cb = cell["box"]
                ious.append(corner_iou(b, [(cb[0] - box[0]) / w, (cb[1] - box[1]) / h,
                                           (cb[2] - box[0]) / w, (cb[3] - box[1]) / h]))
        elif failures:
            r, c, a, b = first_difference(layout(truth), layout(tokens))
            print(f"{t['table']}: {t['rows']} x {t['cols']} read as {pr} x {pc}, first at row {r} column {c}: "
                  f"{a} read as {b}; TEDS {score:.3f}")
    n = max(len(tables), 1)
    documents = len({t["document"] for t in tables})
    print(f"real tables {len(tables)} of {documents} documents ({split})")
    print(f"rows {right_rows / n:.3f}  columns {right_cols / n:.3f}")
    print(f"grid {grids / n:.3f}  exact {exact / n:.3f}")
    if ious:
        print(f"cell IoU {sum(ious) / len(ious):.3f}")
    if scores:
        print(f"TEDS {sum(scores) / len(scores):.3f}")
    for kind, results in sorted(by_source.items()):
        print(f"  {kind}: {len(results)} tables, grid {sum(r[0] for r in results) / len(results):.3f}, "
              f"TEDS {sum(r[1] for r in results) / len(results):.3f}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--models", required=True)
    ap.add_argument("--tables", type=int, default=200)
    ap.add_argument("--looks", choices=["plain", "new", "headers", "mixed"], default="plain")
    ap.add_argument("--failures", action="store_true", help="list the tables whose layout is wrong")
    ap.add_argument("--real", metavar="SPLIT", help="score the labelled real tables of a split (or all)")
    args = ap.parse_args()
    torch.set_num_threads(2)
    encoder, step, head = E.load_packages(args.models)
    if args.real:
        evaluate_real((encoder, step, head), args.real, args.failures)
        return
    right_rows = right_cols = grids = exact = 0
    ious = []
    seconds = 0.0
    with torch.no_grad():
        for k in range(args.tables):
            image, _, (g, xs, ys, _, (w, h)) = looks.sample(10_000_000 + k, args.looks)
            x = torch.from_numpy(image).permute(2, 0, 1)[None].float()
            t0 = time.perf_counter()
            tokens, boxes, _ = E.greedy(encoder, step, head, x)
            seconds += time.perf_counter() - t0
            truth = g.otsl()
            pr, pc = shape(tokens)
            right_rows += pr == g.rows
            right_cols += pc == g.cols
            exact += tokens == truth
            if layout(tokens) != layout(truth):
                if args.failures:
                    r, c, a, b = first_difference(layout(truth), layout(tokens))
                    print(f"seed {10_000_000 + k}: {g.rows} x {g.cols} read as {pr} x {pc}, "
                          f"first at row {r} column {c}: {a} read as {b}")
            else:
                grids += 1
                for (r, c), box in zip(sorted(g.cells), boxes):
                    cell = g.cells[(r, c)]
                    true_box = [xs[c] / w, ys[r] / h, xs[c + cell["cs"]] / w, ys[r + cell["rs"]] / h]
                    ious.append(corner_iou(box, true_box))
    n = args.tables
    print(f"tables {n} ({args.looks} looks)")
    print(f"rows {right_rows / n:.3f}  columns {right_cols / n:.3f}")
    print(f"grid {grids / n:.3f}  exact {exact / n:.3f}")
    if ious:
        print(f"cell IoU {sum(ious) / len(ious):.3f}")
    print(f"ms per table {1000 * seconds / n:.1f}")


if __name__ == "__main__":
    main()
