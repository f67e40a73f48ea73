"""Scores conversions of real documents (run from tools/modelkit with /usr/bin/python3 -m corpus.evaluate).

    csv OUT [--corpus DIR]      expected CSV cells in the right row and column
    recall OUT [--corpus DIR]   word recall and precision of each OUT/**/<name>.md against the PDF's text layer,
                                and its paragraphs: mid-sentence breaks and one-line blocks
    scans SET OUT [--tesseract] word recall and paragraphs of the scan set's conversions (corpus.scans)
                                against the pages' text layers, paragraph blocks of the photo looks, and
                                the pages of a look of their own (decimal numbers kept where drawn)
    pictures TRACE [--corpus DIR]
                                text-layer words that pictures take, per page of the corpus's PDFs

csv: for each expected CSV (tables/csv/<name>.csv) whose PDF exists, the output tables
OUT/<name>-table-*.csv (from `document-convert --format csv`) are compared cell by cell (texts
without whitespace) under shifts of up to three rows and two columns. "best" counts the cells of
the best single table and shift; "any" counts a cell when some table and shift has it.

Word recall is the share of the reference's words (NFKC, lower case, direction marks and outer
punctuation dropped, as a multiset) that the Markdown holds (its picture links and HTML tags dropped, entities read as their characters). With --tesseract, scans also runs the `tesseract` command on
each page's straight look (the same noise, not turned) as the reference recogniser. Blocks are the
Markdown's blank-line separated blocks without pictures; a photo look whose lines each become a
paragraph has many more blocks than its clean look.

Paragraphs: a body block is a plain paragraph of the Markdown (no heading, list item, table, code,
formula, picture or comment). A mid-sentence break is a body block that does not end in sentence
punctuation (. ! ? : or an ellipsis, closing quotes and brackets aside) followed by a body block that
starts in lower case: one paragraph of the page cut in two. A one-line block is a body block that is
one line of the reference text and no more (the same words as a line of pdftotext's output; on
recognised pages nearly the same characters); a page whose paragraphs come out line by line has
many. Both count paragraphs the page sets apart too (a paragraph running on to the next page, a
short lone line), so they are for comparing builds, not a count of faults.

pictures: runs the engine's layout-trace (TRACE, e.g. build/tools/layout-trace) on every page of
every PDF under the corpus and counts the page's text-layer words (pdftotext -bbox) whose centre
lies in a picture region after post-processing; a picture writes no text, so those words are lost
to the reader unless they belong to the figure. Pages with a picture are listed, with whether the
page also holds a table or contents region; the summary gives the table-bearing pages' worst share.
"""
import argparse
import collections
import csv
import difflib
import glob
import html
import json
import os
import re
import subprocess
import sys
import unicodedata

SHIFTS = [(dr, dc) for dr in range(-3, 4) for dc in range(-2, 3)]
LOOKS = ["clean", "skew", "photo"]


def read_csv(path):
    with open(path, newline="", encoding="utf-8-sig") as f:
        return [[re.sub(r"\s+", "", c) for c in row] for row in csv.reader(f)]


def holds(table, r, c, text):
    return 0 <= r < len(table) and 0 <= c < len(table[r]) and table[r][c] == text


def csv_scores(out, corpus):
    """[(name, expected cells, tables, best, any)] over the expected CSVs with a PDF."""
    rows = []
    for expected in sorted(glob.glob(os.path.join(corpus, "csv", "*.csv"))):
        name = os.path.basename(expected)[:-len(".csv")]
        if not os.path.exists(os.path.join(corpus, name + ".pdf")):
            continue
        cells = [(r, c, v) for r, row in enumerate(read_csv(expected)) for c, v in enumerate(row) if v]
        tables = [read_csv(t) for t in glob.glob(os.path.join(out, glob.escape(name) + "-table-*.csv"))]
        best = max([sum(holds(t, r + dr, c + dc, v) for r, c, v in cells) for t in tables for dr, dc in SHIFTS],
                   default=0)
        found = sum(any(holds(t, r + dr, c + dc, v) for t in tables for dr, dc in SHIFTS) for r, c, v in cells)
        rows.append((name, len(cells), len(tables), best, found))
    return rows


