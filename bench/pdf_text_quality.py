#!/usr/bin/env python3
"""Measures the quality of zarn's PDF text against pdftotext and mutool, file
by file: words kept and words added, lines printed twice, word order,
headings against the document outline, tables found and what finding them
costs.

usage: pdf_text_quality.py PATH... [--zarn BIN] [--jobs N] [--csv OUT.csv]
                           [--timeout SECONDS] [--show N] [--threshold 0.95]
                           [--outline-python PYTHON]

Each PATH is a PDF or a directory, searched recursively for *.pdf files
(folders whose names start with a dot are skipped). Every file is read by

  peer    pdftotext -enc UTF-8 FILE -
  zarn    zarn FILE                        plain text, default options
  nt      zarn --no-tables FILE            plain text, no table detection
  mutool  mutool draw -q -F txt -o - FILE  (skipped with a note when missing)
  md      zarn --out markdown FILE         for the headings
  json    zarn --out json FILE             for the tables

and the texts are cut into words as bench/pdf_word_recall.py cuts them
(NFKC, quotes and dashes unified, words broken at a line end joined,
punctuation and the "#", "*", "|" marks around words dropped).

Text, for zarn, nt and mutool against pdftotext:

  R    recall: the share of pdftotext's words the tool also has (multiset);
  P    precision: the share of the tool's words pdftotext also has
       (multiset), so text printed twice or made up lowers it;
  4g   word order: the share of pdftotext's runs of 4 consecutive words that
       also occur in the tool's text (multiset);
  dup  lines printed twice: zarn lines of at least 4 words that zarn prints
       more often than pdftotext's word stream holds that run of words;
       each surplus copy counts once. The "*" marks of emphasis are taken
       out of the words on both sides, and the halves of a word broken at a
       line end are left out. A repeated line that pdftotext reads with
       other characters (TeX's angle brackets as "h...i") counts too, so
       "nt dup", the same count for zarn --no-tables, is given beside it:
       the difference is what table detection prints twice. --show N
       prints N of zarn's per file.

Structure, from zarn's Markdown and JSON:

  outline  titles of the PDF's outline whose destination is a page of the
           file, read without zarn: by PYTHON (default /usr/bin/python3,
           where Debian's python3-pikepdf loads) with pikepdf, or else by
           `mutool show FILE outline`; "src" says which ("p" or "m"). The
           mutool fallback cannot tell a destination on a page cut out of
           the file from one on page 1, so it keeps those titles.
  heads    zarn's headings: the Markdown lines starting with "#" and a space
           (outside code fences), marks and escapes stripped, each on the
           page of the anchor before it.
  hR, hP   a heading and an outline title match when their words (case
           folded) are equal, or when, with a leading section number such as
           "2.3", "A.1" or "IV" removed from both, one list starts with the
           other. Titles and headings are paired one to one, equal ones
           first. Heading recall is paired titles over titles, heading
           precision paired headings over headings; both only for files with
           an outline of at least 3 titles.
  furn     headings that are page furniture: only a number or "Page N"
           ("Page N of M"), or a text that, digits masked, is a heading on 3
           or more pages.
  tables   tables in zarn's JSON, and of them those with one column (1c) and
           with one row (1r).
  ms, nt ms
           wall time of `zarn FILE` and of `zarn --no-tables FILE`, the best
           of 2 runs each.

A file pdftotext cannot read is listed as "peer failed" and left out of the
figures. A zarn run that fails or passes --timeout seconds (default 120) is
named in the status column; its text scores 0 and its time is left out.

The summary gives the files measured; for each tool the files with
precision and with recall at or above --threshold (default 0.95) and the
means; the lines printed twice and the files with any; the mean 4-word
agreement; heading recall and precision over the files with an outline,
both micro (pooled counts) and macro (mean of the files), and the furniture
headings; the table counts; and the total time with and without table
detection over the files where both finished, with their ratio. --csv writes
the per-file rows; --jobs N measures N files at a time (default 2).

A varied set of real PDFs comes from bench/make_peer_set.py:

  python3 bench/make_peer_set.py /tmp/peerset
  python3 bench/pdf_text_quality.py /tmp/peerset --show 3 --csv quality.csv
"""
import argparse
import collections
import concurrent.futures
import csv
import importlib.util
import json
import os
import re
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("pdf_word_recall", os.path.join(HERE, "pdf_word_recall.py"))
word_recall = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(word_recall)
words, normalise, pdf_files, run, recall = (word_recall.words, word_recall.normalise, word_recall.pdf_files,
                                            word_recall.run, word_recall.recall)

