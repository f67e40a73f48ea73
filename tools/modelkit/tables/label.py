"""Labels the structure of real tables by looking at them, and draws the labels for checking.

    PY -m tables.label propose TABLE... [--trace BUILD/tools/layout-trace] [--force] [--gaps]
    PY -m tables.label write TABLE... --labeller NAME      # or --checker NAME for the second look
    PY -m tables.label draw TABLE...
    PY -m tables.label list [--split test]

Run from tools/modelkit after `real.gather fetch` (rules in tables/RULES.md). A table is named
PAGE.tK: the K-th table (from 1, top to bottom) of a page of real/manifest.json, e.g.
corpus.us-020.p001.t1. Its box is the K-th table region of the page's real-page labels
(real/labels/PAGE.json) when the page is labelled, else the K-th table the converter finds there
(layout-trace); the labeller may correct it.

propose renders the crop the table model is given (the page scaled to a height of 1024 pixels, the
box cut out and resampled to 448 x 448; pdftoppm's render, not the engine's) into
work/TABLE.model.png, and a drawing to label from into work/TABLE.png: the box at a few pixels per
point with a ruler in page points, the text layer's words (pdftotext) in thin boxes and a first guess
of the grid from the gaps between the words. It writes the guess as the text form work/TABLE.txt
(unless it exists; --force writes it anew). write reads the corrected text form, makes the grid, the
OTSL tokens and the cells (box, kind and text of the words whose centre lies in the cell), writes
tables/labels/TABLE.json and draws the labelled grid into work/TABLE.png. It moves a separator
that cuts a word into the white space nearest it, unless the separator lies on a rule drawn across
the table or the word is in a cell that spans across it, and names the words still cut. draw draws
the stored labels over the crop again and writes their text form into the work folder: a second labeller looks
at the drawing, corrects work/TABLE.txt where needed and records the check with write --checker
NAME (never the labeller). Both write and draw also draw the labelled cells over the model's crop
(work/TABLE.grid.png). list prints the tables of the
labelled real pages with their state.

The text form, one field a line (# starts a comment):

    box: 52 118.5 560 402        # the table's box, page points l t r b
    rows: 131 146.5 162 177      # y of each separator between two rows, top to bottom
    cols: 180 260 340 420        # x of each separator between two columns, left to right
    header: 1                    # column-header rows at the top (0 when none)
    rowheader: 0                 # 1 when the first column holds row headers
    section: 5 9                 # section rows, counted from 0: one cell across the row
    span: 0 1 1 2                # the cell at row 0, column 1 spans 1 row and 2 columns
"""
import argparse
import json
import os
import re
import subprocess
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

from real.prelabel import TRACE, read_trace, trace
from real.store import KIT, WORK, label_path, load_manifest, load_page, manifest_pages, source_file

sys.path.insert(0, os.path.join(KIT, "tables"))
import synth  # noqa: E402

LABELS = os.path.join(KIT, "tables", "labels")
TABLE_ID = re.compile(r"^(?P<page>(?P<doc>.+)\.p(?P<number>\d{3}))\.t(?P<k>\d+)$")
MARGIN = 8  # points of page around the box in the labelling drawing
RULER = 44  # pixels of ruler above and left of the drawing
MODEL_HEIGHT = 1024  # pixels of the page render the model's crop is cut from

try:
    FONT = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12)
    BOLD = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 14)
except OSError:
    FONT = BOLD = ImageFont.load_default()


class TableLabelError(ValueError):
    """A table's text form that cannot be read or makes no grid."""


# ----------------------------------------------------------------------------------------------
# Sources: the page, its words and the table's box


def find_table(manifest, table):
    m = TABLE_ID.match(table)
    if not m:
        raise TableLabelError(f"{table}: a table is named PAGE.tK, e.g. corpus.us-020.p001.t1")
    doc = next((d for d in manifest["documents"] if d["id"] == m.group("doc")), None)
    if doc is None:
        raise TableLabelError(f"{table}: document {m.group('doc')} is not in real/manifest.json")
    return doc, int(m.group("number")), int(m.group("k")), m.group("page")


