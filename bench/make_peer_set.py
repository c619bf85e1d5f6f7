#!/usr/bin/env python3
"""Builds a varied set of real PDFs, from what a Debian machine ships, for
bench/pdf_text_peers.py and bench/pdf_text_quality.py.

usage: make_peer_set.py OUTDIR [--doc-root DIR] [--man-root DIR]

About 75 files (about 70 MB), each name starting with where it came from:

  paper-
      two-column papers and journal templates: the ACM sigconf and TOG
      samples, REVTeX's APS sample, an IEEEtran paper, a Springer LNCS
      paper (or an sn-jnl or svjour sample), Elsevier's five-page layout,
      the ASME conference and journal templates and the IEEE PES one
      (texlive-publishers-doc)
  r-
      the R manuals R-intro, R-data, R-admin, R-exts and the reference
      manual fullrefman (r-doc-pdf)
  reportlab-, why3-
      the ReportLab user guide (python-reportlab-doc) and the Why3 manual
      (why3-doc-pdf)
  texdoc-
      TeX package documentation full of option tables, code listings,
      lists and contents pages: booktabs, tabularx, longtable, enumitem,
      listings, geometry, hyperref, tcolorbox, the KOMA-Script guide and
      the memoir manual
  debian-
      Debian's manuals, when some are installed as PDF
  pdftex-, luatex-, xetex-, dvipdfmx-, ghostscript-, adobe-, other-
      other PDFs shipped under /usr/share/doc (TeX documentation for the
      most part), grouped by the Producer that pdfinfo reports and picked
      from the shortest to the longest of each group
  ps2pdf-
      Ghostscript's ps2pdf of some of the PostScript documents shipped
      under /usr/share/doc, of two of its EPS figures and of man pages
      typeset by groff -Tps
  objstm-, linear-
      qpdf rewrites of some of the TeX-made PDFs: --object-streams=generate
      and --linearize

The named groups (paper- to debian-) take the files that are installed and
skip the others with a note. A named file of more than 150 pages is cut to
its first 60 by qpdf, keeping the outline of the whole, and its name ends in
"-first60".

Needs pdfinfo (poppler-utils), qpdf, ps2pdf (ghostscript) and groff; a
kind whose tool is missing is skipped with a note. A file already in OUTDIR
is kept, and each new one is written under a temporary name and renamed,
so running it again only fills in what is missing. It prints a line per
file and takes a minute or two.
"""
import argparse
import concurrent.futures
import fnmatch
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Named files, by prefix. Each inner list is one file: the first of its
# patterns that matches a PDF not yet taken. A pattern is matched, case
# folded, against the path under --doc-root, where "*" also crosses "/"; an
# absolute pattern is looked up as it stands.
NAMED_GROUPS = {
    "paper": [
        ["texlive-doc/latex/acmart/samples/sample-sigconf.pdf"],
        ["texlive-doc/latex/revtex*/apssamp.pdf"],
        ["*/bare_conf*.pdf", "*/bare_jrnl*.pdf", "*-ieeetran.pdf"],
        ["*/sn-jnl*.pdf", "*/svjour*.pdf", "*/llncs*sample*.pdf", "*-llncs.pdf"],
        ["texlive-doc/latex/elsarticle/elstest-5p.pdf"],
        ["texlive-doc/latex/asmeconf/asmeconf-template.pdf"],
        ["texlive-doc/latex/asmejour/asmejour-template.pdf"],
        ["texlive-doc/latex/acmart/samples/sample-acmtog.pdf"],
        ["texlive-doc/latex/ieeepes/ieeepes_doc.pdf"],
    ],
    "r": [
        ["*/r-intro.pdf"],
        ["*/r-data.pdf"],
        ["*/r-admin.pdf"],
        ["*/r-exts.pdf"],
        ["/usr/share/R/doc/manual/fullrefman.pdf", "*/fullrefman.pdf", "r-doc-pdf/*/refman.pdf"],
    ],
    "reportlab": [["python-reportlab-doc/reportlab-userguide.pdf", "*reportlab*/*userguide*.pdf"]],
    "why3": [["why3-doc-pdf/manual.pdf", "why3*/*manual*.pdf"]],
    "texdoc": [
        ["texlive-doc/latex/booktabs/booktabs.pdf"],
        ["texlive-doc/latex/tools/tabularx.pdf"],
        ["texlive-doc/latex/tools/longtable.pdf"],
        ["texlive-doc/latex/enumitem/enumitem.pdf"],
        ["texlive-doc/latex/listings/listings.pdf"],
        ["texlive-doc/latex/geometry/geometry.pdf"],
        ["texlive-doc/latex/hyperref/hyperref-doc.pdf"],
        ["texlive-doc/latex/tcolorbox/tcolorbox.pdf"],
        ["texlive-doc/latex/koma-script/scrguide-en.pdf", "texlive-doc/latex/koma-script/scrguide*.pdf"],
        ["texlive-doc/latex/memoir/memman.pdf"],
    ],
    "debian": [["debian-reference*/*.pdf", "debian-handbook/*.pdf", "developers-reference/*.pdf",
                "debian-policy/*.pdf", "maint-guide/*.pdf", "debmake-doc/*.pdf"]] * 2,
}
# A named file longer than this is cut to its first CUT_PAGES pages.
LONG_PAGES = 150
CUT_PAGES = 60
# Files taken from each Producer group, shortest to longest.
GROUP_QUOTAS = {
    "pdftex": 8,
    "luatex": 5,
    "xetex": 4,
    "dvipdfmx": 2,
    "ghostscript": 3,
    "adobe": 3,
    "other": 2,
}
OBJECT_STREAM_REWRITES = 4
LINEARIZED_REWRITES = 3
# PostScript documents converted, spread over them by size.
PS_DOCUMENTS = 8
EPS_FIGURES = 2
# Man pages of different lengths and macro sets (man and mdoc), those that exist.
MAN_PAGES = ["bash.1", "git-config.1", "curl.1", "find.1", "ls.1"]
TOOL_TIMEOUT = 180
JOBS = 3


