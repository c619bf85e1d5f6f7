#!/usr/bin/env python3
"""Writes a large Markdown document for the memory and speed measurements of
the Markdown reader: sections written like project documentation (ATX and
setext headings, paragraphs with emphasis, strong text, inline code, inline
and reference links, bullet and ordered lists nested two deep, block quotes,
fenced code, pipe tables, thematic breaks), varied by a seeded generator so
that the same size always gives the same bytes. The reference definitions
come last, so every reference link is used before it is defined.

With --shape, the document is instead one block quote of --lines lines
(default 100,000) sized to MEGABYTES together, each line "> " and sentences
as above: `quote` has those lines only, `lazy` follows each with a lazy
continuation line of its own, `nested` writes each as "> > > " lines. With
--plain the sentences carry no inline syntax.

Usage: make_large_markdown.py OUTPUT [MEGABYTES] [--shape quote|lazy|nested]
                              [--lines N] [--plain]   (default 100 MB, mixed)
"""

import argparse
import random

WORDS = (
    "the reader parses each block of the input once and keeps only what the output needs "
    "a table row holds cells whose text may carry emphasis links and code spans "
    "pages are counted from one and every page question is answered on its own "
    "the converter gives each node an identifier in document order so that overlays can refer to it "
    "warnings name the line where the fault was met and the limit that stopped the reader "
    "options select pages formats and the parts of the presentation layer the writer reads "
    "configuration files are read at start-up and their values checked against the allowed ranges "
    "memory stays bounded because every loop over input has a limit and every buffer a budget"
).split()

IDENTIFIERS = ["open_document", "page_text", "max_depth", "--out json", "Result<void>", "next_id()",
               "std::string_view", "--pages 1-3", "ZARN_LOG", "config.toml", "render_page", "0x7F"]
LANGUAGES = ["c", "python", "toml", "sh", "json", ""]
REFERENCES = ["manual", "guide", "api", "faq", "changes", "style"]


def sentence(rng, words=None, plain=False):
    count = words or rng.randint(6, 18)
    out = []
    for i in range(count):
        word = rng.choice(WORDS)
        roll = 1.0 if plain else rng.random()
        if roll < 0.05:
            word = "*" + word + "*"
        elif roll < 0.08:
            word = "**" + word + "**"
        elif roll < 0.11:
            word = "`" + rng.choice(IDENTIFIERS) + "`"
        elif roll < 0.13:
            word = "[" + word + "](https://example.org/docs/" + word + "-" + str(rng.randint(1, 999)) + ")"
        elif roll < 0.14:
            word = "[" + word + "][" + rng.choice(REFERENCES) + "]"
        elif roll < 0.145:
            word = "~~" + word + "~~"
        out.append(word)
    text = " ".join(out)
    return text[0].upper() + text[1:] + "."


def paragraph(rng):
    # Lines wrapped near 90 columns, as hand-written documentation is.
    words = " ".join(sentence(rng) for _ in range(rng.randint(2, 6))).split(" ")
    lines, line = [], ""
    for word in words:
        if line and len(line) + 1 + len(word) > 90:
            lines.append(line)
            line = word
        else:
            line = word if not line else line + " " + word
    lines.append(line)
    return "\n".join(lines) + "\n\n"


def nested_list(rng):
    ordered = rng.random() < 0.4
    out = []
    for i in range(rng.randint(2, 5)):
        mark = str(i + 1) + "." if ordered else "-"
        out.append(mark + " " + sentence(rng, rng.randint(4, 12)) + "\n")
        if rng.random() < 0.4:
            for _ in range(rng.randint(1, 3)):
                out.append("  " + " " * (len(mark) - 1) + "* " + sentence(rng, rng.randint(3, 9)) + "\n")
    return "".join(out) + "\n"


def quote(rng):
    lines = [sentence(rng) for _ in range(rng.randint(1, 3))]
    return "".join("> " + line + "\n" for line in lines) + "\n"


def code(rng, n):
    language = rng.choice(LANGUAGES)
    body = []
    for i in range(rng.randint(3, 12)):
        indent = "    " * rng.randint(0, 2)
        body.append(indent + rng.choice(IDENTIFIERS) + " = " + str(rng.randint(0, 10 ** 6)) + ";  # step " +
                    str(n) + "." + str(i))
    return "```" + language + "\n" + "\n".join(body) + "\n```\n\n"


def table(rng):
    columns = rng.randint(2, 5)
    header = ["Option", "Default", "Meaning", "Since", "Notes"][:columns]
    out = ["| " + " | ".join(header) + " |", "|" + "|".join(rng.choice(["---", ":--", ":-:", "--:"])
                                                               for _ in range(columns)) + "|"]
    for _ in range(rng.randint(2, 8)):
        cells = ["`" + rng.choice(IDENTIFIERS) + "`", str(rng.randint(0, 4096))]
        cells += [sentence(rng, rng.randint(2, 7)) for _ in range(columns - 2)]
        out.append("| " + " | ".join(cells) + " |")
    return "\n".join(out) + "\n\n"


def section(rng, n):
    parts = []
    if rng.random() < 0.8:
        parts.append("#" * rng.randint(1, 3) + " Section " + str(n) + ": " + sentence(rng, 4)[:-1] + "\n\n")
    else:
        title = "Section " + str(n) + ": " + sentence(rng, 4)[:-1]
        parts.append(title + "\n" + rng.choice("=-") * len(title) + "\n\n")
    makers = [paragraph, paragraph, paragraph, nested_list, quote, table, lambda r: code(r, n)]
    for _ in range(rng.randint(3, 8)):
        parts.append(rng.choice(makers)(rng))
    if rng.random() < 0.1:
        parts.append("---\n\n")
    return "".join(parts)


def quote_line(rng, marks, size, plain):
    """One quoted line of about `size` bytes, its marks included."""
    want = size - len(marks) - 1
    text = sentence(rng, plain=plain)
    while True:
        longer = text + " " + sentence(rng, plain=plain)
        # Stop where the line comes nearest the size.
        if abs(len(longer) - want) >= abs(len(text) - want):
            return marks + text + "\n"
        text = longer


def write_quote(out_path, target, shape, lines, plain):
    rng = random.Random(20240601)
    marks = "> > > " if shape == "nested" else "> "
    per_line = target // (lines * (2 if shape == "lazy" else 1))
    with open(out_path, "w", encoding="utf-8", newline="\n") as out:
        for _ in range(lines):
            out.write(quote_line(rng, marks, per_line, plain))
            if shape == "lazy":
                out.write(quote_line(rng, "", per_line, plain))


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("output")
    parser.add_argument("megabytes", nargs="?", type=float, default=100)
    parser.add_argument("--shape", choices=["mixed", "quote", "lazy", "nested"], default="mixed")
    parser.add_argument("--lines", type=int, default=100_000)
    parser.add_argument("--plain", action="store_true")
    args = parser.parse_args()
    out_path = args.output
    target = int(args.megabytes * 1_000_000)
    if args.shape != "mixed":
        write_quote(out_path, target, args.shape, args.lines, args.plain)
        return
    rng = random.Random(20240601)
    definitions = "".join("[" + name + "]: https://example.org/" + name + " \"The " + name + "\"\n"
                          for name in REFERENCES)
    with open(out_path, "w", encoding="utf-8", newline="\n") as out:
        written = 0
        n = 0
        limit = target - len(definitions)
        while written < limit:
            text = section(rng, n)
            out.write(text)
            written += len(text.encode("utf-8"))
            n += 1
        out.write(definitions)


if __name__ == "__main__":
    main()