def source_of(manifest, doc, number):
    """Where the page comes from, as stored with its labels: enough to gather it again."""
    if doc["source"] == "debian":
        return {"package": doc["package"], "version": manifest["packages"][doc["package"]], "file": doc["path"],
                "page": number}
    if doc["source"] == "typeset":
        return {"script": doc["script"], "document": doc["document"], "lang": doc["lang"], "engine": doc["engine"],
                "seed": doc["seed"], "page": number}
    return {"corpus": doc["path"], "page": number}


def page_size(pdf, number):
    out = subprocess.run(["pdfinfo", "-f", str(number), "-l", str(number), pdf], capture_output=True, text=True,
                         check=True).stdout
    m = re.search(rf"Page\s+{number} size:\s+([\d.]+) x ([\d.]+)", out) or re.search(r"Page size:\s+([\d.]+) x ([\d.]+)", out)
    turn = re.search(rf"Page\s+{number} rot:\s+(\d+)", out)
    width, height = float(m.group(1)), float(m.group(2))
    # A page turned a quarter turn is shown, and its words are placed, the other way round.
    return (height, width) if turn and int(turn.group(1)) % 180 == 90 else (width, height)


def page_words(pdf, number):
    """The text layer's words of the page: [l, t, r, b, text] in page points (pdftotext)."""
    out = subprocess.run(["pdftotext", "-f", str(number), "-l", str(number), "-cropbox", "-bbox", pdf, "-"],
                         capture_output=True, text=True, errors="replace", check=True).stdout
    words = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>', out):
        text = (m.group(5).replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", '"')
                .replace("&apos;", "'"))
        words.append([float(m.group(k)) for k in range(1, 5)] + [text])
    return words


def table_box(table, page, number, k, pdf, trace_bin):
    """The K-th table's box: from the page's real-page labels when it is labelled, else from the
    converter's tables on the page, top to bottom."""
    path = label_path(page)
    if os.path.exists(path):
        boxes = [r.get("drawn") or r["box"] for r in load_page(path)["regions"] if r["label"] == "table"]
        source = "real-page labels"
    else:
        _, _, clusters = read_trace(trace(pdf, number, trace_bin, None))
        boxes = [c["box"] for c in clusters if c["label"] == "table"]
        source = "layout-trace"
    boxes.sort(key=lambda b: (b[1], b[0]))
    if k > len(boxes):
        raise TableLabelError(f"{table}: the page has {len(boxes)} tables in its {source}")
    return [round(v, 1) for v in boxes[k - 1]]


def render(pdf, number, page, height=None, dpi=None):
    """The page's crop box (what a viewer shows, and where the text layer's words are placed)
    rendered once into the work folder: to a height in pixels, or at a resolution."""
    stem = os.path.join(WORK, f"{page}.{'h' + str(height) if height else 'r' + str(dpi)}")
    if not os.path.exists(stem + ".png"):
        os.makedirs(WORK, exist_ok=True)
        size = ["-scale-to-y", str(height), "-scale-to-x", "-1"] if height else ["-r", str(dpi)]
        subprocess.run(["pdftoppm", "-f", str(number), "-l", str(number), "-cropbox", "-singlefile", "-png", *size, pdf,
                        stem],
                       check=True)
    return Image.open(stem + ".png").convert("RGB")


def page_crop(pdf, number, page, size, box, grow=(0, 0, 0, 0)):
    """The box cut out of the page rendered at a height of MODEL_HEIGHT pixels, with the engine's
    rounding, grown by (left, top, right, bottom) pixels within the page; and the crop's top-left
    corner in the render's pixels."""
    image = render(pdf, number, page, height=MODEL_HEIGHT)
    m = MODEL_HEIGHT / size[1]
    x0, y0 = [min(max(int(round(v * m)) - g, 0), lim) for v, g, lim in ((box[0], grow[0], image.width),
                                                                         (box[1], grow[1], image.height))]
    x1, y1 = [min(max(int(round(v * m)) + g, 0), lim) for v, g, lim in ((box[2], grow[2], image.width),
                                                                         (box[3], grow[3], image.height))]
    return image.crop((x0, y0, max(x1, x0 + 1), max(y1, y0 + 1))), (x0, y0)


def model_crop(pdf, number, page, size, box):
    """The 448 x 448 crop the table model is given: the page at a height of 1024 pixels, the box
    cut out with the engine's rounding and resampled with its bilinear filter."""
    return Image.fromarray(synth.resample448(page_crop(pdf, number, page, size, box)[0]))