TOOLS = ("zarn", "nt", "mutool")
# A line shorter than this repeats by chance ("see also", "return 0;").
DUPLICATE_MIN_WORDS = 4
NGRAM = 4
MIN_OUTLINE_TITLES = 3
FURNITURE_PAGES = 3
TIMED_RUNS = 2

# Run by --outline-python with the PDF as its argument: prints the outline
# titles whose destination is a page of the file as a JSON list, or exits
# with 3 when pikepdf cannot be imported. A file cut down by qpdf keeps the
# whole outline, pointing at pages that are gone; those titles are dropped.
OUTLINE_SCRIPT = r'''
import json, sys
try:
    import pikepdf
except ImportError:
    sys.exit(3)
pdf = pikepdf.open(sys.argv[1])
pages = {page.objgen for page in pdf.pages}
named = {}
if "/Names" in pdf.Root and "/Dests" in pdf.Root.Names:
    named.update((str(k), v) for k, v in pikepdf.NameTree(pdf.Root.Names.Dests).items())
if "/Dests" in pdf.Root:
    named.update((str(k)[1:], v) for k, v in pdf.Root.Dests.items())

def on_a_page(item):
    dest = item.destination
    if dest is None and item.action is not None and item.action.get("/S") == "/GoTo":
        dest = item.action.get("/D")
    if isinstance(dest, pikepdf.Name):
        dest = named.get(str(dest)[1:])
    elif isinstance(dest, pikepdf.String):
        dest = named.get(str(dest))
    if isinstance(dest, pikepdf.Dictionary):
        dest = dest.get("/D")
    return (isinstance(dest, pikepdf.Array) and len(dest) > 0 and isinstance(dest[0], pikepdf.Dictionary)
            and dest[0].objgen in pages)

titles = []
def walk(items):
    for item in items:
        if on_a_page(item):
            titles.append(str(item.title))
        walk(item.children)
with pdf.open_outline() as outline:
    walk(outline.root)
json.dump(titles, sys.stdout, ensure_ascii=False)
'''

# An outline line of `mutool show FILE outline`: a mark, one tab per level,
# the quoted title, a tab and the destination.
MUTOOL_OUTLINE_LINE = re.compile(r'^[|+-]\t+"(.*)"\t(.*)$')
MUTOOL_ESCAPE = re.compile(r'\\(u[0-9a-fA-F]{4}|x[0-9a-fA-F]{2}|.)')
MUTOOL_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "b": "\b", "f": "\f"}

# The end of a line whose last word goes on on the next line.
BROKEN_WORD = re.compile(r"[^\W\d_]-[#*|]*\s*$")
PAGE_ANCHOR = re.compile(r"<!-- zarn:page=(\d+)")
MARKDOWN_ESCAPE = re.compile(r"\\([\\`*_{}\[\]()#+\-.!<>|~])")
MARKDOWN_LINK = re.compile(r"!?\[([^\]]*)\]\([^)]*\)")
SECTION_NUMBER = re.compile(r"(\d+|[A-Z])(\.\d+)*|[IVX]+", re.IGNORECASE)


def ngrams(items, n=NGRAM):
    return [tuple(items[i:i + n]) for i in range(len(items) - n + 1)]


def text_scores(peer_words, peer_ngrams, tool_text):
    """(recall, precision, 4-word agreement) of a tool's text."""
    tool_words = words(tool_text)
    return (recall(peer_words, tool_words), recall(tool_words, peer_words),
            recall(peer_ngrams, ngrams(tool_words)))


def occurrences(sequences, stream):
    """How often each word tuple of `sequences` occurs as consecutive words of `stream`."""
    starts = collections.defaultdict(list)
    firsts = {sequence[0] for sequence in sequences}
    for index, word in enumerate(stream):
        if word in firsts:
            starts[word].append(index)
    return {sequence: sum(1 for i in starts[sequence[0]] if tuple(stream[i:i + len(sequence)]) == sequence)
            for sequence in sequences}


def without_emphasis(line_words):
    """The words with every "*" taken out: zarn's text marks emphasis inside
    words too ("the** ac-**"), which would hide a copy from pdftotext's."""
    return tuple(word for word in (w.replace("*", "") for w in line_words) if word)


