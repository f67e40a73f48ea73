"""A scan set made from real corpus pages, for scoring recognition against the page's own text layer.

    /usr/bin/python3 -m corpus.scans OUT [--corpus /work/shared/corpus] [--dpi 200]

Each page in PAGES is rendered with pdftoppm and written in four looks:
    <page>-clean.png     the plain render
    <page>-straight.png  scanner noise and a little blur, not turned (the reference for plain tesseract)
    <page>-skew.png      the same noise, turned by 1 to 2 degrees either way
    <page>-photo.jpg     a phone photo: low contrast, uneven light, grey, blur, JPEG, turned under a degree
and OUT/pages.json records each page's source, page number, angle and text-layer words
(pdftotext of the page). Eight more pages have one look of their own, two pages each:
    bands     small tables typeset from corpus CSVs, header rows shaded grey (200, 170, 140): 8-point,
              scanned and turned 2.5 degrees; 10-point, photographed
    small     prose pages printed at 0.6 of their size (10-point type as 6-point), scanned and turned 2
              to 2.5 degrees
    decimal   a score sheet typeset from corpus CSVs (two-decimal numbers), photographed at 150 dpi in
              9-point and at 200 dpi in 8-point type
    upside    pages that are one large table, scanned upside down
Their records name their look ("looks") and hold the words drawn or the page's text layer.
The looks are seeded per page, so a rerun writes the same images.
"""
import argparse
import json
import math
import os
import random
import subprocess
import tempfile

import csv

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

# (path under the corpus, 1-based page): prose in one and two columns, and table pages.
PAGES = [
    ("sample-files/001-trivial/minimal-document.pdf", 1),
    ("sample-files/002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf", 1),
    ("sample-files/004-pdflatex-4-pages/pdflatex-4-pages.pdf", 1),
    ("sample-files/004-pdflatex-4-pages/pdflatex-4-pages.pdf", 2),
    ("sample-files/011-google-doc-document/google-doc-document.pdf", 1),
    ("sample-files/021-pdfa/crazyones-pdfa.pdf", 1),
    ("sample-files/026-latex-multicolumn/multicolumn.pdf", 1),
    ("tables/S2MNCEbirdisland.pdf", 1),
    ("tables/us-017.pdf", 1),
    ("tables/eu-002.pdf", 1),
    ("tables/spanning_cells.pdf", 1),
    ("tables/labor.pdf", 1),
]


def render(pdf, page, dpi):
    with tempfile.TemporaryDirectory() as tmp:
        stem = os.path.join(tmp, "p")
        subprocess.run(["pdftoppm", "-r", str(dpi), "-f", str(page), "-l", str(page), "-singlefile", "-png",
                        pdf, stem], check=True)
        return Image.open(stem + ".png").convert("RGB")


def text_layer(pdf, page):
    out = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), pdf, "-"], check=True,
                         capture_output=True, text=True).stdout
    return out


def turned(image, angle):
    return image.rotate(angle, resample=Image.BILINEAR, fillcolor=(255, 255, 255))


def scanner_noise(rng, image):
    arr = np.asarray(image.filter(ImageFilter.GaussianBlur(rng.uniform(0.4, 0.8))), dtype=np.float32)
    noise = np.random.default_rng(rng.randint(0, 2 ** 31)).normal(0, rng.uniform(10, 16), arr.shape[:2])
    return Image.fromarray((arr + noise[..., None]).clip(0, 255).astype(np.uint8))


def photo(rng, image):
    """Low contrast, light falling off from one corner, a grey cast, blur and JPEG."""
    grey = np.asarray(image.convert("L").filter(ImageFilter.GaussianBlur(rng.uniform(0.8, 1.2))),
                      dtype=np.float32)
    h, w = grey.shape
    lo, hi = rng.uniform(60, 85), rng.uniform(185, 210)
    arr = lo + grey * (hi - lo) / 255.0
    yy, xx = np.mgrid[0:h, 0:w].astype(np.float32)
    cx, cy = rng.choice([0, w]), rng.choice([0, h])
    distance = np.sqrt((xx - cx) ** 2 + (yy - cy) ** 2) / math.hypot(w, h)
    arr = arr * (1.0 - rng.uniform(0.3, 0.4) * distance)
    noise = np.random.default_rng(rng.randint(0, 2 ** 31)).normal(0, 4, arr.shape)
    tint = np.array([1.0, 0.97, 0.9], dtype=np.float32)
    rgb = (arr + noise)[..., None] * tint
    return Image.fromarray(rgb.clip(0, 255).astype(np.uint8))


FONT = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"


def csv_rows(corpus, name):
    with open(os.path.join(corpus, "tables", "csv", name), newline="", encoding="utf-8-sig") as f:
        return [[" ".join(c.split()) for c in row] for row in csv.reader(f)]


def draw_table(draw, font, x, y, rows, shade, header_rows=1):
    """Draws rows as a ruled table at (x, y), its header rows on a grey band; returns its bottom and
    the words drawn."""
    pad = font.size // 3
    widths = [max(draw.textlength(row[c], font=font) for row in rows) + 2 * pad for c in range(len(rows[0]))]
    height = font.size + 2 * pad
    right = x + sum(widths)
    if shade is not None:
        draw.rectangle([x, y, right, y + header_rows * height], fill=shade)
    for r, row in enumerate(rows):
        left = x
        for c, text in enumerate(row):
            draw.text((left + pad, y + r * height + pad), text, fill=0, font=font)
            left += widths[c]
        draw.line([x, y + r * height, right, y + r * height], fill=0, width=2)
    bottom = y + len(rows) * height
    draw.line([x, bottom, right, bottom], fill=0, width=2)
    return bottom, " ".join(" ".join(row) for row in rows)


