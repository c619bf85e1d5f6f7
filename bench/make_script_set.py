#!/usr/bin/env python3
"""Builds a varied set of real PDFs in Korean, Japanese, Chinese, Arabic,
Hebrew, Greek and Cyrillic, plus rotated pages and TeX mathematics, for
bench/pdf_word_recall.py.

usage: make_script_set.py OUTDIR [--jobs N] [--force]

The same texts (bench/script_set_texts.py) are set by several producers,
each leaving its own kind of fonts and text encoding in the file:

  xe_*     XeLaTeX: fontspec, polyglossia/bidi, xeCJK, kotex (xetexko), ctex
  lua_*    LuaLaTeX: fontspec, polyglossia, luatexja, luatexko
  pdf_*    pdfLaTeX: CJKutf8 (Type 1 subfonts), babel greek (LGR) and
           russian (T2A), mathematics, footnotes and OT1 accents
  pl_*     pLaTeX and upLaTeX through dvipdfmx, horizontal and vertical
  rot_*    rotated pages (/Rotate, pdflscape, sidewaystable, \\rotatebox)
  lo_*     LibreOffice from HTML: heading, paragraphs and a table, in a
           serif and a sans-serif face
  gs_*     Ghostscript re-distilling the LibreOffice files (pdfwrite)
  ps_*     a round trip through PostScript (pdf2ps, ps2pdf)
  doc_*    copies of the language packages' own manuals and samples

A producer or package that is missing makes its files fail: each failure is
reported and the rest go on. Files already in OUTDIR are kept (--force makes
them again), so a second run only fills gaps. TeX runs in a scratch folder
under OUTDIR/.work.
"""
import argparse
import concurrent.futures
import html
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from script_set_texts import CJK, RTL, TEXTS  # noqa: E402

ENGLISH = ("Text extraction keeps the words of a page in reading order. The quick brown fox jumps over the lazy "
           "dog, and the café owner said déjà vu to the naïve señor from Zürich.")


def tex_body(lang, table=True):
    text = TEXTS[lang]
    parts = ["\\section*{%s}" % text["heading"]]
    parts.extend(p + "\n" for p in text["paragraphs"])
    if table:
        rows = " \\\\\n".join(" & ".join(row) for row in text["table"])
        parts.append("\\begin{tabular}{lll}\n%s \\\\\n\\end{tabular}\n" % rows)
    return "\n".join(parts)


def document(preamble, body, options="a4paper"):
    return "\\documentclass[%s]{article}\n%s\n\\begin{document}\n%s\n\\end{document}\n" % (options, preamble, body)


POLYGLOSSIA = {"ar": "arabic", "he": "hebrew", "el": "greek", "ru": "russian"}


def polyglossia(lang, font, engine_options=""):
    name = POLYGLOSSIA[lang]
    script = {"ar": "Arabic", "he": "Hebrew", "el": "Greek", "ru": "Cyrillic"}[lang]
    return ("\\usepackage{fontspec}\n\\usepackage{polyglossia}\n\\setmainlanguage{%s}\n"
            "\\setotherlanguage{english}\n"
            "\\newfontfamily\\%sfont[Script=%s%s]{%s}\n\\setmainfont{%s}" %
            (name, name, script, engine_options, font, font))