def group_of(producer):
    p = producer.lower()
    if "luatex" in p or "luahbtex" in p:
        return "luatex"
    if "xetex" in p or "xdvipdfmx" in p:
        return "xetex"
    if "pdftex" in p or "pdfetex" in p or "pdflatex" in p:
        return "pdftex"
    if "dvipdfm" in p:
        return "dvipdfmx"
    if "ghostscript" in p:
        return "ghostscript"
    if "distiller" in p or "acrobat" in p or "adobe" in p:
        return "adobe"
    return "other"


def slug(text, limit=40):
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")[:limit].strip("-")


def name_for(kind, path):
    """kind-parent-stem.pdf, the parent left out when the stem repeats it."""
    stem = os.path.basename(path)
    for suffix in (".gz", ".pdf", ".ps", ".eps"):
        if stem.lower().endswith(suffix):
            stem = stem[: -len(suffix)]
    parent = os.path.basename(os.path.dirname(path))
    label = stem if parent.lower() in stem.lower() else parent + "-" + stem
    return "%s-%s.pdf" % (kind, slug(label))


def pdf_info(path):
    """(pages, producer) from pdfinfo, or None when it cannot read the file."""
    try:
        out = subprocess.run(["pdfinfo", path], capture_output=True, timeout=60, check=False)
    except subprocess.TimeoutExpired:
        return None
    text = out.stdout.decode("utf-8", "replace")
    pages = re.search(r"^Pages:\s*(\d+)", text, re.M)
    producer = re.search(r"^Producer:\s*(.*)$", text, re.M)
    if out.returncode != 0 or not pages:
        return None
    return int(pages.group(1)), producer.group(1).strip() if producer else ""


def find_files(root, predicate):
    found = set()
    for directory, dirs, files in os.walk(root):
        dirs.sort()
        for name in files:
            path = os.path.join(directory, name)
            if predicate(name.lower()) and os.path.isfile(path):
                found.add(os.path.realpath(path))
    return sorted(found)


def spread(items, count):
    """`count` items evenly spaced over `items`, both ends included."""
    if len(items) <= count:
        return list(items)
    if count == 1:
        return [items[-1]]
    return [items[round(i * (len(items) - 1) / (count - 1))] for i in range(count)]


def scan_shipped_pdfs(doc_root, taken):
    """Shipped PDFs with their pages and Producer group, copies of one file
    (same size, pages and Producer) counted once, and no file of the same
    size as one of `taken` (a named file, perhaps under a second name)."""
    sizes = {os.path.getsize(path) for path in taken}
    paths = [path for path in find_files(doc_root, lambda n: n.endswith(".pdf"))
             if path not in taken and os.path.getsize(path) not in sizes]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        infos = list(pool.map(pdf_info, paths))
    seen = set()
    shipped = []
    for path, info in zip(paths, infos):
        if info is None:
            continue
        pages, producer = info
        key = (os.path.getsize(path), pages, producer)
        if key in seen:
            continue
        seen.add(key)
        shipped.append({"path": path, "pages": pages, "producer": producer, "group": group_of(producer)})
    return shipped