def typeset_page(dpi, points):
    image = Image.new("L", (int(8.5 * dpi), 11 * dpi), 255)
    return image, ImageDraw.Draw(image), ImageFont.truetype(FONT, round(points * dpi / 72))


def bands_page(corpus, dpi, points):
    """Three small tables from corpus CSVs whose header rows are shaded light to mid grey."""
    image, draw, font = typeset_page(dpi, points)
    schools = [[r[1], r[2], r[4], r[6], r[10]] for r in csv_rows(corpus, "schools.csv")]
    us020 = [r[:4] for r in csv_rows(corpus, "us-020.csv")[4:]]
    y, texts = dpi, []
    for rows, shade in ((schools[:5], 200), (us020[:5], 170), (schools[:1] + schools[7:11], 140)):
        bottom, text = draw_table(draw, font, dpi, y, rows, shade)
        texts.append(text)
        y = bottom + dpi // 2
    return image.convert("RGB"), "\n".join(texts)


def scores_page(corpus, dpi, points):
    """A score sheet: 20 names from a corpus CSV with four two-decimal scores each."""
    image, draw, font = typeset_page(dpi, points)
    names = [r[1] for r in csv_rows(corpus, "schools.csv")[1:21]]
    values = csv_rows(corpus, "TestBasicExtractor-RECTANGLE_TEST_NATURAL_ORDER.csv")
    rows = [["Name", "Round 1", "Round 2", "Round 3", "Round 4"]]
    for i, name in enumerate(names):
        picks = [values[i][2], values[i][3], values[i + 20][2], values[i + 40][2]]
        rows.append([name] + [f"{float(v):.2f}" for v in picks])
    bottom, text = draw_table(draw, font, dpi, dpi, rows, None)
    return image.convert("RGB"), text


def extra_pages(corpus, dpi):
    """(name, source, page, look, image, text, resolution) of the pages that have one look of their own."""
    rng = random.Random(2000)
    image, text = bands_page(corpus, dpi, 8)
    yield "bands-p1", "tables/csv", 1, "bands", turned(scanner_noise(rng, image), 2.5), text, dpi
    image, text = bands_page(corpus, dpi, 10)
    yield "bands-p2", "tables/csv", 2, "bands", photo(rng, turned(image, 0.5)), text, dpi
    for source, page, low, angle in (("sample-files/004-pdflatex-4-pages/pdflatex-4-pages.pdf", 1, 150, 2.5),
                                     ("sample-files/026-latex-multicolumn/multicolumn.pdf", 1, dpi, -2.0)):
        pdf = os.path.join(corpus, source)
        small = turned(scanner_noise(rng, render(pdf, page, round(low * 0.6))), angle)
        yield name_of(source, page), source, page, "small", small, text_layer(pdf, page), low
    for page, low, points in ((1, 150, 9), (2, dpi, 8)):
        image, text = scores_page(corpus, low, points)
        yield f"scores-p{page}", "tables/csv", page, "decimal", photo(rng, turned(image, 0.6)), text, low
    for source in ("tables/campaign_donors.pdf", "tables/frx_2012_disclosure.pdf"):
        pdf = os.path.join(corpus, source)
        upside = scanner_noise(rng, render(pdf, 1, dpi)).rotate(180)
        yield name_of(source, 1), source, 1, "upside", upside, text_layer(pdf, 1), dpi


def name_of(source, page):
    return f"{os.path.splitext(os.path.basename(source))[0][:24]}-p{page}"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("--corpus", default="/work/shared/corpus")
    p.add_argument("--dpi", type=int, default=200)
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    records = []
    for index, (source, page) in enumerate(PAGES):
        pdf = os.path.join(a.corpus, source)
        rng = random.Random(1000 + index)
        name = name_of(source, page)
        clean = render(pdf, page, a.dpi)
        noisy = scanner_noise(rng, clean)
        angle = rng.choice([-1, 1]) * rng.uniform(1.0, 2.0)
        photo_angle = rng.uniform(-0.8, 0.8)
        dpi = (a.dpi, a.dpi)
        clean.save(os.path.join(a.out, name + "-clean.png"), dpi=dpi)
        noisy.save(os.path.join(a.out, name + "-straight.png"), dpi=dpi)
        turned(noisy, angle).save(os.path.join(a.out, name + "-skew.png"), dpi=dpi)
        photo(rng, turned(clean, photo_angle)).save(os.path.join(a.out, name + "-photo.jpg"), dpi=dpi,
                                                    quality=rng.randint(55, 75))
        records.append({"name": name, "source": source, "page": page, "angle": round(angle, 2),
                        "photo_angle": round(photo_angle, 2), "text": text_layer(pdf, page)})
        print(f"{name:32s} skew {angle:+.2f} photo {photo_angle:+.2f}", flush=True)
    for name, source, page, look, image, text, resolution in extra_pages(a.corpus, a.dpi):
        photographed = look == "decimal" or name == "bands-p2"
        options = {"quality": 60} if photographed else {}
        image.save(os.path.join(a.out, f"{name}-{look}" + (".jpg" if photographed else ".png")),
                   dpi=(resolution, resolution), **options)
        records.append({"name": name, "source": source, "page": page, "looks": [look], "text": text})
        print(f"{name:32s} {look}", flush=True)
    with open(os.path.join(a.out, "pages.json"), "w", encoding="utf-8") as f:
        json.dump(records, f, indent=1, ensure_ascii=False)


if __name__ == "__main__":
    main()
