"""Pre-labels real pages with today's converter, for a labeller to correct.

    /usr/bin/python3 -m real.prelabel PAGE... [--models DIR] [--trace BUILD/tools/layout-trace] [--force]
    /usr/bin/python3 -m real.prelabel --next N [--split train] [--share K/N]   # the next N unlabelled pages

Run from tools/modelkit after `real.gather fetch`. For each page, layout-trace gives the converter's
text lines (text layer; recognised text where the page has none) and its regions after
post-processing. Each line goes to the region holding most of it; pictures, tables, forms,
key-value regions, document indexes and formulas keep the detected box as a drawn box. Written to
$MODELKIT_REAL_CACHE/work: PAGE.pre.json (lines and pre-labelled regions with their scores),
PAGE.txt (the regions in the text form to edit, unless it exists; --force writes it anew) and
PAGE.pre.png (the page at 2 pixels per point with a grid every 50 points, the lines numbered and the
pre-labelled regions).
"""
import argparse
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

from .draw import picture, render
from .store import (BOXED, ROOT, WORK, format_regions, label_name, label_path, load_manifest, manifest_pages,
                    save_page, share_inside, source_file, union)

TRACE = os.path.join(ROOT, "build", "tools", "layout-trace")
LINE = re.compile(r"^  \[(\S+) (\S+) (\S+) (\S+)\] \S+( ocr)?(?: (.*))?$")
CLUSTER = re.compile(r"^  #(\d+) (\w+) (\S+) \[(\S+) (\S+) (\S+) (\S+)\]")
SIZE = re.compile(r"^page \d+: (\S+) x (\S+) points")


def read_trace(text):
    """(page size, lines [l, t, r, b, text], top-level clusters after post-processing) from layout-trace."""
    size, lines, clusters, part = None, [], [], None
    # Only newlines end rows: a line's text may hold control characters (an unmapped ligature comes out
    # as \x1c), which splitlines() would also break on, dropping the rest of the page.
    for row in text.split("\n"):
        m = SIZE.match(row)
        if m:
            size = [float(m.group(1)), float(m.group(2))]
        elif row == "text lines:":
            part = "lines"
        elif row == "clusters after post-processing:":
            part = "clusters"
        elif not row.startswith("  "):
            part = None
        elif part == "lines":
            m = LINE.match(row)
            if m:
                lines.append([float(m.group(k)) for k in range(1, 5)] + [m.group(6) or ""])
        elif part == "clusters":
            m = CLUSTER.match(row)
            if m:
                clusters.append({"label": label_name(m.group(2)), "score": float(m.group(3)),
                                 "box": [float(m.group(k)) for k in range(4, 8)]})
    if size is None:
        raise ValueError("layout-trace printed no page")
    return size, lines, clusters


def group_lines(lines, clusters):
    """Regions of the clusters, each line given to the cluster that holds the largest share of it
    (at least half); regular clusters without a line are dropped."""
    owner = {}
    for k, line in enumerate(lines):
        shares = [(share_inside(line[:4], c["box"]), i) for i, c in enumerate(clusters)]
        best = max(shares, default=(0, -1))
        if best[0] >= 0.5:
            owner[k] = best[1]
    regions = []
    for i, c in enumerate(clusters):
        held = [k for k, o in owner.items() if o == i]
        boxed = c["label"] in BOXED
        if not held and not boxed:
            continue
        drawn = [round(v, 1) for v in c["box"]] if boxed else None
        box = union([lines[k][:4] for k in held] + ([drawn] if drawn else []))
        region = {"label": c["label"], "box": [round(v, 1) for v in box], "lines": sorted(held), "score": c["score"]}
        if drawn:
            region["drawn"] = drawn
        regions.append(region)
    regions.sort(key=lambda r: (r["box"][1], r["box"][0]))
    return regions


def trace(pdf, number, trace_bin, models, ocr=False):
    cmd = [trace_bin, "--page", str(number)] + (["--models", models] if models else []) + (["--ocr"] if ocr else [])
    out = subprocess.run(cmd + [pdf], capture_output=True, text=True, errors="replace",
                         env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    if out.returncode != 0:
        raise RuntimeError(f"layout-trace failed on {pdf} page {number}: {out.stderr.strip()[-300:]}")
    return out.stdout


def prelabel(page, doc, n, trace_bin, models, force):
    pdf = source_file(doc)
    size, lines, clusters = read_trace(trace(pdf, n, trace_bin, models))
    if not lines:
        size, lines, clusters = read_trace(trace(pdf, n, trace_bin, models, ocr=True))
    regions = group_lines(lines, clusters)
    os.makedirs(WORK, exist_ok=True)
    save_page(os.path.join(WORK, page + ".pre.json"),
              {"page": page, "document": doc["id"], "number": n, "split": doc["split"], "size": size,
               "labelled_by": None, "checked_by": None, "lines": lines, "regions": regions})
    text = os.path.join(WORK, page + ".txt")
    if force or not os.path.exists(text):
        with open(text, "w") as f:
            where = doc.get("path") or f"{doc['script']} {doc['id']}"
            f.write(f"# {page}: {where} page {n}, {size[0]:g} x {size[1]:g} points; "
                    f"label: lines [l t r b]; see real/RULES.md\n" + format_regions(regions))
    image = render(pdf, n, page)
    out = os.path.join(WORK, page + ".pre.png")
    picture(image, size, lines, regions, f"{page} pre-labelled").save(out)
    return f"{page}: {len(lines)} lines, {len(regions)} regions -> {out}, edit {text}"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("pages", nargs="*")
    p.add_argument("--next", type=int, help="take the next N pages of --split that have no labels yet")
    p.add_argument("--split", default="train")
    p.add_argument("--share", default="1/1", help="K/N: with --next, only the documents of the split whose "
                   "position counted from 1 is K modulo N, so that N labellers take different documents")
    p.add_argument("--models", help="model folder (default: the converter's)")
    p.add_argument("--trace", default=TRACE)
    p.add_argument("--force", action="store_true", help="write PAGE.txt anew from the pre-labels")
    p.add_argument("--jobs", type=int, default=3)
    a = p.parse_args()
    manifest = load_manifest()
    index = {pid: (doc, n) for pid, doc, n in manifest_pages(manifest)}
    pages = list(a.pages)
    if a.next:
        part, parts = (int(v) for v in a.share.split("/"))
        docs = [d["id"] for d in manifest["documents"] if d["split"] == a.split]
        mine = {d for i, d in enumerate(docs) if i % parts == part - 1}
        pages += [pid for pid, doc, _ in manifest_pages(manifest, a.split)
                  if doc["id"] in mine and not os.path.exists(label_path(pid)) and pid not in pages][:a.next]
    missing = [pg for pg in pages if pg not in index]
    if missing:
        sys.exit(f"not in the manifest: {' '.join(missing)}")
    with ThreadPoolExecutor(a.jobs) as pool:
        for line in pool.map(lambda pg: prelabel(pg, *index[pg], a.trace, a.models, a.force), pages):
            print(line)


if __name__ == "__main__":
    main()
