"""Labelled real pages of the training split as samples for the layout detector.

A page is rendered as the engine renders a page for the model (layout-trace --render: one pixel
per point, the same call the converter makes) and the render is kept in
$MODELKIT_REAL_CACHE/renders, so that each page is rendered once. Its targets are the labelled
regions' boxes (real/labels/PAGE.json), scaled from points to the render's pixels.

Only pages whose document the manifest puts in the training split are read: a page of the test
or calibration split is refused (NotForTraining) even when asked for by name, and so is a page
whose own label file names another split, so that the figures on those splits never measure
pages the model has seen.

Training renders its pages first (prepare) and draws only rendered pages: pages labelled while it
runs join once prepared (python3 -m layout.realpages [--trace BUILD/tools/layout-trace]).
"""
import argparse
import glob
import os
import subprocess
import uuid
from concurrent.futures import ThreadPoolExecutor

from PIL import Image

from real.prelabel import TRACE
from real.store import CACHE, LABELS_DIR, load_manifest, load_page, manifest_pages, source_file

RENDERS = os.path.join(CACHE, "renders")


class NotForTraining(ValueError):
    """A page outside the training split was asked for as a training page."""


def splits_of(manifest):
    """page id -> (split, document entry, page number) for every page of the manifest."""
    return {pid: (doc["split"], doc, n) for pid, doc, n in manifest_pages(manifest)}


def training_pages(manifest=None, labels_dir=LABELS_DIR):
    """Label files of the labelled pages of the training split, sorted."""
    splits = splits_of(manifest or load_manifest())
    paths = sorted(glob.glob(os.path.join(labels_dir, "*.json")))
    return [p for p in paths if splits.get(os.path.basename(p)[:-len(".json")], ("",))[0] == "train"]


def rendered_training_pages(manifest=None, labels_dir=LABELS_DIR, renders=RENDERS):
    """The training pages that have their render in the cache (made by prepare)."""
    return [p for p in training_pages(manifest, labels_dir)
            if os.path.exists(render_path(os.path.basename(p)[:-len(".json")], renders))]


def training_label(path, splits):
    """The labels of a page, refused unless both the manifest and the label file put it in train."""
    page = load_page(path)
    split = splits.get(page["page"], ("unlisted",))[0]
    own = page.get("split", split)
    if split != "train" or own != "train":
        raise NotForTraining(f"{page['page']} is not a training page (manifest: {split}, label file: {own})")
    return page


def render_path(page_id, renders=RENDERS):
    return os.path.join(renders, page_id + ".png")


def render(page_id, splits, trace=TRACE, renders=RENDERS):
    """The engine's render of a training page, from the cache or made with layout-trace."""
    split, doc, number = splits.get(page_id, ("unlisted", None, 0))
    if split != "train":
        raise NotForTraining(f"{page_id} is a {split} page, not a training page")
    return engine_render(page_id, doc, number, trace, renders)


def engine_render(page_id, doc, number, trace=TRACE, renders=RENDERS):
    """The path of the engine's render of a manifest page (any split), from the cache or made with layout-trace."""
    path = render_path(page_id, renders)
    if os.path.exists(path):
        return path
    os.makedirs(renders, exist_ok=True)
    tmp = f"{path}.{uuid.uuid4().hex}.png"
    out = subprocess.run([trace, "--page", str(number), "--render", tmp, source_file(doc)], capture_output=True,
                         text=True, env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    if out.returncode != 0 or not os.path.exists(tmp):
        raise RuntimeError(f"layout-trace failed on {page_id}: {out.stderr.strip()[-300:]}")
    os.replace(tmp, path)
    return path


def prepare(paths, splits, trace=TRACE, renders=RENDERS, workers=3):
    """Renders the pages of these label files that have no render yet; returns how many it made."""
    ids = [os.path.basename(p)[:-len(".json")] for p in paths]
    missing = [i for i in ids if not os.path.exists(render_path(i, renders))]
    with ThreadPoolExecutor(workers) as pool:
        list(pool.map(lambda i: render(i, splits, trace, renders), missing))
    return len(missing)


def real_page(path, splits, trace=TRACE, renders=RENDERS):
    """(PIL image, truth) of a training page: truth holds the render's size in pixels and the regions
    with their boxes in those pixels, as pages.make_page gives them for a drawn page."""
    page = training_label(path, splits)
    image = Image.open(render(page["page"], splits, trace, renders)).convert("RGB")
    sx, sy = image.width / page["size"][0], image.height / page["size"][1]
    regions = [{"label": r["label"], "box": [r["box"][0] * sx, r["box"][1] * sy, r["box"][2] * sx, r["box"][3] * sy]}
               for r in page["regions"]]
    return image, {"width": image.width, "height": image.height, "regions": regions}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--trace", default=TRACE)
    p.add_argument("--workers", type=int, default=3)
    a = p.parse_args()
    manifest = load_manifest()
    pages = training_pages(manifest)
    made = prepare(pages, splits_of(manifest), a.trace, workers=a.workers)
    print(f"{len(pages)} real training pages, {made} rendered now")


if __name__ == "__main__":
    main()