def lines_printed_twice(tool_text, peer_words):
    """(surplus copies, [(tool count, peer count, line)]) of the tool's lines
    of at least DUPLICATE_MIN_WORDS words that the tool prints more than once
    and more often than `peer_words` holds them, most copies first."""
    counts = collections.Counter()
    shown = {}
    broken_before = False
    for line in tool_text.splitlines():
        line_words = words(line)
        # The halves of a word broken at a line end are no words of
        # pdftotext's stream, which joins them; leave them out.
        if broken_before and line_words:
            line_words = line_words[1:]
        broken_before = bool(BROKEN_WORD.search(line))
        if broken_before and line_words:
            line_words = line_words[:-1]
        line_words = without_emphasis(line_words)
        if len(line_words) >= DUPLICATE_MIN_WORDS:
            counts[line_words] += 1
            shown.setdefault(line_words, " ".join(line.split()))
    repeated = [sequence for sequence, count in counts.items() if count > 1]
    in_peer = occurrences(repeated, without_emphasis(peer_words))
    surplus = [(counts[s], in_peer[s], shown[s]) for s in repeated if counts[s] > in_peer[s]]
    surplus.sort(key=lambda item: (item[1] - item[0], item[2]))
    return sum(ours - max(theirs, 1) for ours, theirs, _ in surplus), surplus


def unescape_mutool(text):
    def replace(match):
        code = match.group(1)
        if code[0] in "ux" and len(code) > 1:
            return chr(int(code[1:], 16))
        return MUTOOL_ESCAPES.get(code, code)
    return MUTOOL_ESCAPE.sub(replace, text)


def mutool_outline_titles(listing):
    """Titles of the entries of `mutool show FILE outline` that name a page."""
    titles = []
    for line in listing.splitlines():
        match = MUTOOL_OUTLINE_LINE.match(line)
        if match and re.search(r"#page=\d+", match.group(2)):
            titles.append(unescape_mutool(match.group(1)))
    return titles


def outline_titles(path, python, timeout):
    """(titles, "p" or "m"), or ([], "-") when neither reader can say."""
    if python and os.path.exists(python):
        status, text = run([python, "-c", OUTLINE_SCRIPT, path], timeout)
        if status == 0:
            try:
                return json.loads(text), "p"
            except ValueError:
                pass
    if shutil.which("mutool"):
        status, text = run(["mutool", "show", path, "outline"], timeout)
        if status == 0:
            return mutool_outline_titles(text), "m"
    return [], "-"


def markdown_headings(markdown):
    """(page, text) of each heading of zarn's Markdown; the page is that of
    the last anchor before it, None before the first."""
    headings = []
    page = None
    fenced = False
    for line in markdown.splitlines():
        if line.startswith(("```", "~~~")):
            fenced = not fenced
            continue
        if fenced:
            continue
        anchor = PAGE_ANCHOR.match(line)
        if anchor:
            page = int(anchor.group(1))
            continue
        marks = len(line) - len(line.lstrip("#"))
        if 1 <= marks <= 6 and line[marks:marks + 1] in (" ", ""):
            text = MARKDOWN_LINK.sub(r"\1", line[marks:].strip())
            headings.append((page, MARKDOWN_ESCAPE.sub(r"\1", text)))
    return headings


def heading_key(text):
    return [word.casefold() for word in words(text)]


def without_number(key):
    if len(key) > 1 and SECTION_NUMBER.fullmatch(key[0]):
        return key[1:]
    return key


def starts_alike(a, b):
    """True when one word list starts with the other, neither empty."""
    shorter = min(len(a), len(b))
    return shorter > 0 and a[:shorter] == b[:shorter]


def pair_headings(titles, headings):
    """Outline titles and heading texts paired one to one: equal word lists
    first, then loose matches, each title taking the first free heading.
    Returns the number of pairs."""
    title_keys = [heading_key(t) for t in titles]
    heading_keys = [heading_key(h) for h in headings]
    free = collections.defaultdict(list)
    for index, key in enumerate(heading_keys):
        free[tuple(key)].append(index)
    taken = set()
    unpaired = []
    for key in title_keys:
        candidates = [i for i in free.get(tuple(key), []) if i not in taken]
        if key and candidates:
            taken.add(candidates[0])
        else:
            unpaired.append(key)
    pairs = len(taken)
    numberless = [without_number(key) for key in heading_keys]
    for key in map(without_number, unpaired):
        for index, heading in enumerate(numberless):
            if index not in taken and starts_alike(key, heading):
                taken.add(index)
                pairs += 1
                break
    return pairs