def tex_jobs():
    """(name, engine, source) for every TeX-made file."""
    jobs = []
    # XeLaTeX
    jobs += [
        ("xe_ko_kotex", "xelatex", document("\\usepackage{kotex}\n\\setmainhangulfont{Noto Serif CJK KR}",
                                            tex_body("ko"))),
        ("xe_ko_nanum", "xelatex", document("\\usepackage{fontspec}\n\\setmainfont{NanumMyeongjo}", tex_body("ko"))),
        ("xe_ko_twocol", "xelatex", document("\\usepackage{fontspec}\n\\setmainfont{Noto Sans CJK KR}",
                                             tex_body("ko") + "\n" + tex_body("ko", False), "a4paper,twocolumn")),
        ("xe_ja_xecjk", "xelatex", document("\\usepackage{xeCJK}\n\\setCJKmainfont{IPAMincho}", tex_body("ja"))),
        ("xe_ja_noto", "xelatex", document("\\usepackage{xeCJK}\n\\setCJKmainfont{Noto Sans CJK JP}",
                                           tex_body("ja") + "\n" + ENGLISH)),
        ("xe_zh_xecjk", "xelatex", document("\\usepackage{xeCJK}\n\\setCJKmainfont{Noto Serif CJK SC}",
                                            tex_body("zh"))),
        ("xe_zh_ctex", "xelatex", "\\documentclass{ctexart}\n\\begin{document}\n%s\n\\end{document}\n" %
         tex_body("zh")),
        ("xe_zh_tw", "xelatex", document("\\usepackage{xeCJK}\n\\setCJKmainfont{Noto Serif CJK TC}",
                                         tex_body("zh-tw"))),
        ("xe_ar_amiri", "xelatex", document(polyglossia("ar", "Amiri"), tex_body("ar"))),
        ("xe_ar_naskh", "xelatex", document(polyglossia("ar", "Noto Naskh Arabic"),
                                            tex_body("ar") + "\n\\begin{english}%s\\end{english}" % ENGLISH)),
        ("xe_he_david", "xelatex", document(polyglossia("he", "David CLM"), tex_body("he"))),
        ("xe_he_noto", "xelatex", document(polyglossia("he", "Noto Sans Hebrew"),
                                           tex_body("he") + "\n\\begin{english}%s\\end{english}" % ENGLISH)),
        ("xe_el_free", "xelatex", document(polyglossia("el", "FreeSerif"), tex_body("el"))),
        ("xe_el_noto", "xelatex", document(polyglossia("el", "Noto Serif"), tex_body("el"))),
        ("xe_ru_free", "xelatex", document(polyglossia("ru", "FreeSerif"), tex_body("ru"))),
        ("xe_ru_dejavu", "xelatex", document(polyglossia("ru", "DejaVu Sans"),
                                             tex_body("ru") + "\n\\footnote{Сноска внизу страницы.}")),
    ]
    # LuaLaTeX
    jobs += [
        ("lua_ja_ltjs", "lualatex", "\\documentclass{ltjsarticle}\n\\begin{document}\n%s\n\\end{document}\n" %
         tex_body("ja")),
        ("lua_ja_ipagothic", "lualatex", document("\\usepackage{luatexja-fontspec}\n\\setmainjfont{IPAGothic}",
                                                  tex_body("ja") + "\n" + ENGLISH)),
        ("lua_zh_luatexja", "lualatex", document("\\usepackage{luatexja-fontspec}\n\\setmainjfont{Noto Serif CJK SC}",
                                                 tex_body("zh"))),
        ("lua_ko_luatexko", "lualatex", document("\\usepackage{luatexko}\n\\setmainhangulfont{Noto Serif CJK KR}",
                                                 tex_body("ko"))),
        ("lua_ko_fontspec", "lualatex", document("\\usepackage{fontspec}\n\\setmainfont{NanumGothic}", tex_body("ko"))),
        ("lua_ar_amiri", "lualatex", document(polyglossia("ar", "Amiri", ",Renderer=HarfBuzz"), tex_body("ar"))),
        ("lua_he_frank", "lualatex", document(polyglossia("he", "Frank Ruehl CLM"), tex_body("he"))),
        ("lua_el_dejavu", "lualatex", document(polyglossia("el", "DejaVu Serif"), tex_body("el"))),
        ("lua_ru_noto", "lualatex", document(polyglossia("ru", "Noto Serif"), tex_body("ru"))),
    ]
    # pdfLaTeX
    cjk = "\\usepackage{CJKutf8}"
    jobs += [
        ("pdf_zh_cjk", "pdflatex", document(cjk, "\\begin{CJK}{UTF8}{gbsn}\n%s\\end{CJK}" % tex_body("zh"))),
        ("pdf_ja_cjk", "pdflatex", document(cjk, "\\begin{CJK}{UTF8}{min}\n%s\\end{CJK}" % tex_body("ja"))),
        ("pdf_ko_cjk", "pdflatex", document(cjk, "\\begin{CJK}{UTF8}{mj}\n%s\\end{CJK}" % tex_body("ko"))),
        ("pdf_el_babel", "pdflatex", document("\\usepackage[LGR,T1]{fontenc}\n\\usepackage[greek]{babel}",
                                              tex_body("el"))),
        ("pdf_ru_babel", "pdflatex", document("\\usepackage[T2A]{fontenc}\n\\usepackage[russian]{babel}",
                                              tex_body("ru"))),
        ("pdf_ru_el_mixed", "pdflatex",
         document("\\usepackage[LGR,T2A,T1]{fontenc}\n\\usepackage[greek,english,russian]{babel}",
                  tex_body("ru") + "\n\\begin{otherlanguage}{greek}%s\\end{otherlanguage}\n"
                  "\\begin{otherlanguage}{english}%s\\end{otherlanguage}" % (TEXTS["el"]["paragraphs"][0], ENGLISH))),
        ("pdf_math", "pdflatex", document("\\usepackage{amsmath}", MATH_BODY)),
        ("pdf_accents_ot1", "pdflatex", document("", ACCENTS_BODY)),
    ]
    # pLaTeX and upLaTeX
    jobs += [
        ("pl_ja_platex", "platex", "\\documentclass[dvipdfmx]{jsarticle}\n\\begin{document}\n%s\n\\end{document}\n" %
         tex_body("ja")),
        ("pl_ja_uplatex", "uplatex",
         "\\documentclass[uplatex,dvipdfmx]{jsarticle}\n\\begin{document}\n%s\n%s\n\\end{document}\n" %
         (tex_body("ja"), ENGLISH)),
        ("pl_ja_tate", "platex", "\\documentclass{tarticle}\n\\begin{document}\n%s\n\\end{document}\n" %
         tex_body("ja", False)),
        ("pl_zh_uplatex", "uplatex",
         "\\documentclass[uplatex]{ujarticle}\n\\begin{document}\n%s\n\\end{document}\n" % tex_body("zh", False)),
    ]
    # Rotated pages
    jobs += [
        ("rot_pdf_pageattr", "pdflatex", document("\\pdfpageattr{/Rotate 90}", ENGLISH + "\n\n" + ACCENTS_BODY)),
        ("rot_pdf_sideways", "pdflatex", document("\\usepackage{rotating}", ENGLISH + "\n" + SIDEWAYS_BODY)),
        ("rot_pdf_lscape", "pdflatex", document("\\usepackage{pdflscape}", ENGLISH + "\n\\begin{landscape}\n" +
                                                MATH_BODY + "\n\\end{landscape}\n")),
        ("rot_xe_el_lscape", "xelatex", document(polyglossia("el", "FreeSerif") + "\n\\usepackage{pdflscape}",
                                                 "\\begin{landscape}\n%s\\end{landscape}" % tex_body("el"))),
        ("rot_xe_ko_box", "xelatex",
         document("\\usepackage{fontspec}\n\\setmainfont{NanumMyeongjo}\n\\usepackage{graphicx}",
                  TEXTS["ko"]["paragraphs"][0] + "\n\n\\rotatebox{90}{\\parbox{15cm}{%s}}\n" %
                  TEXTS["ko"]["paragraphs"][1])),
        ("rot_lua_ru_270", "lualatex", document(polyglossia("ru", "FreeSerif") + "\n\\pdfvariable pageattr "
                                                "{/Rotate 270}", tex_body("ru"))),
        ("rot_xe_ja_180", "xelatex", document("\\usepackage{xeCJK}\n\\setCJKmainfont{IPAMincho}\n"
                                              "\\special{pdf:put @thispage << /Rotate 180 >>}",
                                              "\\special{pdf:put @thispage << /Rotate 180 >>}" + tex_body("ja"))),
    ]
    return jobs