def pick_shipped(shipped):
    """Each group's quota, spread over the page counts its files have rather
    than over the files: most shipped PDFs are a page or two, and a spread
    over files would take mostly those."""
    picks = []
    for group, quota in GROUP_QUOTAS.items():
        by_pages = {}
        for s in sorted(shipped, key=lambda s: s["path"]):
            if s["group"] == group:
                by_pages.setdefault(s["pages"], s)
        picks += [by_pages[pages] for pages in spread(sorted(by_pages), quota)]
    return picks


def run(command, stdout=subprocess.DEVNULL, **kwargs):
    subprocess.run(command, check=True, timeout=TOOL_TIMEOUT, stdout=stdout, stderr=subprocess.DEVNULL, **kwargs)


def plain_copy(source, _work, output):
    shutil.copyfile(source, output)


def run_qpdf(arguments):
    # qpdf exits with 3 when it wrote the file but warned about the input.
    result = subprocess.run(["qpdf", *arguments], timeout=TOOL_TIMEOUT, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    if result.returncode not in (0, 3):
        raise subprocess.CalledProcessError(result.returncode, "qpdf")


def qpdf_rewrite(option):
    def make(source, _work, output):
        run_qpdf([option, source, output])
    return make


def first_pages(source, _work, output):
    # The source stays the main input, so the outline and the rest of its
    # catalog are kept; entries of pages cut away point nowhere.
    run_qpdf([source, "--pages", ".", "1-%d" % CUT_PAGES, "--", output])


def walk_pdfs(doc_root):
    """(path under doc_root, case folded; real path) of every PDF there."""
    found = []
    for directory, dirs, files in os.walk(doc_root):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(directory, name)
            if name.lower().endswith(".pdf") and os.path.isfile(path):
                found.append((os.path.relpath(path, doc_root).lower(), os.path.realpath(path)))
    return found


def find_named(doc_root, notes):
    """{prefix: [real path]} of the named files that are installed."""
    shipped = walk_pdfs(doc_root)
    taken = set()
    named = {}
    for prefix, slots in NAMED_GROUPS.items():
        for patterns in slots:
            for pattern in patterns:
                if os.path.isabs(pattern):
                    matches = [os.path.realpath(pattern)] if os.path.isfile(pattern) else []
                else:
                    matches = [real for relative, real in shipped if fnmatch.fnmatchcase(relative, pattern.lower())]
                matches = [path for path in matches if path not in taken]
                if matches:
                    taken.add(matches[0])
                    named.setdefault(prefix, []).append(matches[0])
                    break
            else:
                note = "no %s- file is installed for %s" % (prefix, " or ".join(patterns))
                if note not in notes:
                    notes.append(note)
    return named


def named_jobs(named, have):
    """(output name, source, maker) of the named files, long ones cut."""
    jobs = []
    for prefix, paths in named.items():
        for path in paths:
            stem = slug(os.path.splitext(os.path.basename(path))[0])
            if stem.startswith(prefix + "-"):
                stem = stem[len(prefix) + 1:]
            info = pdf_info(path) if have["pdfinfo"] else None
            if info and info[0] > LONG_PAGES and have["qpdf"]:
                jobs.append(("%s-%s-first%d.pdf" % (prefix, stem, CUT_PAGES), path, first_pages))
            else:
                jobs.append(("%s-%s.pdf" % (prefix, stem), path, plain_copy))
    return jobs


def unpacked(source, work):
    """`source` itself, or its content in `work` when it is gzipped."""
    if not source.endswith(".gz"):
        return source
    target = os.path.join(work, os.path.basename(source)[:-3])
    with gzip.open(source, "rb") as packed, open(target, "wb") as out:
        shutil.copyfileobj(packed, out)
    return target


def ps2pdf(extra):
    def make(source, work, output):
        run(["ps2pdf", *extra, unpacked(source, work), output], cwd=work)
    return make


def man_page(source, work, output):
    typeset = os.path.join(work, "page.ps")
    with open(unpacked(source, work), "rb") as page, open(typeset, "wb") as out:
        run(["groff", "-k", "-t", "-mandoc", "-Tps"], stdin=page, stdout=out)
    run(["ps2pdf", typeset, output], cwd=work)


def plan(doc_root, man_root, notes):
    """(output name, source, maker) of every file in the set."""
    have = {tool: shutil.which(tool) is not None for tool in ("pdfinfo", "qpdf", "ps2pdf", "groff")}
    named = find_named(doc_root, notes)
    jobs = named_jobs(named, have)
    if not have["qpdf"]:
        notes.append("qpdf is not installed: long named files are copied whole")

    if have["pdfinfo"]:
        taken = {path for paths in named.values() for path in paths}
        picks = pick_shipped(scan_shipped_pdfs(doc_root, taken))
        jobs += [(name_for(p["group"], p["path"]), p["path"], plain_copy) for p in picks]
        tex_made = sorted((p for p in picks if p["group"] in ("pdftex", "luatex", "xetex", "dvipdfmx")),
                          key=lambda p: (p["pages"], p["path"]))
        if have["qpdf"]:
            for p in spread(tex_made[0::2], OBJECT_STREAM_REWRITES):
                jobs.append((name_for("objstm", p["path"]), p["path"], qpdf_rewrite("--object-streams=generate")))
            for p in spread(tex_made[1::2], LINEARIZED_REWRITES):
                jobs.append((name_for("linear", p["path"]), p["path"], qpdf_rewrite("--linearize")))
        else:
            notes.append("qpdf is not installed: no rewrites")
    else:
        notes.append("pdfinfo is not installed: no shipped PDFs, and so no rewrites of them")

    if have["ps2pdf"]:
        documents = find_files(doc_root, lambda n: n.endswith((".ps", ".ps.gz")))
        documents = spread(sorted(documents, key=lambda p: (os.path.getsize(p), p)), PS_DOCUMENTS)
        jobs += [(name_for("ps2pdf", p), p, ps2pdf([])) for p in documents]
        figures = find_files(doc_root, lambda n: n.endswith((".eps", ".eps.gz")))
        figures = sorted(figures, key=lambda p: (-os.path.getsize(p), p))[:EPS_FIGURES]
        jobs += [(name_for("ps2pdf", p), p, ps2pdf(["-dEPSCrop"])) for p in figures]
        if have["groff"]:
            for page in MAN_PAGES:
                source = os.path.join(man_root, "man" + page.rsplit(".", 1)[1], page + ".gz")
                if os.path.isfile(source):
                    jobs.append(("ps2pdf-man-%s.pdf" % slug(page), source, man_page))
        else:
            notes.append("groff is not installed: no man pages")
    else:
        notes.append("ps2pdf is not installed (Debian package ghostscript): no PostScript conversions")

    # Two sources that would take one name: the later gets a number.
    named = {}
    for name, source, maker in jobs:
        unique, count = name, 1
        while unique in named:
            count += 1
            unique = name[:-4] + "-%d.pdf" % count
        named[unique] = (source, maker)
    return named


def make_one(outdir, name, source, maker):
    """Returns (status, name, detail)."""
    output = os.path.join(outdir, name)
    if os.path.exists(output):
        return "kept", name, ""
    with tempfile.TemporaryDirectory(prefix=".work-", dir=outdir) as work:
        partial = os.path.join(work, "out.pdf")
        try:
            maker(source, work, partial)
            info = pdf_info(partial) if shutil.which("pdfinfo") else (0, "")
        except (OSError, subprocess.SubprocessError) as error:
            return "failed", name, "%s: %s" % (source, error)
        if info is None or not os.path.getsize(partial):
            return "failed", name, "%s: no readable PDF came out" % source
        os.replace(partial, output)
    return "made", name, "%d pages, %s, from %s" % (info[0], info[1] or "no producer", source)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--doc-root", default="/usr/share/doc")
    parser.add_argument("--man-root", default="/usr/share/man")
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)

    notes = []
    named = plan(args.doc_root, args.man_root, notes)
    for note in notes:
        print("note: " + note)
    counts = {"made": 0, "kept": 0, "failed": 0}
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        futures = [pool.submit(make_one, args.outdir, name, source, maker)
                   for name, (source, maker) in sorted(named.items())]
        for future in concurrent.futures.as_completed(futures):
            status, name, detail = future.result()
            counts[status] += 1
            print("%-6s %s%s" % (status, name, "  (" + detail + ")" if detail else ""), flush=True)
    total = len([n for n in os.listdir(args.outdir) if n.endswith(".pdf")])
    print("%s: %d PDFs (made %d, kept %d, failed %d)" % (
        args.outdir, total, counts["made"], counts["kept"], counts["failed"]))
    return 1 if counts["failed"] and not counts["made"] + counts["kept"] else 0


if __name__ == "__main__":
    sys.exit(main())