def furniture(headings, titles=()):
    """Headings (page, text) that are page furniture: a number or "Page N"
    alone, or a text that, digits masked, is a heading on FURNITURE_PAGES or
    more pages, unless it is one of the outline's titles (numbered chapter
    and section titles mask alike). Returns their texts in order."""
    masked = [re.sub(r"\d+", "0", " ".join(heading_key(text))) for _, text in headings]
    outline = {tuple(heading_key(title)) for title in titles}
    pages = collections.defaultdict(set)
    for (page, _), key in zip(headings, masked):
        pages[key].add(page)
    return [text for (_, text), key in zip(headings, masked)
            if re.fullmatch(r"(page )?0( of 0)?", key) or
            (key and len(pages[key]) >= FURNITURE_PAGES and tuple(heading_key(text)) not in outline)]


def block_tables(blocks):
    """Every table of a JSON block list, nested ones included."""
    for block in blocks or []:
        if not isinstance(block, dict):
            continue
        if block.get("type") == "table":
            table = block.get("table") or {}
            yield table
            for row in table.get("rows", []):
                for cell in row.get("cells", []):
                    yield from block_tables(cell.get("content"))
        yield from block_tables(block.get("children"))
        for item in block.get("items") or []:
            yield from block_tables(item.get("content"))


def table_counts(document_json):
    """(tables, with one column, with one row) of zarn's JSON, or None when it does not parse."""
    try:
        document = json.loads(document_json)
    except ValueError:
        return None
    tables = list(block_tables(document.get("content")))
    one_column = sum(1 for t in tables if t.get("num_columns", 0) == 1)
    one_row = sum(1 for t in tables if len(t.get("rows", [])) == 1)
    return len(tables), one_column, one_row


def timed(command, timeout):
    """(status, text, seconds); seconds None unless the run exits with 0."""
    start = time.perf_counter()
    status, text = run(command, timeout)
    seconds = time.perf_counter() - start
    return status, text, seconds if status == 0 else None


def status_text(name, status):
    return "%s %s" % (name, "timeout" if status is None else "exit %d" % status)


def best(times):
    finished = [t for t in times if t is not None]
    return min(finished) if len(finished) == len(times) else None


class Row:
    """One file's figures. `scores` maps a tool to (recall, precision,
    agreement), or to None when the tool was not run."""

    def __init__(self, path):
        self.file = path
        self.status = "ok"
        self.problems = []
        self.peer_words = 0
        self.scores = dict.fromkeys(TOOLS)
        self.duplicates = 0
        self.duplicates_no_tables = 0
        self.duplicate_examples = []
        self.outline = 0
        self.outline_source = "-"
        self.headings = 0
        self.heading_pairs = 0
        self.furniture = 0
        self.tables = None
        self.seconds = None
        self.seconds_no_tables = None

    @property
    def measured(self):
        return self.status == "ok"

    @property
    def has_outline(self):
        return self.outline >= MIN_OUTLINE_TITLES

    def heading_recall(self):
        return self.heading_pairs / self.outline if self.has_outline else None

    def heading_precision(self):
        if not self.has_outline:
            return None
        return self.heading_pairs / self.headings if self.headings else 0.0