MATH_BODY = r"""
\section{Squares and water}
The area grows as $x^2$ while the perimeter grows as $4x$; water is H$_2$O and
the energy is $E = mc^2$.\footnote{A footnote with its own mark, set in small type.}
Einstein's relation needs $c^{2}$, and the sum $\sum_{i=1}^{n} a_i^2$ bounds
the norm $\|a\|_2$ from above.
\begin{equation}
  f(x) = \int_0^\infty e^{-t^2} \, dt + \frac{\alpha}{\beta_1}
\end{equation}
The 1\textsuperscript{st} and 2\textsuperscript{nd} editions differ; see note
two.\footnote{Second note, about editions.}
"""

ACCENTS_BODY = r"""
Le caf\'e de la gare est ferm\'e le dimanche; na\"\i ve \`a la fran\c{c}aise,
\^etre ou ne pas \^etre. Die Stra\ss e in M\"unchen f\"uhrt \"uber die Br\"ucke.
El ni\~no espa\~nol come pi\~na. \AA ngstr\"om, \o re, \L\'od\'z, \v{C}esk\'y
Krumlov, Dvo\v{r}\'ak.
"""

SIDEWAYS_BODY = r"""
\begin{sidewaystable}
\centering
\begin{tabular}{lll}
Country & Capital & River \\
France & Paris & Seine \\
Hungary & Budapest & Danube \\
Egypt & Cairo & Nile \\
\end{tabular}
\caption{Capitals and their rivers, set sideways.}
\end{sidewaystable}
"""


