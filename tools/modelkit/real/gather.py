"""Gathers the real pages of the manifest on this machine, and made the manifest.

    /usr/bin/python3 -m real.gather fetch            # download and unpack the manifest's Debian packages,
                                                     # and typeset the manifest's typeset documents
    /usr/bin/python3 -m real.gather check            # every page's file is there and has that page
    /usr/bin/python3 -m real.gather where PAGE       # the file and page number of a page id
    /usr/bin/python3 -m real.gather select [--seed N]  # choose documents and pages anew (rewrites the manifest)
    /usr/bin/python3 -m real.gather add PACKAGE PATH --pages N... --kind KIND   # one more document, in train

Run from tools/modelkit. Documents are PDFs from Debian's documentation packages (fetched with
`apt-get download` at the manifest's versions and unpacked with `dpkg-deb -x` under
$MODELKIT_REAL_CACHE, default ~/.cache/modelkit-real; no root needed, nothing installed) and from the
shared corpus ($MODELKIT_CORPUS, default ../shared/corpus beside the repository). Nothing of them is
copied into the repository: the manifest names each document by package, path and page numbers.
Typeset documents (office layouts that Debian's documentation lacks) are made again by real.typeset
from their manifest entries.
"""
import argparse
import hashlib
import json
import os
import random
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

from .store import CACHE, CORPUS, MANIFEST, load_manifest, manifest_pages, source_file
from .typeset import make as typeset

# Debian's documentation packages the pages are chosen from.
PACKAGES = ["r-doc-pdf", "octave-doc", "gnuplot-doc", "texlive-publishers-doc", "texlive-science-doc",
            "texlive-humanities-doc", "texlive-latex-extra-doc", "texlive-latex-recommended-doc",
            "texlive-pictures-doc", "texlive-metapost-doc", "texlive-lang-spanish", "debian-reference-es"]

# Kinds of document, first match of the path wins; the quota is the number of documents drawn.
KINDS = [
    ("spanish", r"texlive-lang-spanish|debian-reference-es|spanish|/es/|-es\b|espanol|castellano", 16),
    ("slides", r"beamer|slide|present|poster|elpres|prosper|powerdot", 22),
    ("form", r"letter|invoice|form|exam|cv\b|_cv|resume|calend|kalender|logbook|brochure|flyer|news", 24),
    ("tables", r"tabl|booktabs|tabu|siunitx|csvsimple|datatool|spreadsheet|pgfplotstable|nicematrix", 20),
    ("manual", r"^/usr/share/(R/doc|doc/octave|doc/gnuplot)", 14),
    ("paper", r"publishers|article|journal|paper|proceed|conf|ieee|acm|elsarticle|llncs|revtex|sample", 50),
    ("book", r"thesis|book|memoir|report|dissert|novel", 20),
    ("science", r"texlive-science-doc", 20),
    ("humanities", r"texlive-humanities-doc", 15),
    ("pictures", r"texlive-pictures-doc|texlive-metapost-doc", 15),
    ("other", r".", 30),
]

# Corpus documents: every page up to three of each, all in the test split, so that the corpus's
# own figures never measure pages the model was trained on.
CORPUS_SKIP = {"tables/encrypted.pdf", "sample-files/005-libreoffice-writer-password/libreoffice-writer-password.pdf",
               "sample-files/001-trivial/minimal-document.pdf"}
CORPUS_PAGES = 3
# Large corpus documents get a few pages from across them instead.
CORPUS_SPREAD = {"sample-files/009-pdflatex-geotopo/GeoTopo-komprimiert.pdf": 6}


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, **kw)


def fetch(manifest):
    debs, root = os.path.join(CACHE, "debs"), os.path.join(CACHE, "root")
    os.makedirs(debs, exist_ok=True)
    for package, version in manifest["packages"].items():
        have = [f for f in os.listdir(debs) if f.startswith(package + "_")]
        if not have:
            try:
                run(["apt-get", "download", f"{package}={version}"], cwd=debs)
            except subprocess.CalledProcessError:
                print(f"{package} {version} is not in the archive; taking its current version", file=sys.stderr)
                run(["apt-get", "download", package], cwd=debs)
            have = [f for f in os.listdir(debs) if f.startswith(package + "_")]
        for deb in have:
            run(["dpkg-deb", "-x", os.path.join(debs, deb), root])
    print(f"unpacked {len(manifest['packages'])} packages under {root}")
    made = [typeset(doc) for doc in manifest["documents"] if doc["source"] == "typeset"]
    print(f"{len(made)} typeset documents under {os.path.join(CACHE, 'typeset')}")


def page_count(path):
    try:
        out = subprocess.run(["pdfinfo", path], capture_output=True, text=True, timeout=60).stdout
    except subprocess.TimeoutExpired:
        return 0
    m = re.search(r"^Pages:\s+(\d+)", out, re.M)
    return int(m.group(1)) if m else 0


