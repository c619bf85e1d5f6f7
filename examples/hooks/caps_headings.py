#!/usr/bin/env python3
"""A layout hook for zarn: short paragraphs written in capitals become headings.

    zarn --hook "python3 examples/hooks/caps_headings.py" report.docx
    zarn --hook "python3 examples/hooks/caps_headings.py 3" report.docx

Typed documents often mark their headings only by capitals ("INTRODUCTION",
"2. RESULTS"). For every page zarn sends the page's blocks; this hook answers
with a rewrite of each paragraph that has at most eight words, some letters,
no lower-case letter and no closing full stop, turning it into a heading of
the level given as its one argument (2 when absent). The rewrite names the
block by its "id", so the heading takes the paragraph's place. Only the
Python standard library is used.
"""
import json
import sys

HANDSHAKE = {
    "protocol": "zarn-hook-v1",
    "capabilities": ["layout"],
    "needs": ["blocks"],
    "provides": ["blocks"],
}

MAX_WORDS = 8


def looks_like_heading(text):
    text = text.strip()
    if not text or text.endswith(".") or len(text.split()) > MAX_WORDS:
        return False
    letters = [c for c in text if c.isalpha()]
    return bool(letters) and all(not c.islower() for c in letters)


def rewrites(blocks, level):
    return [{"id": block["id"], "type": "heading", "level": level, "text": block["text"].strip()}
            for block in blocks
            if block.get("type") == "paragraph" and looks_like_heading(block.get("text", ""))]


def main():
    level = int(sys.argv[1]) if len(sys.argv) > 1 else 2
    # The handshake comes first and at once: zarn waits 5 seconds for it.
    print(json.dumps(HANDSHAKE), flush=True)
    for line in sys.stdin:
        request = json.loads(line)
        found = rewrites(request.get("blocks", []), level)
        # One answer line per request, {} when there is nothing to change.
        print(json.dumps({"blocks": found} if found else {}), flush=True)


if __name__ == "__main__":
    main()
