#!/usr/bin/python3
"""What hooks cost: the time zarn adds per hook request, and how fast page
images for hooks are made.

  per request   a PDF of PAGES text pages (written here, Helvetica, one
                line a page) extracted with `zarn -j`, then again with a
                layout hook that answers every request at once with {};
                (hooked − plain) / PAGES. The hook is a few lines of
                Python, so the figure holds its reading and writing too.
  page images   `zarn render --dpi 300` against `pdftoppm -r 300 -png` on
                the PDFs given (the images hooks get are made the same way
                before the first request), seconds a page.

Each time is the best of --runs runs.

usage: hook_overhead.py [--zarn PROGRAM] [--pages N] [--runs N] [PDF...]

  ninja -C build/bench zarn
  /usr/bin/python3 bench/hook_overhead.py /usr/share/doc/libtasn1-doc/libtasn1.pdf
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ECHO_HOOK = """#!/usr/bin/python3
import sys
print('{"protocol":"zarn-hook-v1","capabilities":["layout"],"needs":["text"],"provides":[]}', flush=True)
for line in sys.stdin:
    sys.stdout.write('{}\\n')
    sys.stdout.flush()
"""


def text_pdf(pages):
    """A PDF of `pages` letter pages, each with one line of Helvetica."""
    objects = ["<< /Type /Catalog /Pages 2 0 R >>",
               "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join("%d 0 R" % (4 + 2 * i) for i in range(pages)),
                                                            pages),
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    for i in range(pages):
        content = "BT /F1 12 Tf 72 720 Td (Page %d of the hook benchmark, a line of words.) Tj ET" % i
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       "/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % (5 + 2 * i))
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (number, body.encode())
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def best(command, runs, scratch=None):
    times = []
    for _ in range(runs):
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)
            os.makedirs(scratch)
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        times.append(time.perf_counter() - start)
    return min(times)


def page_count(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    for line in info.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zarn", default="build/bench/app/zarn")
    parser.add_argument("--pages", type=int, default=1000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("pdfs", nargs="*")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        pdf = os.path.join(work, "pages.pdf")
        with open(pdf, "wb") as f:
            f.write(text_pdf(args.pages))
        hook = os.path.join(work, "echo_hook.py")
        with open(hook, "w") as f:
            f.write(ECHO_HOOK)
        os.chmod(hook, 0o755)
        plain = best([args.zarn, "-j", pdf], args.runs)
        hooked = best([args.zarn, "-j", "--hook", hook, pdf], args.runs)
        print("per request: %d pages, plain %.3f s, with an echo hook %.3f s: %.3f ms a request"
              % (args.pages, plain, hooked, (hooked - plain) / args.pages * 1000))
        for path in args.pdfs:
            pages = page_count(path)
            scratch = os.path.join(work, "out")
            zarn = best([args.zarn, "render", "--dpi", "300", "-o", scratch, path], args.runs, scratch)
            peer = best(["pdftoppm", "-r", "300", "-png", path, os.path.join(scratch, "p")], args.runs, scratch)
            print("page images at 300 dpi: %s, %d pages: zarn %.3f s a page, pdftoppm %.3f s a page (%.2f)"
                  % (os.path.basename(path), pages, zarn / pages, peer / pages, zarn / peer))
    return 0


if __name__ == "__main__":
    sys.exit(main())
