"""Turns a page's edited regions into its label JSON and draws them over the page for checking.

    /usr/bin/python3 -m real.draw PAGE... [--labeller NAME] [--checker NAME]
    /usr/bin/python3 -m real.draw PAGE... --edit     # write the text form from the stored labels

Run from tools/modelkit after real.prelabel. For each page it reads the text form
($MODELKIT_REAL_CACHE/work/PAGE.txt, see real/RULES.md), makes the regions (boxes from the union of
their lines and drawn boxes), writes real/labels/PAGE.json and draws the page with its numbered lines
and final regions into work/PAGE.png. --labeller records who labelled the page, --checker who
checked it (never the same person). Lines held by no region or by two, and lines outside the box
drawn for their region, are listed; they are allowed only where the rules say so. --edit writes the text form from the stored JSON, for a checker or a
second look on another machine.
"""
import argparse
import os
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

from pages import LABELS
from pages.preview import COLOURS

from .store import (WORK, LabelError, format_regions, label_path, load_manifest, load_page, manifest_pages,
                    parse_regions, problems, save_page, source_file)

SCALE = 2  # drawing pixels per point

try:
    FONT = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11)
    BOLD = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 13)
except OSError:
    FONT = BOLD = ImageFont.load_default()


def pdftoppm(pdf, number, dpi, stem):
    """Renders page number of pdf at dpi into stem.png and returns its path. It renders the crop box,
    the page that layout-trace reads and renders, so that the labels' points (origin at the crop box's
    top left) land on the pixels they name; a render of the media box is shifted wherever the crop box
    lies inside it."""
    subprocess.run(["pdftoppm", "-cropbox", "-r", str(dpi), "-f", str(number), "-l", str(number), "-singlefile",
                    "-png", pdf, stem], check=True)
    return stem + ".png"


def render(pdf, number, page):
    """The page at SCALE pixels per point, rendered once into the work folder."""
    stem = os.path.join(WORK, page + ".page")
    if not os.path.exists(stem + ".png"):
        os.makedirs(WORK, exist_ok=True)
        pdftoppm(pdf, number, 72 * SCALE, stem)
    return Image.open(stem + ".png").convert("RGB")


def picture(image, size, lines, regions, title=""):
    """The page with a point grid every 50 points, its lines numbered, the regions coloured and the
    title in a strip below."""
    sx, sy = image.width / size[0], image.height / size[1]
    base = image.convert("RGBA")
    over = Image.new("RGBA", base.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(over)
    for x in range(50, int(size[0]), 50):
        d.line([x * sx, 0, x * sx, image.height], fill=(120, 120, 255, 50 if x % 100 else 90))
        if x % 100 == 0:
            d.text((x * sx + 2, 2), str(x), fill=(80, 80, 220, 255), font=FONT)
    for y in range(50, int(size[1]), 50):
        d.line([0, y * sy, image.width, y * sy], fill=(120, 120, 255, 50 if y % 100 else 90))
        if y % 100 == 0:
            d.text((2, y * sy + 2), str(y), fill=(80, 80, 220, 255), font=FONT)
    for r in regions:
        c = COLOURS[LABELS.index(r["label"])]
        l, t, rr, b = r["box"]
        d.rectangle([l * sx - 3, t * sy - 3, rr * sx + 3, b * sy + 3], fill=c + (38,), outline=c + (255,), width=3)
    for k, line in enumerate(lines):
        l, t, r, b = line[:4]
        d.rectangle([l * sx, t * sy, r * sx, b * sy], outline=(90, 90, 90, 160), width=1)
        tag = str(k)
        w = d.textlength(tag, font=FONT)
        d.rectangle([l * sx - w - 4, t * sy, l * sx - 1, t * sy + 12], fill=(255, 255, 255, 220))
        d.text((l * sx - w - 3, t * sy), tag, fill=(0, 0, 200, 255), font=FONT)
    for i, r in enumerate(regions):
        c = COLOURS[LABELS.index(r["label"])]
        l, t = r["box"][0] * sx, r["box"][1] * sy
        tag = f"{i} {r['label']}" + (f" {r['score']:.2f}" if "score" in r else "")
        w = d.textlength(tag, font=BOLD)
        y = max(t - 19, 0)
        d.rectangle([l - 3, y, l + w + 3, y + 16], fill=c + (150,))
        d.text((l, y + 1), tag, fill=(255, 255, 255, 255), font=BOLD)
    page = Image.alpha_composite(base, over).convert("RGB")
    if not title:
        return page
    out = Image.new("RGB", (page.width, page.height + 18), (0, 0, 0))
    out.paste(page, (0, 0))
    ImageDraw.Draw(out).text((4, page.height + 2), title, fill=(255, 255, 255), font=FONT)
    return out


def find_page(manifest, page):
    for pid, doc, n in manifest_pages(manifest):
        if pid == page:
            return doc, n
    raise SystemExit(f"no page {page} in the manifest")


def apply(page, doc, n, labeller=None, checker=None, edit=False):
    path, pre, text = label_path(page), os.path.join(WORK, page + ".pre.json"), os.path.join(WORK, page + ".txt")
    if os.path.exists(path):
        stored = load_page(path)
    elif os.path.exists(pre):
        stored = load_page(pre)
        stored["regions"] = []
    else:
        raise SystemExit(f"{page}: run real.prelabel first")
    if edit:
        with open(text, "w") as f:
            f.write(f"# {page}: label: lines [l t r b]; see real/RULES.md\n" + format_regions(stored["regions"]))
    with open(text) as f:
        regions = parse_regions(f.read(), stored["lines"])
    if checker and checker == (labeller or stored.get("labelled_by")):
        raise SystemExit(f"{page}: the checker must be another labeller than {checker}")
    # A check holds for the regions it saw: changed regions need checking again.
    kept_check = stored.get("checked_by") if regions == stored["regions"] else None
    out = {"page": page, "document": doc["id"], "number": n, "split": doc["split"], "size": stored["size"],
           "labelled_by": labeller or stored.get("labelled_by"), "checked_by": checker or kept_check,
           "lines": stored["lines"], "regions": regions}
    if not out["labelled_by"]:
        raise SystemExit(f"{page}: say who labelled it (--labeller NAME)")
    save_page(path, out)
    image = render(source_file(doc), n, page)
    who = f"labelled by {out['labelled_by']}, checked by {out['checked_by'] or '-'}"
    picture(image, out["size"], out["lines"], regions, f"{page}  {who}").save(os.path.join(WORK, page + ".png"))
    loose, twice, outside = problems(out)
    note = (f"; lines in no region: {' '.join(map(str, loose))}" if loose else "") + \
           (f"; lines in two regions: {' '.join(map(str, twice))}" if twice else "") + \
           (f"; lines outside their region's box: {' '.join(map(str, outside))}" if outside else "")
    print(f"{page}: {len(regions)} regions, {who}{note} -> {os.path.join(WORK, page + '.png')}")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("pages", nargs="+")
    p.add_argument("--labeller")
    p.add_argument("--checker")
    p.add_argument("--edit", action="store_true", help="write the text form from the stored labels first")
    a = p.parse_args()
    manifest = load_manifest()
    failed = 0
    for page in a.pages:
        doc, n = find_page(manifest, page)
        try:
            apply(page, doc, n, a.labeller, a.checker, a.edit)
        except LabelError as e:
            failed += 1
            print(f"{page}: {e}", file=sys.stderr)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