def html_document(lang, face):
    text = TEXTS[lang]
    direction = ' dir="rtl"' if lang in RTL else ""
    rows = "\n".join("<tr>%s</tr>" % "".join("<td>%s</td>" % html.escape(cell) for cell in row)
                     for row in text["table"])
    paragraphs = "\n".join("<p>%s</p>" % html.escape(p) for p in text["paragraphs"])
    return ("<!DOCTYPE html>\n<html lang=\"%s\"%s><head><meta charset=\"utf-8\"><title>%s</title>\n"
            "<style>body { font-family: '%s'; font-size: 12pt }</style></head><body>\n"
            "<h1>%s</h1>\n%s\n<table border=\"1\">\n%s\n</table>\n<p>%s</p>\n</body></html>\n" %
            (lang, direction, html.escape(text["heading"]), face, html.escape(text["heading"]), paragraphs, rows,
             html.escape(TEXTS[lang]["paragraphs"][0])))


FACES = {
    "ko": ("Noto Serif CJK KR", "NanumGothic"),
    "ja": ("IPAMincho", "Noto Sans CJK JP"),
    "zh": ("Noto Serif CJK SC", "Noto Sans CJK SC"),
    "zh-tw": ("Noto Serif CJK TC", "Noto Sans CJK TC"),
    "ar": ("Amiri", "Noto Sans Arabic"),
    "he": ("David CLM", "Noto Sans Hebrew"),
    "el": ("FreeSerif", "DejaVu Sans"),
    "ru": ("Noto Serif", "FreeSans"),
}

DOCS = [
    "fonts/nanumtype1/nanum-sampler.pdf",
    "latex/kotex-oblivoir/obchaptertoc-doc.pdf",
    "latex/kotex-oblivoir/ob-mathleading-doc.pdf",
    "latex/kotex-utf/fig/yettext.pdf",
    "latex/cjk-ko/cjk-ko-doc.pdf",
    "latex/pmhanguljamo/pmhanguljamo-doc.pdf",
    "generic/babel-japanese/babel-japanese-sample.pdf",
    "latex/platexcheat/sample.pdf",
    "platex/jlreq-deluxe/jlreq-deluxe.pdf",
    "latex/bxjaholiday/bxjaholiday-ja.pdf",
    "latex/zxjatype/example/example.pdf",
    "latex/plautopatch/plautopatch-ja.pdf",
    "lualatex/japanese-mathformulas/japanese-mathformulas-sample.pdf",
    "platex/pxchfon/sample-pxchfon.pdf",
    "latex/zhlipsum/zhlipsum.pdf",
    "xelatex/nanicolle/ChinaMainland.pdf",
    "latex/pgfornament-han/xiaoshan-sample.pdf",
    "fonts/zhmetrics-uptex/upzhfandolfonts-test.pdf",
    "xelatex/exam-zh/examples/example-single.pdf",
    "latex/quran/quran-test.pdf",
    "latex/arabi/samplebook.pdf",
    "lualatex/arabluatex/samples/al-Jahiz.pdf",
    "xelatex/sexam/exam_with_sexam_ar-DZ.pdf",
    "fonts/alkalami/AlkalamiSample.pdf",
    "xelatex/xepersian-hm/doc-samples-xep.pdf",
    "generic/babel-greek/test-greek-tu.pdf",
    "generic/babel-greek/test-tu-lgr.pdf",
    "generic/babel-greek/grmath.pdf",
    "latex/greek-fontenc/textalpha-tu.pdf",
    "latex/greektonoi/greektonoi.pdf",
    "latex/xgreek/xgreek.pdf",
    "generic/babel-russian/russianb.pdf",
    "generic/babel-ukrainian/ukraineb.pdf",
    "latex/cyrillic/ot2.pdf",
    "latex/churchslavonic/churchslavonic-ru.pdf",
    "latex/serbian-def-cyr/proba.pdf",
    "latex/numnameru/numnameru.pdf",
    "bibtex/gost/examples/utf8/ugost2008.pdf",
]
DOC_ROOT = "/usr/share/doc/texlive-doc"