# ----------------------------------------------------------------------------------------------
# The grid: a first guess, the text form, and the cells it makes


def inside(word, box):
    cx, cy = (word[0] + word[2]) / 2, (word[1] + word[3]) / 2
    return box[0] <= cx <= box[2] and box[1] <= cy <= box[3]


def gaps(intervals, lo, hi, min_gap, min_free_share=1.0):
    """Middles of the runs from lo to hi that at least min_free_share of the intervals leave free
    and that are at least min_gap long (a first guess of the separators)."""
    if not intervals:
        return []
    step = 0.5
    xs = np.arange(lo, hi, step)
    covered = np.zeros(len(xs))
    for a, b in intervals:
        covered[(xs >= a) & (xs <= b)] += 1
    free = covered <= (1 - min_free_share) * len(intervals)
    out, start = [], None
    for i, f in enumerate(list(free) + [False]):
        if f and start is None:
            start = i
        elif not f and start is not None:
            a, b = xs[start], xs[i - 1]
            if b - a >= min_gap and a > lo and i < len(xs):
                out.append(round((a + b) / 2, 1))
            start = None
    return out


def drawn_rules(image, scale, box):
    """The rules drawn across the box: (y of each horizontal rule, x of each vertical rule) in page
    points, a rule being a run of dark pixels along at least half of the box, away from its edges."""
    l, t, r, b = (int(round(v * scale)) for v in box)
    grey = np.asarray(image.convert("L").crop((l, t, r, b)), dtype=np.float32) < 160
    if grey.size == 0:
        return [], []

    def runs(share, origin, edge_lo, edge_hi):
        out, start = [], None
        for i, on in enumerate(list(share >= 0.5) + [False]):
            if on and start is None:
                start = i
            elif not on and start is not None:
                middle = origin + (start + i - 1) / 2 / scale
                if edge_lo + 3 < middle < edge_hi - 3 and (i - start) / scale < 3:
                    out.append(round(middle, 1))
                start = None
        return out

    return runs(grey.mean(axis=1), box[1], box[1], box[3]), runs(grey.mean(axis=0), box[0], box[0], box[2])