def measure(path, options):
    row = Row(path)
    peer_status, peer_text = run(["pdftotext", "-enc", "UTF-8", path, "-"], options.timeout)
    if peer_status != 0:
        row.status = "peer failed"
        return row
    peer_words = words(peer_text)
    peer_ngrams = ngrams(peer_words)
    row.peer_words = len(peer_words)
    zarn = options.zarn

    commands = {"zarn": [zarn, path], "nt": [zarn, "--no-tables", path]}
    if options.mutool:
        commands["mutool"] = ["mutool", "draw", "-q", "-F", "txt", "-o", "-", path]
    times = {"zarn": [], "nt": []}
    for tool, command in commands.items():
        status, text, seconds = timed(command, options.timeout)
        if tool in times:
            times[tool].append(seconds)
        if status != 0:
            row.problems.append(status_text(tool, status))
            row.scores[tool] = (0.0, 0.0, 0.0)
            continue
        row.scores[tool] = text_scores(peer_words, peer_ngrams, text)
        if tool == "zarn":
            row.duplicates, row.duplicate_examples = lines_printed_twice(text, peer_words)
        elif tool == "nt":
            row.duplicates_no_tables = lines_printed_twice(text, peer_words)[0]

    status, markdown = run([zarn, "--out", "markdown", path], options.timeout)
    if status != 0:
        row.problems.append(status_text("md", status))
    headings = markdown_headings(markdown) if status == 0 else []
    row.headings = len(headings)
    titles, row.outline_source = outline_titles(path, options.outline_python, options.timeout)
    row.furniture = len(furniture(headings, titles))
    row.outline = len(titles)
    if row.has_outline:
        row.heading_pairs = pair_headings(titles, [text for _, text in headings])

    status, document_json = run([zarn, "--out", "json", path], options.timeout)
    row.tables = table_counts(document_json) if status == 0 else None
    if status != 0:
        row.problems.append(status_text("json", status))

    for _ in range(TIMED_RUNS - 1):
        for tool in times:
            times[tool].append(timed(commands[tool], options.timeout)[2])
    row.seconds, row.seconds_no_tables = best(times["zarn"]), best(times["nt"])
    return row


def mean(values):
    values = list(values)
    return sum(values) / len(values) if values else 0.0


def figure(value, form="%.3f"):
    return "-" if value is None else form % value


def report(rows, options, out):
    width = max([len(row.file) for row in rows] + [4])
    measured = [row for row in rows if row.measured]
    tools = [tool for tool in TOOLS if tool != "mutool" or options.mutool]

    out.write("%-*s %7s" % (width, "file", "words"))
    for tool in tools:
        out.write(" %6s %6s %6s" % (tool + " R", "P", "4g"))
    out.write(" %5s %6s  %s\n" % ("dup", "nt dup", "status"))
    for row in rows:
        out.write("%-*s %7s" % (width, row.file, row.peer_words if row.measured else "-"))
        for tool in tools:
            score = row.scores[tool]
            out.write("".join(" %6s" % figure(v) for v in (score or (None,) * 3)))
        status = "; ".join([row.status] + row.problems)
        out.write(" %5s %6s  %s\n" % (row.duplicates if row.measured else "-",
                                     row.duplicates_no_tables if row.measured else "-", status))

    out.write("\n%-*s %7s %5s %5s %6s %6s %5s %6s %4s %4s %8s %8s\n" % (
        width, "file", "outline", "src", "heads", "hR", "hP", "furn", "tables", "1c", "1r", "ms", "nt ms"))
    for row in measured:
        tables = row.tables or (None, None, None)
        out.write("%-*s %7d %5s %5d %6s %6s %5d %6s %4s %4s %8s %8s\n" % (
            width, row.file, row.outline, row.outline_source, row.headings, figure(row.heading_recall()),
            figure(row.heading_precision()), row.furniture, figure(tables[0], "%d"), figure(tables[1], "%d"),
            figure(tables[2], "%d"), figure(row.seconds and row.seconds * 1000, "%.0f"),
            figure(row.seconds_no_tables and row.seconds_no_tables * 1000, "%.0f")))

    if options.show:
        shown = [row for row in measured if row.duplicate_examples]
        if shown:
            out.write("\nlines printed twice (zarn copies, pdftotext copies):\n")
        for row in shown:
            out.write("  %s\n" % row.file)
            for ours, theirs, line in row.duplicate_examples[:options.show]:
                out.write("    %d× %d×  %s\n" % (ours, theirs, line[:120]))

    out.write("\nsummary\n")
    out.write("  %d files, %d measured, %d peer failed\n" % (len(rows), len(measured), len(rows) - len(measured)))
    threshold = options.threshold
    for tool in tools:
        scored = [row.scores[tool] for row in measured if row.scores[tool] is not None]
        out.write("  %-6s precision >= %.2f: %d files, recall >= %.2f: %d files; mean recall %.3f, "
                  "mean precision %.3f, mean 4-word agreement %.3f\n" % (
                      tool, threshold, sum(1 for s in scored if s[1] >= threshold), threshold,
                      sum(1 for s in scored if s[0] >= threshold), mean(s[0] for s in scored),
                      mean(s[1] for s in scored), mean(s[2] for s in scored)))
    out.write("  lines printed twice: %d in %d files; with --no-tables %d in %d files\n" % (
        sum(row.duplicates for row in measured), sum(1 for row in measured if row.duplicates),
        sum(row.duplicates_no_tables for row in measured),
        sum(1 for row in measured if row.duplicates_no_tables)))

    outlined = [row for row in measured if row.has_outline]
    titles = sum(row.outline for row in outlined)
    headings = sum(row.headings for row in outlined)
    pairs = sum(row.heading_pairs for row in outlined)
    out.write("  headings over %d files with an outline of %d+ titles: %d titles, %d headings, %d paired; "
              "recall micro %s macro %s, precision micro %s macro %s\n" % (
                  len(outlined), MIN_OUTLINE_TITLES, titles, headings, pairs,
                  figure(pairs / titles if titles else None), figure(mean(r.heading_recall() for r in outlined)),
                  figure(pairs / headings if headings else None),
                  figure(mean(r.heading_precision() for r in outlined))))
    out.write("  furniture headings: %d in %d files (of %d headings in all)\n" % (
        sum(row.furniture for row in measured), sum(1 for row in measured if row.furniture),
        sum(row.headings for row in measured)))

    counted = [row.tables for row in measured if row.tables is not None]
    out.write("  tables: %d in %d files; %d with one column, %d with one row\n" % (
        sum(t[0] for t in counted), sum(1 for t in counted if t[0]), sum(t[1] for t in counted),
        sum(t[2] for t in counted)))
    timed_rows = [row for row in measured if row.seconds is not None and row.seconds_no_tables is not None]
    with_tables = sum(row.seconds for row in timed_rows)
    without = sum(row.seconds_no_tables for row in timed_rows)
    out.write("  time over %d files: %.2f s with tables, %.2f s without, ratio %s\n" % (
        len(timed_rows), with_tables, without, figure(with_tables / without if without else None, "%.2f")))