def check(manifest):
    bad = 0
    for doc in manifest["documents"]:
        path = source_file(doc)
        n = page_count(path) if os.path.exists(path) else 0
        if n < max(doc["pages"]):
            bad += 1
            print(f"{doc['id']}: {path} has {n} pages, the manifest wants page {max(doc['pages'])}")
    pages = sum(1 for _ in manifest_pages(manifest))
    print(f"{len(manifest['documents'])} documents, {pages} pages, {bad} missing")
    return bad == 0


def text_length(path, page):
    out = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), path, "-"], capture_output=True,
                         text=True, errors="replace", timeout=60).stdout
    return len(out.strip())


def package_files(debs):
    """Path of every PDF in the packages, mapped to its package (from the .deb listings)."""
    files = {}
    for deb in sorted(os.listdir(debs)):
        package = deb.split("_")[0]
        listing = run(["dpkg-deb", "-c", os.path.join(debs, deb)], capture_output=True, text=True).stdout
        for row in listing.splitlines():
            path = row.split()[-1].lstrip(".")
            if path.endswith(".pdf") and row.startswith("-"):
                files[path] = package
    return files


def slug(text):
    return re.sub(r"[^A-Za-z0-9-]+", "_", text).strip("_")


def pick_pages(rng, path, n, want):
    """Up to `want` pages with text, not the first (unless the document has one page), spread over it."""
    if n == 1:
        return [1] if text_length(path, 1) > 40 else []
    pool = list(range(2, n + 1))
    rng.shuffle(pool)
    chosen = []
    for p in pool[:want * 3]:
        if len(chosen) == want:
            break
        if text_length(path, p) > 40:
            chosen.append(p)
    return sorted(chosen)


def select(seed, versions):
    rng = random.Random(seed)
    debs, root = os.path.join(CACHE, "debs"), os.path.join(CACHE, "root")
    files = package_files(debs)
    by_kind = {k: [] for k, _, _ in KINDS}
    for path, package in sorted(files.items()):
        if re.search(r"/(fig|figs|figures|figuras|images|img|pics)/", path):
            continue
        probe = f"{package}:{path}".lower()
        for kind, pattern, _ in KINDS:
            if re.search(pattern, probe if kind != "manual" else path):
                by_kind[kind].append((path, package))
                break
    documents, used_dirs = [], set()
    with ThreadPoolExecutor(6) as pool:
        for kind, _, quota in KINDS:
            cands = by_kind[kind]
            rng.shuffle(cands)
            counts = dict(zip((p for p, _ in cands), pool.map(lambda c: page_count(os.path.join(root, c[0][1:])), cands)))
            taken = 0
            for path, package in cands:
                folder = os.path.dirname(path)
                n = counts[path]
                if taken == quota or n == 0 or n > 2000:
                    continue
                if kind != "manual" and folder in used_dirs:
                    continue
                want = 6 if kind == "manual" else (2 if n <= 3 else 4)
                pages = pick_pages(rng, os.path.join(root, path[1:]), n, want)
                if not pages:
                    continue
                used_dirs.add(folder)
                taken += 1
                documents.append({"id": slug(package.replace("texlive-", "tl-")) + "." + slug(os.path.splitext(os.path.basename(path))[0]),
                                  "source": "debian", "package": package, "path": path, "kind": kind,
                                  "pages": pages})
            print(f"{kind}: {taken} documents", file=sys.stderr)
    seen = set()
    for doc in documents:
        while doc["id"] in seen:
            doc["id"] += "_"
        seen.add(doc["id"])
    # Splits by document: test (all corpus documents and a few Debian ones), calibration, train.
    rng.shuffle(documents)
    split_of = {}
    test_pages = cal_pages = 0
    for doc in documents:
        if test_pages < 75:
            split_of[doc["id"]], test_pages = "test", test_pages + len(doc["pages"])
        elif cal_pages < 100:
            split_of[doc["id"]], cal_pages = "calibration", cal_pages + len(doc["pages"])
        else:
            split_of[doc["id"]] = "train"
    for doc in documents:
        doc["split"] = split_of[doc["id"]]
    for rel in sorted(corpus_files()):
        if rel in CORPUS_SKIP:
            continue
        path = os.path.join(CORPUS, rel)
        n = page_count(path)
        if n == 0:
            continue
        if rel in CORPUS_SPREAD:
            pages = pick_pages(rng, path, n, CORPUS_SPREAD[rel])
        else:
            pages = [p for p in range(1, min(n, CORPUS_PAGES) + 1) if text_length(path, p) > 0]
        if pages:
            documents.append({"id": "corpus." + slug(os.path.splitext(os.path.basename(rel))[0]), "source": "corpus",
                              "path": rel, "kind": "corpus-" + rel.split("/")[0], "pages": pages, "split": "test"})
    order = {"test": 0, "calibration": 1, "train": 2}
    documents.sort(key=lambda d: (order[d["split"]], d["id"]))
    return {"packages": {p: versions[p] for p in sorted({d["package"] for d in documents if d["source"] == "debian"})},
            "documents": documents}


