"""Where the real pages and their labels live, and the two forms a page's labels take.

A page's labels are stored as JSON in real/labels/PAGE.json:

    {"page": "r-doc-pdf.R-data.p012", "document": "r-doc-pdf.R-data", "number": 12, "split": "train",
     "size": [612.0, 792.0],                          # page points, origin top left
     "lines": [[l, t, r, b, "text"], ...],            # the converter's text lines, numbered from 0
     "regions": [{"label": "text", "box": [l, t, r, b], "lines": [3, 4, 5]}, ...],
     "labelled_by": "NAME", "checked_by": "NAME" or null}

Labels are the layout model's class names (pages.LABELS). A region's box is the box drawn by the
labeller where one is given (pictures, tables with their rules), else the union of its lines' boxes.

Labellers edit a short text form of the regions, one region a line:

    pageHeader: 0
    sectionHeader: 1-2
    text: 3-9 11
    picture: 12-14 [100 200 300.5 400]

that is, a label (a class name or its raw value such as page_header), the line numbers (single
numbers and ranges) and an optional box in points. Lines starting with # are comments.
"""
import json
import os
import re

from pages import LABELS

REAL = os.path.dirname(os.path.abspath(__file__))
KIT = os.path.dirname(REAL)
ROOT = os.path.dirname(os.path.dirname(KIT))
MANIFEST = os.path.join(REAL, "manifest.json")
LABELS_DIR = os.path.join(REAL, "labels")
CACHE = os.environ.get("MODELKIT_REAL_CACHE", os.path.expanduser("~/.cache/modelkit-real"))
CORPUS = os.environ.get("MODELKIT_CORPUS", os.path.join(os.path.dirname(ROOT), "shared", "corpus"))
WORK = os.path.join(CACHE, "work")

# Raw values of the labels as the converter prints them (layout-trace), mapped to the class names.
RAW = {re.sub(r"(?<!^)([A-Z])", r"_\1", name).lower(): name for name in LABELS}
# Regions whose box is drawn by the labeller rather than taken from their lines alone.
BOXED = {"picture", "table", "documentIndex", "form", "keyValueRegion", "formula"}


class LabelError(ValueError):
    """A line of the text form that cannot be read."""


def label_name(text):
    if text in LABELS:
        return text
    if text in RAW:
        return RAW[text]
    raise LabelError(f"unknown label {text!r} (one of {', '.join(LABELS)})")


def load_manifest(path=MANIFEST):
    with open(path) as f:
        return json.load(f)


def page_id(document, number):
    return f"{document}.p{number:03d}"


def manifest_pages(manifest, split=None):
    """(page id, document entry, page number) of every page of the manifest, in its order."""
    for doc in manifest["documents"]:
        if split and doc["split"] != split:
            continue
        for n in doc["pages"]:
            yield page_id(doc["id"], n), doc, n


def source_file(doc):
    """The local path of a manifest document: the unpacked Debian package, the corpus, or the PDF that
    real.typeset made."""
    if doc["source"] == "debian":
        return os.path.join(CACHE, "root", doc["path"].lstrip("/"))
    if doc["source"] == "corpus":
        return os.path.join(CORPUS, doc["path"])
    if doc["source"] == "typeset":
        return os.path.join(CACHE, "typeset", doc["id"] + ".pdf")
    raise ValueError(f"unknown source {doc['source']!r} of {doc['id']}")


def label_path(page):
    return os.path.join(LABELS_DIR, page + ".json")


def load_page(path):
    with open(path) as f:
        return json.load(f)


def save_page(path, page):
    """Writes the page JSON with one line or region a line, so that changes read well in a diff."""
    head = {k: v for k, v in page.items() if k not in ("lines", "regions")}
    parts = ["{"]
    for k, v in head.items():
        parts.append(f" {json.dumps(k)}: {json.dumps(v, ensure_ascii=False)},")
    for key in ("regions", "lines"):
        items = page.get(key, [])
        parts.append(f' "{key}": [')
        parts.append(",\n".join("  " + json.dumps(x, ensure_ascii=False) for x in items))
        parts.append(" ]," if key == "regions" else " ]")
    parts.append("}")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("\n".join(parts) + "\n")


