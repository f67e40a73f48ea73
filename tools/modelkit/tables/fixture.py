"""Writes the end-to-end fixtures of the shipped table models: a US-letter page rendered at
2 pixels per point holding one generated table, and a JSON file with the page size, the
table box and the text cells in points, and the expected grid. `synthetic-table` is a
small table; `--tall` writes `tall-table`, a listing of 80 rows in small type whose rows
the 448-pixel crop squeezes to about 5 pixels each (the engine reads it in bands).

    /usr/bin/python3 tools/modelkit/tables/fixture.py --out tests/fixtures/tables
    /usr/bin/python3 tools/modelkit/tables/fixture.py --out tests/fixtures/tables --tall
"""
import argparse
import json
import os
import random
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import synth  # noqa: E402

PAGE_W, PAGE_H, SCALE = 612, 792, 2.0


def plain_table(seed, rows=None):
    """A generated table with a header row, no spans and no empty cells."""
    rng = random.Random(seed)
    g = synth.Grid(rows or rng.randint(4, 6), rng.randint(3, 4))
    for r in range(g.rows):
        for c in range(g.cols):
            kind = "ched" if r == 0 else "fcel"
            g.place(r, c, 1, 1, kind, synth.random_text(rng, "text" if r == 0 or c == 0 else "number"))
    return rng, g


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--seed", type=int, default=20_000_000)
    ap.add_argument("--tall", action="store_true")
    args = ap.parse_args()
    name = "tall-table" if args.tall else "synthetic-table"
    seed = args.seed
    while True:  # the first seed from --seed whose table fits the page
        rng, g = plain_table(seed, 80 if args.tall else None)
        drawn = synth.render(rng, g, 1, set())
        if drawn is not None:
            break
        seed += 1
    img, _, _, blocks = drawn
    # The table is drawn at the scale of a 1024-pixel page; the page render is 1584 pixels high.
    k = PAGE_H * SCALE / 1024
    big = img.resize((round(img.width * k), round(img.height * k)), Image.LANCZOS)
    page = Image.new("RGB", (int(PAGE_W * SCALE), int(PAGE_H * SCALE)), (255, 255, 255))
    ox, oy = 150, min(300, (page.height - big.height) // 2)
    page.paste(big, (ox, oy))
    to_pt = lambda v, o: (v * k + o) / SCALE  # noqa: E731
    cells = []
    for (r, c), (x0, y0, x1, y1) in sorted(blocks.items()):
        cells.append({"text": g.cells[(r, c)]["text"], "l": to_pt(x0, ox), "t": to_pt(y0, oy), "r": to_pt(x1, ox), "b": to_pt(y1, oy)})
    expected = [{"row": r, "col": c, "text": g.cells[(r, c)]["text"]} for (r, c) in sorted(g.cells)]
    os.makedirs(args.out, exist_ok=True)
    if args.tall and page.getcolors(256) is not None:
        page = page.convert("P", palette=Image.ADAPTIVE)  # the same pixels in half the file
    page.save(os.path.join(args.out, name + ".png"), optimize=True)
    with open(os.path.join(args.out, name + ".json"), "w") as f:
        json.dump({"pageWidth": PAGE_W, "pageHeight": PAGE_H, "renderScale": SCALE,
                   "table": {"l": ox / SCALE, "t": oy / SCALE, "r": (ox + big.width) / SCALE,
                             "b": (oy + big.height) / SCALE},
                   "rows": g.rows, "cols": g.cols, "textCells": cells, "expected": expected}, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