def words(text):
    text = unicodedata.normalize("NFKC", text).lower().replace("\\", "")
    text = re.sub("[\u200e\u200f\u202a-\u202e\u2066-\u2069]", "", text)
    stripped = (w.strip(".,;:!?()[]{}<>\"'`*_#|-–—•·“”‘’…/") for w in text.split())
    return collections.Counter(w for w in stripped if w)


def markdown_text(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"!\[[^\]]*\]\([^)]*\)", " ", text)
    # Only tag-shaped text and comments: a "<" of the text itself (x < y in a code block)
    # must not swallow everything up to the next ">".
    text = re.sub(r"<!--.*?-->", " ", text, flags=re.S)
    text = re.sub(r"</?[A-Za-z][A-Za-z0-9]*(?:\s[^<>]*)?/?>", " ", text)
    return html.unescape(text)


def recall(reference, text):
    ref, got = words(reference), words(text)
    total = sum(ref.values())
    return sum(min(n, got[w]) for w, n in ref.items()) / total if total else 1.0


def precision(reference, text):
    """The share of the text's words that the reference holds (as a multiset)."""
    return recall(text, reference)


def blocks(text):
    return len([b for b in re.split(r"\n\s*\n", text) if b.strip()])


NOT_BODY = re.compile(r"^(?:#|\||<|!\[|\$\$|```|[-*+] |\d+[.)] )")
SENTENCE_END = re.compile(r"[.!?:\u2026][\"'\u2019\u201d)\]*_]*$")


def body_blocks(text):
    """The Markdown's blocks in order, each a plain paragraph's text or None for any other block."""
    text = re.sub(r"^```.*?^```", "```", text, flags=re.S | re.M)
    found = []
    for block in re.split(r"\n\s*\n", text):
        block = block.strip()
        if block:
            found.append(None if NOT_BODY.match(block) else " ".join(block.replace("\\", "").split()))
    return found


def reference_lines(reference):
    """The reference's lines as word tuples, and as texts by length for the near matches of recognition."""
    exact, by_length = set(), collections.defaultdict(list)
    for line in reference.splitlines():
        line = " ".join(line.split())
        if line:
            exact.add(tuple(words_in_order(line)))
            by_length[len(line)].append(line)
    return exact, by_length


def words_in_order(text):
    text = unicodedata.normalize("NFKC", text).lower()
    return [w for w in (w.strip(".,;:!?()[]{}<>\"'`*_#|-–—•·“”‘’…/") for w in text.split()) if w]


def is_one_line(block, lines, near):
    exact, by_length = lines
    if tuple(words_in_order(block)) in exact:
        return True
    if not near:
        return False
    n = len(block)
    for length in range(int(n * 0.9), int(n * 1.1) + 2):
        for line in by_length.get(length, ()):
            if difflib.SequenceMatcher(None, block, line, autojunk=False).ratio() >= 0.9:
                return True
    return False


def paragraph_faults(reference, text, near=False):
    """(mid-sentence breaks, one-line blocks) of the Markdown text against the reference's lines."""
    found = body_blocks(text)
    breaks = sum(1 for upper, lower in zip(found, found[1:])
                 if upper and lower and not SENTENCE_END.search(upper) and lower[0].islower())
    lines = reference_lines(reference)
    one_line = sum(1 for block in found if block and is_one_line(block, lines, near))
    return breaks, one_line


def cmd_csv(a):
    total = best_total = any_total = 0
    for name, cells, tables, best, found in csv_scores(a.out, os.path.join(a.corpus, "tables")):
        print(f"{name[:44]:44s} {cells:5d} cells, {tables} tables, best {best:5d}, any {found:5d}")
        total, best_total, any_total = total + cells, best_total + best, any_total + found
    print(f"expected cells {total}: best table {best_total} ({best_total / max(total, 1):.2f}), "
          f"any table {any_total} ({any_total / max(total, 1):.2f})")