def union(boxes):
    boxes = list(boxes)
    if not boxes:
        return None
    return [min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes)]


def share_inside(a, b):
    """The share of box a's area that lies inside box b."""
    ix = max(0.0, min(a[2], b[2]) - max(a[0], b[0]))
    iy = max(0.0, min(a[3], b[3]) - max(a[1], b[1]))
    area = max((a[2] - a[0]) * (a[3] - a[1]), 1e-9)
    return ix * iy / area


def parse_numbers(text, count):
    numbers = []
    for part in text.split():
        m = re.fullmatch(r"(\d+)(?:-(\d+))?", part)
        if not m:
            raise LabelError(f"not a line number or range: {part!r}")
        first, last = int(m.group(1)), int(m.group(2) or m.group(1))
        if last < first or last >= count:
            raise LabelError(f"line range {part} outside 0-{count - 1}")
        numbers.extend(range(first, last + 1))
    return numbers


def parse_regions(text, lines):
    """Reads the text form into regions. A region's box is the box drawn for it, else the union of
    its lines' boxes; a region with a drawn box also takes the lines lying mostly inside it that no
    other region names (a line the text layer ran into a margin note stays with its paragraph while
    the paragraph keeps the box drawn for it)."""
    entries = []
    for n, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        m = re.fullmatch(r"([A-Za-z_]+)\s*:\s*([\d\s-]*?)\s*(?:\[([^\]]*)\])?", line)
        if not m:
            raise LabelError(f"line {n}: cannot read {raw!r}")
        try:
            label = label_name(m.group(1))
            numbers = parse_numbers(m.group(2), len(lines))
            box = [float(v) for v in m.group(3).split()] if m.group(3) is not None else None
        except ValueError as e:
            raise LabelError(f"line {n}: {e}") from None
        if box is not None and (len(box) != 4 or box[2] <= box[0] or box[3] <= box[1]):
            raise LabelError(f"line {n}: a box is four numbers l t r b with r > l and b > t")
        if not numbers and box is None:
            raise LabelError(f"line {n}: a region needs lines or a box")
        entries.append((label, numbers, box))
    named = {k for _, numbers, _ in entries for k in numbers}
    regions = []
    for label, numbers, box in entries:
        if box is not None:
            numbers = sorted(set(numbers) | {k for k, l in enumerate(lines)
                                             if k not in named and share_inside(l[:4], box) >= 0.5})
        outline = box if box is not None else union(lines[k][:4] for k in numbers)
        region = {"label": label, "box": [round(v, 1) for v in outline], "lines": numbers}
        if box is not None:
            region["drawn"] = box
        regions.append(region)
    return regions


def format_numbers(numbers):
    out, numbers = [], sorted(numbers)
    i = 0
    while i < len(numbers):
        j = i
        while j + 1 < len(numbers) and numbers[j + 1] == numbers[j] + 1:
            j += 1
        out.append(str(numbers[i]) if i == j else f"{numbers[i]}-{numbers[j]}")
        i = j + 1
    return " ".join(out)


def format_regions(regions):
    """The text form of regions; parse_regions reads it back into the same regions."""
    rows = []
    for r in regions:
        row = f"{r['label']}: {format_numbers(r['lines'])}".rstrip()
        if r.get("drawn") is not None:
            row += " [" + " ".join(f"{v:g}" for v in r["drawn"]) + "]"
        rows.append(row)
    return "\n".join(rows) + "\n"


def problems(page):
    """Lines held by no region, by several, or lying mostly outside the box of the region that names
    them (a drawn box that misses its own lines): what a labeller should look at again."""
    held = {}
    outside = []
    for i, r in enumerate(page["regions"]):
        for k in r["lines"]:
            held.setdefault(k, []).append(i)
            if share_inside(page["lines"][k][:4], r["box"]) < 0.5:
                outside.append(k)
    loose = [k for k in range(len(page["lines"])) if k not in held]
    twice = sorted(k for k, owners in held.items() if len(owners) > 1)
    return loose, twice, sorted(outside)
