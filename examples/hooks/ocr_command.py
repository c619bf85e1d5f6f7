#!/usr/bin/env python3
"""An OCR hook for zarn that hands each page image to an OCR program of yours.

    zarn --ocr "python3 examples/hooks/ocr_command.py my-ocr --lang eng {image}" scan.pdf

The words after this script's name are the OCR program's command line, with
{image} standing for the path of the page image (a PNG rendered by zarn; the
path is appended when no word is {image}). The program must print the page's
text on its standard output. Each non-blank line it prints becomes one span of
the answer; zarn turns the spans into paragraphs of a page that has no text of
its own, and keeps them as raw spans (`zarn -j --raw-spans`).

The program gives plain text, not word positions, so the spans carry no
"bbox"; a program that reports boxes would send them too (see docs/hooks.md).
Only the Python standard library is used.
"""
import json
import subprocess
import sys

HANDSHAKE = {
    "protocol": "zarn-hook-v1",
    "capabilities": ["ocr"],
    "needs": ["image"],
    "provides": ["spans"],
}

# Each page has zarn's page time-out (--hook-timeout, 60 s unless given);
# stopping the program a little earlier lets this hook still answer.
PROGRAM_SECONDS = 50


def answer(value):
    sys.stdout.write(json.dumps(value) + "\n")
    sys.stdout.flush()


def log(message):
    # zarn passes standard error on, each line prefixed with the hook's name.
    sys.stderr.write(message + "\n")
    sys.stderr.flush()


def command_for(template, image_path):
    if "{image}" not in template:
        return template + [image_path]
    return [image_path if word == "{image}" else word for word in template]


def recognise(template, image_path):
    """The lines the OCR program prints for the image, or None when it fails."""
    try:
        done = subprocess.run(command_for(template, image_path), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=PROGRAM_SECONDS)
    except (OSError, subprocess.TimeoutExpired) as error:
        log("cannot run %s: %s" % (template[0], error))
        return None
    if done.returncode != 0:
        log("%s exited with status %d on %s" % (template[0], done.returncode, image_path))
        return None
    text = done.stdout.decode("utf-8", errors="replace")
    return [line.strip() for line in text.splitlines() if line.strip()]


def main():
    template = sys.argv[1:]
    # The handshake comes first and at once: zarn waits 5 seconds for it.
    answer(HANDSHAKE)
    if not template:
        log("usage: ocr_command.py PROGRAM [ARGUMENT...] (with {image} for the page image)")
    for line in sys.stdin:
        request = json.loads(line)
        image_path = request.get("image_path")
        lines = recognise(template, image_path) if template and image_path else None
        # Every request gets exactly one answer line; {} leaves the page as it was.
        answer({"spans": [{"text": text} for text in lines]} if lines else {})


if __name__ == "__main__":
    main()