def cmd_recall(a):
    pdfs = {os.path.splitext(os.path.basename(p))[0]: p
            for p in glob.glob(os.path.join(a.corpus, "**", "*.pdf"), recursive=True)}
    scores, precisions = [], []
    breaks_total = one_line_total = 0
    for md in sorted(glob.glob(os.path.join(a.out, "**", "*.md"), recursive=True)):
        name = os.path.splitext(os.path.basename(md))[0]
        if name not in pdfs:
            continue
        done = subprocess.run(["pdftotext", pdfs[name], "-"], capture_output=True, text=True)
        if done.returncode != 0 or not words(done.stdout):
            continue
        text = markdown_text(md)
        score, exact = recall(done.stdout, text), precision(done.stdout, text)
        breaks, one_line = paragraph_faults(done.stdout, text)
        scores.append(score)
        precisions.append(exact)
        breaks_total, one_line_total = breaks_total + breaks, one_line_total + one_line
        print(f"{name[:44]:44s} {sum(words(done.stdout).values()):6d} words, recall {score:.3f}, "
              f"precision {exact:.3f}, mid-sentence breaks {breaks:3d}, one-line blocks {one_line:4d}")
    if scores:
        print(f"documents {len(scores)}: mean word recall {sum(scores) / len(scores):.3f}, "
              f"lowest {min(scores):.3f}; mean precision {sum(precisions) / len(precisions):.3f}; "
              f"mid-sentence breaks {breaks_total}, one-line blocks {one_line_total}")


