#!/usr/bin/python3
"""Sets zarn's page rendering beside mutool draw and pdftoppm on the same
PDFs at 150 dpi, two ways:

  to PNG files      zarn render --dpi 150 -o DIR FILE
                    mutool draw -r 150 -o DIR/%d.png FILE
                    pdftoppm -r 150 -png FILE DIR/p
  rasterising only  render_bench's BM_RenderPages (the document extracted
                    once beforehand; every page drawn, nothing written)
                    mutool draw -r 150 FILE          (no output file)
                    pdftoppm -r 150 FILE DIR/p       (PPM, no compression)

The peers are whole processes, so their rasterising figures still hold
opening and parsing the file; zarn's does not. Each time is the best of
--runs runs (default 3), every run into a fresh scratch directory. The
ratios are zarn's time over the peer's: below 1 zarn is the faster.

usage: render_peers.py [--zarn PROGRAM] [--bench PROGRAM] [--runs N] PDF...

  ninja -C build/bench zarn render_bench
  /usr/bin/python3 bench/render_peers.py /usr/share/doc/libtasn1-doc/libtasn1.pdf
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

DPI = "150"
TO_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def best_time(command, runs, scratch):
    """The shortest wall time of `runs` runs of the command, built by
    `command(dir)` for a fresh empty directory; None when a run fails."""
    best = None
    for run in range(runs):
        out = os.path.join(scratch, f"run{run}")
        os.makedirs(out)
        start = time.perf_counter()
        done = subprocess.run(command(out), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        shutil.rmtree(out)
        if done.returncode != 0:
            sys.stderr.write(f"{' '.join(command(out))}: exit {done.returncode}\n{done.stderr.decode()[-500:]}")
            return None
        best = elapsed if best is None else min(best, elapsed)
    return best


def bench_time(bench, pdf, runs):
    """Seconds for BM_RenderPages on `pdf`, the best of `runs` repetitions;
    None when the benchmark skipped or is missing."""
    if not bench or not os.path.exists(bench):
        return None
    done = subprocess.run([bench, "--benchmark_filter=BM_RenderPages$", "--benchmark_format=json",
                           f"--benchmark_repetitions={runs}"], env=dict(os.environ, ZARN_BENCH_RENDER_PDF=pdf),
                          capture_output=True)
    if done.returncode != 0:
        return None
    return parse_bench_json(done.stdout.decode())


def parse_bench_json(text):
    """The shortest real time of the BM_RenderPages iterations, in seconds."""
    times = []
    for entry in json.loads(text).get("benchmarks", []):
        if entry.get("run_type", "iteration") != "iteration" or entry.get("error_occurred"):
            continue
        if entry["name"].split("/")[0] == "BM_RenderPages":
            times.append(entry["real_time"] * TO_SECONDS[entry.get("time_unit", "ns")])
    return min(times) if times else None


def page_count(pdf):
    done = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    for line in done.stdout.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def figure(seconds):
    return "-" if seconds is None else f"{seconds:.3f}"


def ratio(zarn, peer):
    return "-" if zarn is None or not peer else f"{zarn / peer:.2f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pdfs", nargs="+")
    parser.add_argument("--zarn", default="build/bench/app/zarn")
    parser.add_argument("--bench", default="build/bench/bench/render_bench")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    print(f"page rendering at {DPI} dpi, best of {args.runs} runs, seconds")
    print(f"{'file':<28} {'pages':>5} {'way':<12} {'zarn':>8} {'mutool':>8} {'pdftoppm':>8} "
          f"{'z/mutool':>8} {'z/pdftoppm':>10}")
    for pdf in args.pdfs:
        with tempfile.TemporaryDirectory() as scratch:
            def timed(name, command):
                where = os.path.join(scratch, name)
                os.makedirs(where)
                return best_time(command, args.runs, where)

            to_png = (
                timed("zarn", lambda d: [args.zarn, "render", "--dpi", DPI, "-o", d, pdf]),
                timed("mutool", lambda d: ["mutool", "draw", "-q", "-r", DPI, "-o", os.path.join(d, "%d.png"), pdf]),
                timed("pdftoppm", lambda d: ["pdftoppm", "-r", DPI, "-png", pdf, os.path.join(d, "p")]),
            )
            raster = (
                bench_time(args.bench, pdf, args.runs),
                timed("mutool-raster", lambda d: ["mutool", "draw", "-q", "-r", DPI, pdf]),
                timed("pdftoppm-raster", lambda d: ["pdftoppm", "-r", DPI, pdf, os.path.join(d, "p")]),
            )
        name = os.path.basename(pdf)[:28]
        for way, (zarn, mutool, poppler) in (("to PNG files", to_png), ("rasterising", raster)):
            print(f"{name:<28} {page_count(pdf):>5} {way:<12} {figure(zarn):>8} {figure(mutool):>8} "
                  f"{figure(poppler):>8} {ratio(zarn, mutool):>8} {ratio(zarn, poppler):>10}")


if __name__ == "__main__":
    main()
