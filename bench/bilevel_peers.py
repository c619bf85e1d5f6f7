#!/usr/bin/python3
"""Sets zarn's bi-level decoders beside pdfimages on the same pages: one
300 dpi letter page (2550 x 3300) as Group 4, as one JBIG2 generic region,
and as a JBIG2 symbol dictionary with a text region.

usage: bilevel_peers.py [--bench PROGRAM | --json FILE] [--data DIR]
                        [--repeat N]

zarn's figures come from the decode benchmarks, run as
`PROGRAM --benchmark_format=json` (default build/bench/bench/bilevel_bench),
or from a FILE that run wrote. pdfimages is run, one process per run, as

  pdfimages FILE TMP/x        (the page written as PBM into a scratch dir)

on DIR/page_g4.pdf, page_generic.pdf and page_text.pdf (DIR defaults to
build/bench/data/bilevel, written by bench/make_bilevel_pages.py), and its
start-up twice: `pdfimages -v`, the process alone, and pdfimages on
DIR/blank.pdf, a page without images, which adds opening a PDF. Each time is
the best of --repeat runs (default 10). The table gives pdfimages raw and
less the blank-PDF start-up, which leaves its decoding plus writing the PBM,
and zarn's decode time over that: below 1 zarn is the faster.

  ninja -C build/bench bilevel_bench
  /usr/bin/python3 bench/make_bilevel_pages.py build/bench/data/bilevel
  /usr/bin/python3 bench/bilevel_peers.py
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import time

# (row, zarn benchmark, PDF pdfimages decodes or None)
PAGES = [
    ("Group 4", "BM_Group4Page", "page_g4.pdf"),
    ("Group 3, one-dimensional", "BM_Group3Page", None),
    ("JBIG2 generic region", "BM_Jbig2GenericPage", "page_generic.pdf"),
    ("JBIG2 symbols + text region", "BM_Jbig2TextPage", "page_text.pdf"),
]

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def parse_bench_json(text):
    """The benchmark run's results by name: (ms per page, Mpixel/s), or None
    for one that skipped; aggregate rows of repeated runs are left out."""
    results = {}
    for entry in json.loads(text).get("benchmarks", []):
        if entry.get("run_type", "iteration") != "iteration":
            continue
        name = entry["name"]
        if entry.get("error_occurred"):
            results[name] = None
            continue
        ms = entry["real_time"] * TO_MS[entry.get("time_unit", "ns")]
        results[name] = (ms, entry.get("Mpixel"))
    return results


def best_ms(command, repeat):
    """The fastest of `repeat` runs of the command in ms, or None when a run
    fails."""
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        elapsed = (time.perf_counter() - start) * 1e3
        if done.returncode != 0:
            return None
        best = elapsed if best is None else min(best, elapsed)
    return best


def pdfimages_ms(pdf, repeat):
    with tempfile.TemporaryDirectory() as tmp:
        return best_ms(["pdfimages", pdf, os.path.join(tmp, "x")], repeat)


def figure(value, form="%.1f"):
    return "-" if value is None else form % value


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bench", default="build/bench/bench/bilevel_bench")
    parser.add_argument("--json")
    parser.add_argument("--data", default="build/bench/data/bilevel")
    parser.add_argument("--repeat", type=int, default=10)
    args = parser.parse_args(argv[1:])

    if args.json:
        with open(args.json) as f:
            zarn = parse_bench_json(f.read())
    else:
        run = subprocess.run([args.bench, "--benchmark_format=json"],
                             check=True, capture_output=True, text=True)
        zarn = parse_bench_json(run.stdout)

    process_ms = best_ms(["pdfimages", "-v"], args.repeat)
    start_ms = pdfimages_ms(os.path.join(args.data, "blank.pdf"), args.repeat)
    print("pdfimages start-up: %s ms (pdfimages -v), %s ms (a PDF without "
          "images); best of %d" % (figure(process_ms, "%.2f"),
                                   figure(start_ms, "%.2f"), args.repeat))
    print()
    header = ("page", "zarn ms", "Mpixel/s", "pdfimages ms",
              "less start-up", "zarn/pdfimages")
    rows = []
    for label, benchmark, pdf in PAGES:
        ours = zarn.get(benchmark)
        ms, mpixels = ours if ours else (None, None)
        peer = net = ratio = None
        if pdf:
            peer = pdfimages_ms(os.path.join(args.data, pdf), args.repeat)
        if peer is not None and start_ms is not None:
            net = peer - start_ms
        if ms is not None and net:
            ratio = ms / net
        rows.append((label, figure(ms, "%.2f"), figure(mpixels),
                     figure(peer, "%.2f"), figure(net, "%.2f"),
                     figure(ratio, "%.2f")))
    widths = [max(len(r[i]) for r in rows + [header]) for i in range(6)]
    for row in [header] + rows:
        print("  ".join([row[0].ljust(widths[0])]
                        + [c.rjust(w) for c, w in zip(row[1:], widths[1:])]))


if __name__ == "__main__":
    main(sys.argv)