TRACE_REGION = re.compile(r"^  #\d+ (\w+) [\d.]+ \[([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+)\]")
BBOX_WORD = re.compile(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">')


def page_count(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    found = re.search(r"^Pages:\s+(\d+)", info, flags=re.M)
    return int(found.group(1)) if found else 0


def page_regions(trace, pdf, page):
    """(label, box) of the page's top-level regions after post-processing, from layout-trace."""
    out = subprocess.run([trace, "--page", str(page), pdf], capture_output=True, text=True).stdout
    part = out.split("clusters after post-processing:")[-1].split("\ntable #")[0]
    found = (TRACE_REGION.match(line) for line in part.splitlines())
    return [(m.group(1), tuple(map(float, m.groups()[1:]))) for m in found if m]


def cmd_pictures(a):
    worst = 0.0
    table_pages = 0
    for pdf in sorted(glob.glob(os.path.join(a.corpus, "**", "*.pdf"), recursive=True)):
        for page in range(1, page_count(pdf) + 1):
            layer = subprocess.run(["pdftotext", "-bbox", "-f", str(page), "-l", str(page), pdf, "-"],
                                   capture_output=True, text=True).stdout
            boxes = [tuple(map(float, w.groups())) for w in BBOX_WORD.finditer(layer)]
            if not boxes:
                continue
            regions = page_regions(a.trace, pdf, page)
            pictures = [box for label, box in regions if label == "picture"]
            tables = any(label in ("table", "document_index") for label, _ in regions)
            table_pages += tables
            inside = sum(any(p[0] <= (w[0] + w[2]) / 2 <= p[2] and p[1] <= (w[1] + w[3]) / 2 <= p[3]
                             for p in pictures) for w in boxes)
            share = inside / len(boxes)
            if tables:
                worst = max(worst, share)
            if pictures:
                print(f"{os.path.basename(pdf)[:40]:40s} page {page:3d}  table {'yes' if tables else 'no ':3s} "
                      f"words {len(boxes):5d}, in pictures {inside:4d} ({share:.3f})", flush=True)
    print(f"table-bearing pages {table_pages}: most words in pictures on one page {worst:.3f}")


def tesseract_text(image):
    cache = image + ".tesseract.txt"
    if not os.path.exists(cache):
        done = subprocess.run(["tesseract", image, "-", "-l", "eng"], capture_output=True, text=True, check=True,
                              env=dict(os.environ, OMP_THREAD_LIMIT="1"))
        with open(cache, "w", encoding="utf-8") as f:
            f.write(done.stdout)
    with open(cache, encoding="utf-8") as f:
        return f.read()


DECIMAL = re.compile(r"\d+\.\d+")


def cmd_scans(a):
    with open(os.path.join(a.set, "pages.json"), encoding="utf-8") as f:
        pages = json.load(f)
    sums = collections.defaultdict(list)
    faults = collections.defaultdict(lambda: [0, 0])
    print(f"{'page':32s} " + " ".join(f"{look:>6s}" for look in LOOKS) + "  tess  blocks clean/photo")
    for page in (p for p in pages if "looks" not in p):
        row = {}
        texts = {}
        for look in LOOKS:
            md = os.path.join(a.out, f"{page['name']}-{look}.md")
            texts[look] = markdown_text(md) if os.path.exists(md) else ""
            row[look] = recall(page["text"], texts[look])
            sums[look].append(row[look])
            breaks, one_line = paragraph_faults(page["text"], texts[look], near=True)
            faults[look][0] += breaks
            faults[look][1] += one_line
        line = f"{page['name']:32s} " + " ".join(f"{row[look]:6.3f}" for look in LOOKS)
        if a.tesseract:
            reference = recall(page["text"], tesseract_text(os.path.join(a.set, page["name"] + "-straight.png")))
            sums["tesseract"].append(reference)
            line += f" {reference:5.3f}"
        else:
            line += "     -"
        clean_blocks, photo_blocks = blocks(texts["clean"]), blocks(texts["photo"])
        sums["block ratio"].append(photo_blocks / max(clean_blocks, 1))
        print(f"{line}  {clean_blocks:4d} / {photo_blocks:4d}")
    for page in (p for p in pages if "looks" in p):
        for look in page["looks"]:
            md = os.path.join(a.out, f"{page['name']}-{look}.md")
            text = markdown_text(md) if os.path.exists(md) else ""
            sums[look].append(recall(page["text"], text))
            line = f"{page['name']:32s} {look:>8s} {sums[look][-1]:6.3f}"
            numbers = collections.Counter(DECIMAL.findall(page["text"]))
            if numbers:
                found = collections.Counter(DECIMAL.findall(text))
                line += f"  decimal numbers {sum(min(n, found[w]) for w, n in numbers.items())} of " \
                        f"{sum(numbers.values())}"
            print(line)
    print("mean word recall: " + ", ".join(f"{k} {sum(v) / len(v):.3f}" for k, v in sums.items()
                                           if k != "block ratio")
          + f"; photo blocks per clean block {sum(sums['block ratio']) / max(len(sums['block ratio']), 1):.2f}")
    print("mid-sentence breaks / one-line blocks: "
          + ", ".join(f"{look} {faults[look][0]} / {faults[look][1]}" for look in LOOKS)
          + f"; all {sum(f[0] for f in faults.values())} / {sum(f[1] for f in faults.values())}")


def main():
    p = argparse.ArgumentParser()
    sub = p.add_subparsers(dest="command", required=True)
    for name in ("csv", "recall"):
        s = sub.add_parser(name)
        s.add_argument("out")
        s.add_argument("--corpus", default="/work/shared/corpus")
    s = sub.add_parser("pictures")
    s.add_argument("trace")
    s.add_argument("--corpus", default="/work/shared/corpus")
    s = sub.add_parser("scans")
    s.add_argument("set")
    s.add_argument("out")
    s.add_argument("--tesseract", action="store_true")
    a = p.parse_args()
    {"csv": cmd_csv, "recall": cmd_recall, "pictures": cmd_pictures, "scans": cmd_scans}[a.command](a)
    return 0


if __name__ == "__main__":
    sys.exit(main())