def guess(box, words, rules=([], [])):
    """A first guess of the grid: the drawn rules where the table has them (two or more across,
    one or more down), else row separators in the white space between lines of words and column
    separators where nearly every row leaves the same white space."""
    mine = [w for w in words if inside(w, box)]
    if not mine:
        return list(rules[0]), list(rules[1])
    # A table's outer rules lie inside a box drawn a little larger: only rules with words on
    # both sides separate rows or columns.
    ys = [(w[1] + w[3]) / 2 for w in mine]
    xs = [(w[0] + w[2]) / 2 for w in mine]
    rules = ([y for y in rules[0] if min(ys) < y < max(ys)], [x for x in rules[1] if min(xs) < x < max(xs)])
    heights = sorted(w[3] - w[1] for w in mine)
    h = heights[len(heights) // 2]
    rows = gaps([(w[1] + 0.15 * h, w[3] - 0.15 * h) for w in mine], box[1], box[3], 0.1)
    bands = list(zip([box[1]] + rows, rows + [box[3]]))
    spans = []
    for t, b in bands:
        line = sorted((w[0], w[2]) for w in mine if t <= (w[1] + w[3]) / 2 <= b)
        merged = []
        for a, z in line:  # words closer than a space apart are one run of text
            if merged and a - merged[-1][1] < 0.45 * h:
                merged[-1][1] = max(merged[-1][1], z)
            else:
                merged.append([a, z])
        spans.extend(merged)
    cols = gaps(spans, box[0], box[2], 0.6 * h, min_free_share=0.9)
    return (rules[0] if len(rules[0]) >= 2 else rows), (rules[1] if rules[1] else cols)


def coverage(intervals, lo, hi, step=0.25):
    xs = np.arange(lo, hi, step)
    count = np.zeros(len(xs))
    for a, b in intervals:
        count[(xs >= a) & (xs <= b)] += 1
    return xs, count


def snap(value, xs, count, reach):
    """A separator that cuts more words than it need moved to the white space nearest it: the
    middle of the run of least coverage within reach of it (the run cut to the reach), so that a
    separator given by eye never cuts a word it was meant to pass. One that cuts no more words than
    the least within reach (none, or only a cell spanning it) stays where it is."""
    window = np.nonzero((xs >= value - reach) & (xs <= value + reach))[0]
    here = np.nonzero(xs >= value)[0]
    if len(window) == 0 or len(here) == 0:
        return value
    least = count[window].min()
    if count[here[0]] == least:
        return value
    free = [i for i in window if count[i] == least]
    nearest = min(free, key=lambda i: abs(xs[i] - value))
    a = b = nearest
    while a - 1 in free:
        a -= 1
    while b + 1 in free:
        b += 1
    return round(float(xs[a] + xs[b]) / 2, 1)


def spanned_words(form, words, axis, index):
    """The words of the cells that span across separator index of axis ("rows" or "cols"): a
    separator passes through such a cell, so it cuts none of its words."""
    box = form["box"]
    ys = [box[1]] + form["rows"] + [box[3]]
    xs = [box[0]] + form["cols"] + [box[2]]
    ncols = len(xs) - 1
    cells = [list(s) for s in form["spans"]] + [[s, 0, 1, ncols] for s in form["section"]]
    out = []
    for r0, c0, rs, cs in cells:
        first, count = (r0, rs) if axis == "rows" else (c0, cs)
        if first <= index < first + count - 1 and r0 + rs < len(ys) and c0 + cs < len(xs):
            span = [xs[c0], ys[r0], xs[c0 + cs], ys[r0 + rs]]
            out.extend(id(w) for w in words if inside(w, span))
    return set(out)


def snapped(form, words, rules=None):
    """The form with its separators moved into the white space between the words nearest them:
    rows within 4 points, columns within 8. A separator stays where it is when it lies on a rule
    drawn across the table (rules: the rules' y and x, within a point), and the words of a cell
    spanning across it do not count as cut."""
    box = form["box"]
    mine = [w for w in words if inside(w, box)]
    if not mine:
        return form
    h = sorted(w[3] - w[1] for w in mine)[len(mine) // 2]
    rows_on, cols_on = rules or ([], [])
    axes = {"rows": (4, box[1], box[3], lambda w: (w[1] + 0.15 * h, w[3] - 0.15 * h), rows_on),
            "cols": (8, box[0], box[2], lambda w: (w[0], w[2]), cols_on)}
    out = dict(form)
    for axis, (reach, lo, hi, extent, on) in axes.items():
        out[axis] = []
        for i, v in enumerate(form[axis]):
            if any(abs(v - r) <= 1 for r in on):
                out[axis].append(v)
                continue
            skip = spanned_words(form, mine, axis, i)
            xs, count = coverage([extent(w) for w in mine if id(w) not in skip], lo, hi)
            out[axis].append(snap(v, xs, count, reach))
    return out


def format_form(table, meta, form):
    out = [f"# {table}: {meta}; see tables/RULES.md",
           "box: " + " ".join(f"{v:g}" for v in form["box"]),
           "rows: " + " ".join(f"{v:g}" for v in form["rows"]),
           "cols: " + " ".join(f"{v:g}" for v in form["cols"]),
           f"header: {form['header']}",
           f"rowheader: {form['rowheader']}",
           "section: " + " ".join(str(v) for v in form["section"])]
    out += [f"span: {' '.join(str(v) for v in s)}" for s in form["spans"]]
    return "\n".join(out) + "\n"


def parse_form(text):
    form = {"box": None, "rows": [], "cols": [], "header": 0, "rowheader": 0, "section": [], "spans": []}
    for n, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        m = re.fullmatch(r"(box|rows|cols|header|rowheader|section|span)\s*:\s*(.*)", line)
        if not m:
            raise TableLabelError(f"line {n}: cannot read {raw!r}")
        key, values = m.group(1), m.group(2).split()
        try:
            if key in ("box", "rows", "cols"):
                numbers = [float(v) for v in values]
            else:
                numbers = [int(v) for v in values]
        except ValueError:
            raise TableLabelError(f"line {n}: {key} takes numbers: {raw!r}") from None
        if key == "box":
            if len(numbers) != 4 or numbers[2] <= numbers[0] or numbers[3] <= numbers[1]:
                raise TableLabelError(f"line {n}: a box is four numbers l t r b with r > l and b > t")
            form["box"] = numbers
        elif key in ("header", "rowheader"):
            if len(numbers) != 1 or numbers[0] < 0:
                raise TableLabelError(f"line {n}: {key} takes one count")
            form[key] = numbers[0]
        elif key == "span":
            if len(numbers) != 4 or min(numbers[2:]) < 1 or min(numbers[:2]) < 0:
                raise TableLabelError(f"line {n}: a span is row, column, rows, columns")
            form["spans"].append(numbers)
        else:
            form[key] = numbers
    if form["box"] is None:
        raise TableLabelError("the form gives no box")
    return form


def grid_of(form):
    """The grid of the form: its separators with the box's edges, and every cell as (row, column,
    rows, columns, kind) before the words decide which are empty."""
    l, t, r, b = form["box"]
    ys, xs = [t] + form["rows"] + [b], [l] + form["cols"] + [r]
    for name, edges in (("rows", ys), ("cols", xs)):
        if any(q <= p for p, q in zip(edges, edges[1:])):
            raise TableLabelError(f"{name}: separators must increase and lie inside the box")
    nrows, ncols = len(ys) - 1, len(xs) - 1
    if form["header"] > nrows or form["rowheader"] > 1:
        raise TableLabelError("header counts more rows than the table has, or rowheader is not 0 or 1")
    origin = [[None] * ncols for _ in range(nrows)]
    cells = []

    def place(r0, c0, rs, cs, kind):
        if r0 + rs > nrows or c0 + cs > ncols:
            raise TableLabelError(f"the cell at {r0} {c0} spanning {rs} x {cs} runs out of the {nrows} x {ncols} grid")
        for y in range(r0, r0 + rs):
            for x in range(c0, c0 + cs):
                if origin[y][x] is not None:
                    raise TableLabelError(f"the cell at {r0} {c0} spanning {rs} x {cs} overlaps the one at "
                                          f"{origin[y][x][0]} {origin[y][x][1]}")
                origin[y][x] = (r0, c0)
        cells.append([r0, c0, rs, cs, kind])

    for s in form["section"]:
        if not form["header"] <= s < nrows:
            raise TableLabelError(f"section row {s} is a header row or outside the table")
        place(s, 0, 1, ncols, "srow")
    for r0, c0, rs, cs in form["spans"]:
        place(r0, c0, rs, cs, "ched" if r0 < form["header"] else "rhed" if c0 < form["rowheader"] else "fcel")
    for y in range(nrows):
        for x in range(ncols):
            if origin[y][x] is None:
                place(y, x, 1, 1, "ched" if y < form["header"] else "rhed" if x < form["rowheader"] else "fcel")
    cells.sort()
    return ys, xs, cells


def otsl(nrows, ncols, cells):
    """The OTSL tokens of the cells, as the table model writes them: a cell's start gives its kind,
    the rest of its first row "lcel" and its further rows "ucel"."""
    grid = [[None] * ncols for _ in range(nrows)]
    for r0, c0, rs, cs, kind in cells:
        for y in range(r0, r0 + rs):
            for x in range(c0, c0 + cs):
                grid[y][x] = kind if (y, x) == (r0, c0) else "lcel" if y == r0 else "ucel"
    return [t for row in grid for t in row + ["nl"]]


def labelled(form, words):
    """The table's labels from its text form and the page's words."""
    ys, xs, grid = grid_of(form)
    cells = []
    for r0, c0, rs, cs, kind in grid:
        box = [xs[c0], ys[r0], xs[c0 + cs], ys[r0 + rs]]
        mine = sorted((w for w in words if inside(w, box)), key=lambda w: (round((w[1] + w[3]) / 2 / 3), w[0]))
        text = " ".join(w[4] for w in mine)
        if not text:
            kind = "ecel"
        cells.append({"row": r0, "col": c0, "rows": rs, "cols": cs, "kind": kind,
                      "box": [round(v, 1) for v in box], "text": text})
    nrows, ncols = len(ys) - 1, len(xs) - 1
    tokens = otsl(nrows, ncols, [[c["row"], c["col"], c["rows"], c["cols"], c["kind"]] for c in cells])
    return {"rows": nrows, "cols": ncols, "otsl": tokens, "cells": cells}


def cut_words(cells, words):
    """The words that two cells share, a fifth of the word's area or more in each: a separator
    runs through them where it should pass beside them."""
    cut = []
    for wd in words:
        area = max((wd[2] - wd[0]) * (wd[3] - wd[1]), 1e-9)
        shares = [overlap(wd, c["box"]) / area for c in cells]
        if sum(v >= 0.2 for v in shares) >= 2:
            cut.append(wd[4])
    return cut


def overlap(word, box):
    ix = max(0.0, min(word[2], box[2]) - max(word[0], box[0]))
    iy = max(0.0, min(word[3], box[3]) - max(word[1], box[1]))
    return ix * iy


def save_table(path, table):
    """The table JSON with one cell a line, so that changes read well in a diff."""
    head = {k: v for k, v in table.items() if k not in ("otsl", "cells")}
    parts = ["{"] + [f" {json.dumps(k)}: {json.dumps(v, ensure_ascii=False)}," for k, v in head.items()]
    parts.append(f' "otsl": {json.dumps(table["otsl"])},')
    parts.append(' "cells": [')
    parts.append(",\n".join("  " + json.dumps(c, ensure_ascii=False) for c in table["cells"]))
    parts.append(" ]")
    parts.append("}")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


def table_path(table):
    return os.path.join(LABELS, table + ".json")


# ----------------------------------------------------------------------------------------------
# Drawings


def drawing(image, s, box, words, form=None, cells=None, title=""):
    """The box of the page (image at s pixels per point) with a ruler in page points, the words in
    thin boxes, and the grid: the form's separators, or the labelled cells (header cells yellow, row
    headers orange, section rows green, empty cells grey)."""
    l, t = box[0] - MARGIN, box[1] - MARGIN
    r, b = box[2] + MARGIN, box[3] + MARGIN
    crop = image.crop((int(l * s), int(t * s), int(r * s), int(b * s)))
    out = Image.new("RGB", (crop.width + RULER, crop.height + RULER + 20), (255, 255, 255))
    out.paste(crop, (RULER, RULER))
    over = Image.new("RGBA", out.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(over)

    def px(x, y):
        return RULER + (x - l) * s, RULER + (y - t) * s

    for x in range(int(l) // 10 * 10, int(r) + 1, 10):
        if x < l:
            continue
        X = px(x, 0)[0]
        d.line([X, RULER - (14 if x % 50 == 0 else 6), X, RULER], fill=(0, 0, 160, 255))
        if x % 50 == 0:
            d.text((X + 2, 2), str(x), fill=(0, 0, 160, 255), font=FONT)
    for y in range(int(t) // 10 * 10, int(b) + 1, 10):
        if y < t:
            continue
        Y = px(0, y)[1]
        d.line([RULER - (14 if y % 50 == 0 else 6), Y, RULER, Y], fill=(0, 0, 160, 255))
        if y % 50 == 0:
            d.text((2, Y + 1), str(y), fill=(0, 0, 160, 255), font=FONT)
    d.rectangle([*px(box[0], box[1]), *px(box[2], box[3])], outline=(0, 0, 255, 200), width=2)
    for w in words:
        if inside(w, [l, t, r, b]):
            d.rectangle([*px(w[0], w[1]), *px(w[2], w[3])], outline=(0, 150, 220, 120), width=1)
    if cells is not None:
        fills = {"ched": (255, 210, 0, 70), "rhed": (255, 140, 0, 60), "srow": (0, 200, 80, 60),
                 "ecel": (120, 120, 120, 60)}
        for c in cells:
            x0, y0 = px(c["box"][0], c["box"][1])
            x1, y1 = px(c["box"][2], c["box"][3])
            d.rectangle([x0, y0, x1, y1], fill=fills.get(c["kind"], (0, 0, 0, 0)), outline=(230, 0, 0, 230), width=2)
    elif form is not None:
        for y in form["rows"]:
            d.line([*px(box[0], y), *px(box[2], y)], fill=(230, 0, 0, 230), width=2)
        for x in form["cols"]:
            d.line([*px(x, box[1]), *px(x, box[3])], fill=(230, 0, 0, 230), width=2)
    if form is not None:
        ys = [box[1]] + form["rows"] + [box[3]]
        xs = [box[0]] + form["cols"] + [box[2]]
        for i in range(len(ys) - 1):
            d.text((RULER - 30 + 14 * 0, px(0, (ys[i] + ys[i + 1]) / 2)[1] - 7), str(i), fill=(200, 0, 0, 255),
                   font=BOLD)
        for i in range(len(xs) - 1):
            d.text((px((xs[i] + xs[i + 1]) / 2, 0)[0] - 4, RULER - 30), str(i), fill=(200, 0, 0, 255), font=BOLD)
    out = Image.alpha_composite(out.convert("RGBA"), over).convert("RGB")
    ImageDraw.Draw(out).text((4, out.height - 18), title, fill=(0, 0, 0), font=FONT)
    return out


def labelling_image(pdf, number, page, size, box):
    """The page at a resolution that shows the table at 2 to 4 pixels per point, at most about 1800
    pixels across its larger side (and the page at most 40 million pixels), and its pixels per point."""
    longest = max(box[2] - box[0], box[3] - box[1]) + 2 * MARGIN
    scale = min(4.0, max(2.0, 1800 / longest), (40e6 / (size[0] * size[1])) ** 0.5)  # a large page stays small
    dpi = max(int(72 * scale), 1)
    image = render(pdf, number, page, dpi=dpi)
    return image, image.width / size[0]


# ----------------------------------------------------------------------------------------------
# Commands


def context(manifest, table, trace_bin=TRACE, need_box=True):
    doc, number, k, page = find_table(manifest, table)
    pdf = source_file(doc)
    size = page_size(pdf, number)
    words = page_words(pdf, number)
    box = table_box(table, page, number, k, pdf, trace_bin) if need_box else None
    return doc, number, page, pdf, size, words, box


def propose(manifest, table, trace_bin, force, gaps_only=False):
    doc, number, page, pdf, size, words, box = context(manifest, table, trace_bin)
    text = os.path.join(WORK, table + ".txt")
    if force or not os.path.exists(text):
        image, scale = labelling_image(pdf, number, page, size, box)
        rows, cols = guess(box, words, ([], []) if gaps_only else drawn_rules(image, scale, box))
        form = {"box": box, "rows": rows, "cols": cols, "header": 0, "rowheader": 0, "section": [], "spans": []}
        with open(text, "w") as f:
            f.write(format_form(table, f"{doc.get('path', doc['id'])} page {number}", form))
    form = parse_form(open(text).read())
    model_crop(pdf, number, page, size, form["box"]).save(os.path.join(WORK, table + ".model.png"))
    image, scale = labelling_image(pdf, number, page, size, form["box"])
    out = os.path.join(WORK, table + ".png")
    drawing(image, scale, form["box"], words, form=form, title=f"{table} proposed").save(out)
    return f"{table}: {len(form['rows']) + 1} x {len(form['cols']) + 1} guessed -> {out}, edit {text}"


def write(manifest, table, labeller=None, checker=None):
    doc, number, page, pdf, size, words, _ = context(manifest, table, need_box=False)
    path = table_path(table)
    old = json.load(open(path)) if os.path.exists(path) else {}
    text = os.path.join(WORK, table + ".txt")
    form = parse_form(open(text).read())
    image, scale = labelling_image(pdf, number, page, size, form["box"])
    form = snapped(form, words, drawn_rules(image, scale, form["box"]))
    with open(text, "w") as f:
        f.write(format_form(table, f"{doc.get('path', doc['id'])} page {number}, separators as stored", form))
    labels = labelled(form, words)
    entry = {"table": table, "page": page, "document": doc["id"], "split": doc["split"],
             "source": source_of(manifest, doc, number), "size": [round(v, 1) for v in size],
             "box": [round(v, 1) for v in form["box"]], "row_separators": form["rows"],
             "col_separators": form["cols"], "header_rows": form["header"], "row_header_cols": form["rowheader"],
             "labelled_by": labeller or old.get("labelled_by"),
             "checked_by": checker or (old.get("checked_by") if not labeller else None), **labels}
    if checker and checker == entry["labelled_by"]:
        raise TableLabelError(f"{table}: the checker must not be the labeller")
    if not entry["labelled_by"]:
        raise TableLabelError(f"{table}: give --labeller NAME the first time")
    save_table(path, entry)
    out = os.path.join(WORK, table + ".png")
    drawing(image, scale, form["box"], words, form=form, cells=labels["cells"],
            title=f"{table} labelled by {entry['labelled_by']}, checked by {entry['checked_by']}").save(out)
    crop = draw_on_crop(model_crop(pdf, number, page, size, form["box"]), form["box"], labels["cells"])
    crop.save(os.path.join(WORK, table + ".grid.png"))
    empty = sum(c["kind"] == "ecel" for c in labels["cells"])
    cut = cut_words(labels["cells"], [wd for wd in words if inside(wd, form["box"])])
    warning = f"; {len(cut)} words cut by separators: {' '.join(cut[:8])}" if cut else ""
    return (f"{table}: {labels['rows']} x {labels['cols']}, {len(labels['cells'])} cells ({empty} empty) -> {path}, "
            f"{out}{warning}")


def draw_on_crop(crop, box, cells):
    """The labelled cells over the 448 x 448 crop the model is given."""
    sx, sy = crop.width / (box[2] - box[0]), crop.height / (box[3] - box[1])
    over = Image.new("RGBA", crop.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(over)
    for c in cells:
        l, t, r, b = c["box"]
        d.rectangle([(l - box[0]) * sx, (t - box[1]) * sy, (r - box[0]) * sx, (b - box[1]) * sy],
                    outline=(230, 0, 0, 200), width=1)
    return Image.alpha_composite(crop.convert("RGBA"), over).convert("RGB")


def draw(manifest, table):
    """The stored labels drawn again, and their text form written into the work folder for a
    second labeller to correct."""
    stored = json.load(open(table_path(table)))
    text = os.path.join(WORK, table + ".txt")
    form = {"box": stored["box"], "rows": stored["row_separators"], "cols": stored["col_separators"],
            "header": stored["header_rows"], "rowheader": stored["row_header_cols"],
            "section": [c["row"] for c in stored["cells"] if c["kind"] == "srow"],
            "spans": [[c["row"], c["col"], c["rows"], c["cols"]] for c in stored["cells"]
                      if (c["rows"] > 1 or c["cols"] > 1) and c["kind"] != "srow"]}
    os.makedirs(WORK, exist_ok=True)
    with open(text, "w") as f:
        f.write(format_form(table, f"stored labels of {stored['source']}", form))
    doc, number, page, pdf, size, words, _ = context(manifest, table, need_box=False)
    image, scale = labelling_image(pdf, number, page, size, stored["box"])
    out = os.path.join(WORK, table + ".png")
    drawing(image, scale, stored["box"], words, form=form, cells=stored["cells"],
            title=f"{table} labelled by {stored['labelled_by']}, checked by {stored['checked_by']}").save(out)
    draw_on_crop(model_crop(pdf, number, page, size, stored["box"]), stored["box"], stored["cells"]).save(
        os.path.join(WORK, table + ".grid.png"))
    return f"{table}: drawn -> {out}; the text form is {text}"


def listing(manifest, split):
    for page, doc, _ in manifest_pages(manifest, split):
        path = label_path(page)
        if not os.path.exists(path):
            continue
        boxes = [r for r in load_page(path)["regions"] if r["label"] == "table"]
        for k in range(1, len(boxes) + 1):
            table = f"{page}.t{k}"
            state = "not labelled"
            if os.path.exists(table_path(table)):
                t = json.load(open(table_path(table)))
                state = f"{t['rows']} x {t['cols']}, labelled by {t['labelled_by']}, checked by {t['checked_by']}"
            print(f"{table} ({doc['split']}): {state}")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("command", choices=["propose", "write", "draw", "list"])
    p.add_argument("tables", nargs="*")
    p.add_argument("--trace", default=TRACE)
    p.add_argument("--force", action="store_true")
    p.add_argument("--gaps", action="store_true", help="propose: guess the grid from the white space alone")
    p.add_argument("--labeller")
    p.add_argument("--checker")
    p.add_argument("--split")
    a = p.parse_args()
    manifest = load_manifest()
    if a.command == "list":
        listing(manifest, a.split)
        return
    failed = False
    for table in a.tables:
        try:
            if a.command == "propose":
                print(propose(manifest, table, a.trace, a.force, a.gaps))
            elif a.command == "write":
                print(write(manifest, table, labeller=a.labeller, checker=a.checker))
            else:
                print(draw(manifest, table))
        except (TableLabelError, OSError, subprocess.CalledProcessError) as e:
            print(f"{table}: {e}", file=sys.stderr)
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