def file_digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def add(manifest, package, path, pages, kind, split="train"):
    """Appends one Debian document with hand-chosen pages to the manifest, leaving the others as they
    are (select would choose all pages anew). Refuses a document the manifest has already, under any
    id or as the same file elsewhere (a package shipping another's PDF)."""
    if kind not in {k for k, _, _ in KINDS}:
        sys.exit(f"unknown kind {kind!r}")
    versions = deb_versions()
    if package not in versions:
        sys.exit(f"{package} is not fetched under {os.path.join(CACHE, 'debs')}")
    deb = [f for f in os.listdir(os.path.join(CACHE, "debs")) if f.startswith(package + "_")]
    listing = run(["dpkg-deb", "-c", os.path.join(CACHE, "debs", deb[0])], capture_output=True, text=True).stdout
    if not any(row.split()[-1].lstrip(".") == path for row in listing.splitlines()):
        sys.exit(f"{package} has no file {path}")
    for doc in manifest["documents"]:
        if doc["source"] == "debian" and doc["path"] == path:
            sys.exit(f"{path} is in the manifest already as {doc['id']} ({doc['split']})")
    doc = {"id": slug(package.replace("texlive-", "tl-")) + "." + slug(os.path.splitext(os.path.basename(path))[0]),
           "source": "debian", "package": package, "path": path, "kind": kind, "pages": sorted(set(pages)),
           "split": split}
    if any(d["id"] == doc["id"] for d in manifest["documents"]):
        sys.exit(f"the id {doc['id']} is taken")
    digest = file_digest(source_file(doc))
    for other in manifest["documents"]:
        if os.path.exists(source_file(other)) and file_digest(source_file(other)) == digest:
            sys.exit(f"{path} is the same file as {other['id']} ({other['split']})")
    n = page_count(source_file(doc))
    if n < max(doc["pages"]) or min(doc["pages"]) < 1:
        sys.exit(f"{path} has {n} pages")
    manifest["packages"].setdefault(package, versions[package])
    manifest["packages"] = dict(sorted(manifest["packages"].items()))
    order = {"test": 0, "calibration": 1, "train": 2}
    manifest["documents"] = sorted(manifest["documents"] + [doc], key=lambda d: (order[d["split"]], d["id"]))
    return doc


def corpus_files():
    for folder in ("tables", "sample-files"):
        for dirpath, _, names in os.walk(os.path.join(CORPUS, folder)):
            for name in names:
                if name.endswith(".pdf"):
                    yield os.path.relpath(os.path.join(dirpath, name), CORPUS)


def deb_versions():
    debs = os.path.join(CACHE, "debs")
    return {f.split("_")[0]: f.split("_")[1].replace("%3a", ":") for f in os.listdir(debs) if f.endswith(".deb")}


def save_manifest(manifest, path=MANIFEST):
    """One document a line, so that the manifest reads well in a diff."""
    with open(path, "w") as f:
        f.write('{"packages": ' + json.dumps(manifest["packages"]) + ',\n "documents": [\n')
        f.write(",\n".join("  " + json.dumps(d, ensure_ascii=False) for d in manifest["documents"]))
        f.write("\n ]}\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("command", choices=["fetch", "check", "where", "select", "add"])
    p.add_argument("page", nargs="*", help="where: the page id; add: the package and the document's path")
    p.add_argument("--seed", type=int, default=48)
    p.add_argument("--pages", type=int, nargs="+", help="add: the pages chosen")
    p.add_argument("--kind", help="add: the document's kind")
    a = p.parse_args()
    if a.command == "select":
        manifest = select(a.seed, deb_versions())
        save_manifest(manifest)
        pages = {s: sum(1 for _ in manifest_pages(manifest, s)) for s in ("train", "calibration", "test")}
        docs = {s: sum(1 for d in manifest["documents"] if d["split"] == s) for s in pages}
        print(f"{len(manifest['documents'])} documents: " + ", ".join(f"{s} {pages[s]} pages of {docs[s]}" for s in pages))
        return
    manifest = load_manifest()
    if a.command == "add":
        if len(a.page) != 2 or not a.pages or not a.kind:
            sys.exit("usage: real.gather add PACKAGE PATH --pages N... --kind KIND")
        doc = add(manifest, a.page[0], a.page[1], a.pages, a.kind)
        save_manifest(manifest)
        print(f"added {doc['id']}: pages {doc['pages']}, {doc['split']}")
        return
    if a.command == "fetch":
        fetch(manifest)
        check(manifest)
    elif a.command == "check":
        sys.exit(0 if check(manifest) else 1)
    else:
        for pid, doc, n in manifest_pages(manifest):
            if a.page and pid == a.page[0]:
                print(source_file(doc), n)
                return
        sys.exit(f"no page {a.page} in the manifest")


if __name__ == "__main__":
    main()