def write_csv(path, rows, options):
    tools = [tool for tool in TOOLS if tool != "mutool" or options.mutool]
    with open(path, "w", newline="", encoding="utf-8") as stream:
        writer = csv.writer(stream)
        header = ["file", "status", "peer_words"]
        for tool in tools:
            header += [tool + "_recall", tool + "_precision", tool + "_agreement4"]
        header += ["duplicate_lines", "duplicate_lines_no_tables", "outline_titles", "outline_source", "headings",
                   "heading_pairs", "heading_recall", "heading_precision", "furniture_headings", "tables",
                   "one_column_tables", "one_row_tables", "ms", "ms_no_tables"]
        writer.writerow(header)
        for row in rows:
            line = [row.file, "; ".join([row.status] + row.problems), row.peer_words]
            for tool in tools:
                line += ["" if v is None else "%.4f" % v for v in (row.scores[tool] or (None,) * 3)]
            tables = row.tables or ("", "", "")
            line += [row.duplicates, row.duplicates_no_tables, row.outline, row.outline_source, row.headings,
                     row.heading_pairs, figure(row.heading_recall(), "%.4f").replace("-", ""),
                     figure(row.heading_precision(), "%.4f").replace("-", ""), row.furniture, *tables,
                     "" if row.seconds is None else "%.1f" % (row.seconds * 1000),
                     "" if row.seconds_no_tables is None else "%.1f" % (row.seconds_no_tables * 1000)]
            writer.writerow(line)


def main(argv=None):
    parser = argparse.ArgumentParser(description="Text, heading and table quality of zarn against pdftotext.")
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--zarn", default="build/release/app/zarn")
    parser.add_argument("--threshold", type=float, default=0.95)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--csv")
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--show", type=int, default=0, metavar="N")
    parser.add_argument("--outline-python", default="/usr/bin/python3")
    options = parser.parse_args(argv)
    options.mutool = shutil.which("mutool") is not None
    if not options.mutool:
        print("note: mutool is not installed: its columns are left out")
    files = list(pdf_files(options.paths))
    with concurrent.futures.ThreadPoolExecutor(max(1, options.jobs)) as pool:
        rows = list(pool.map(lambda path: measure(path, options), files))
    report(rows, options, sys.stdout)
    if options.csv:
        write_csv(options.csv, rows, options)
    return 0


if __name__ == "__main__":
    sys.exit(main())