def run(command, cwd, timeout=300):
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                          timeout=timeout, check=False)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def make_tex(outdir, work, name, engine, source):
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".tex"), "w", encoding="utf-8") as stream:
        stream.write(source)
    status, log = run([engine, "-interaction=nonstopmode", "-halt-on-error", name + ".tex"], folder)
    if engine in ("platex", "uplatex") and status == 0:
        status, log = run(["dvipdfmx", "-q", name + ".dvi"], folder)
    made = os.path.join(folder, name + ".pdf")
    if status != 0 or not os.path.exists(made):
        return "%s: %s failed: %s" % (name, engine, log.strip().splitlines()[-1:] or "")
    shutil.copyfile(made, os.path.join(outdir, name + ".pdf"))
    return None


def make_libreoffice(outdir, work, names):
    folder = os.path.join(work, "lo")
    os.makedirs(folder, exist_ok=True)
    sources = []
    for name in names:
        _, lang, style = name.split("_")
        lang = "zh-tw" if lang == "tw" else lang
        path = os.path.join(folder, name + ".html")
        with open(path, "w", encoding="utf-8") as stream:
            stream.write(html_document(lang, FACES[lang][0 if style == "serif" else 1]))
        sources.append(path)
    profile = "file://" + os.path.join(work, "lo-profile")
    status, log = run(["libreoffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                       "pdf:writer_web_pdf_Export", "--outdir", folder] + sources, folder, timeout=600)
    failures = []
    for name in names:
        made = os.path.join(folder, name + ".pdf")
        if os.path.exists(made):
            shutil.copyfile(made, os.path.join(outdir, name + ".pdf"))
        else:
            failures.append("%s: libreoffice failed (%d): %s" % (name, status, log.strip()[-200:]))
    return failures


def make_ghostscript(outdir, work, name, source):
    target = os.path.join(outdir, name + ".pdf")
    if not os.path.exists(source):
        return "%s: no %s to re-distill" % (name, os.path.basename(source))
    if name.startswith("ps_"):
        ps = os.path.join(work, name + ".ps")
        status, log = run(["pdf2ps", source, ps], work)
        if status == 0:
            status, log = run(["ps2pdf", ps, target], work)
    else:
        status, log = run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-o", target, source],
                          work)
    return None if status == 0 else "%s: ghostscript failed: %s" % (name, log.strip()[-200:])


def main(argv=None):
    parser = argparse.ArgumentParser(description="Builds PDFs in several scripts.")
    parser.add_argument("outdir")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--force", action="store_true")
    args = parser.parse_args(argv)
    outdir = os.path.abspath(args.outdir)
    work = os.path.join(outdir, ".work")
    os.makedirs(work, exist_ok=True)

    def wanted(name):
        return args.force or not os.path.exists(os.path.join(outdir, name + ".pdf"))

    failures = []
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        tex = [pool.submit(make_tex, outdir, work, name, engine, source)
               for name, engine, source in tex_jobs() if wanted(name)]
        lo_names = ["lo_%s_%s" % (lang.replace("zh-tw", "tw"), style) for lang in FACES
                    for style in ("serif", "sans")]
        lo_names = [name for name in lo_names if wanted(name)]
        if lo_names:
            failures += make_libreoffice(outdir, work, lo_names)
        failures += [future.result() for future in tex]
    redistill = [("gs_%s" % lang.replace("zh-tw", "tw"), "lo_%s_serif" % lang.replace("zh-tw", "tw"))
                 for lang in FACES]
    redistill += [("ps_" + source, source) for source in ("xe_ko_kotex", "xe_ja_xecjk", "xe_ar_amiri",
                                                          "xe_he_david", "pdf_ru_babel", "pdf_math")]
    with concurrent.futures.ThreadPoolExecutor(max(1, args.jobs)) as pool:
        done = [pool.submit(make_ghostscript, outdir, work, name, os.path.join(outdir, source + ".pdf"))
                for name, source in redistill if wanted(name)]
        failures += [future.result() for future in done]
    for relative in DOCS:
        source = os.path.join(DOC_ROOT, relative)
        name = "doc_" + os.path.basename(os.path.dirname(relative)) + "_" + os.path.basename(relative)[:-4]
        if not wanted(name):
            continue
        if os.path.exists(source):
            shutil.copyfile(source, os.path.join(outdir, name + ".pdf"))
        else:
            failures.append("%s: %s is not installed" % (name, source))
    failures = [failure for failure in failures if failure]
    for failure in failures:
        print(failure, file=sys.stderr)
    made = [name for name in os.listdir(outdir) if name.endswith(".pdf")]
    print("%d PDFs in %s, %d failed" % (len(made), outdir, len(failures)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
