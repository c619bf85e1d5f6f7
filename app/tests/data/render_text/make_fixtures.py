#!/usr/bin/python3
"""Makes the text render fixtures of this directory and their reference images.

Every page is 4 x 3 inches with a few lines of text, large enough that a
page drawn without its text fails its check (see references.tsv below);
only the two matplotlib pages are too sparse for that alone, and are
caught by the bound on the embedded pages' average.

  writer_scripts.pdf  LibreOffice Writer export of writer_scripts.fodt: Latin,
                      Greek and Cyrillic lines in Liberation Serif, Liberation
                      Sans, DejaVu Sans and Liberation Mono, and a line with
                      bold, italic and bold italic words (TrueType subsets,
                      embedded)
  writer_scripts_invisible.pdf
                      writer_scripts.pdf with a second text layer over its
                      lines, added with pikepdf in render mode 3 (`3 Tr`),
                      which draws nothing (its font, Helvetica, is not
                      embedded)
  tex_formula.pdf     pdflatex of tex_formula.tex: two paragraphs with inline
                      formulas (Computer Modern Type 1 subsets, embedded)
  tex_bitmap.pdf      plain TeX of tex_bitmap.tex through dvips with an
                      empty font map (PK bitmap fonts) and ps2pdf: Computer
                      Modern roman, bold, italic, math and a Cyrillic line,
                      each a Type 3 font without a /BaseFont whose glyphs
                      are CCITT-coded inline image masks
  ps_fonts.pdf        ps2pdf -dPDFSETTINGS=/prepress of ps_fonts.ps: Times
                      and Helvetica text (CFF subsets, embedded)
  ps_fonts_unembedded.pdf
                      the same with -dEmbedAllFonts=false: the base-14 fonts
                      are not embedded
  plot_type3.pdf      a matplotlib figure with a title, axis labels and tick
                      labels in DejaVu Sans, pdf.fonttype 3 (Type 3 fonts)
  plot_truetype.pdf   the same figure with pdf.fonttype 42 (TrueType subsets)
  unembedded_scripts.pdf
                      pikepdf, three pages of simple TrueType fonts that are
                      not embedded, each with glyph names in /Differences
                      and a /ToUnicode CMap: Greek in a font named Arial;
                      Arabic letters (U+0627 and others, apart, and two
                      words in visual order) in one named NotoSansArabic;
                      and math (U+222B, U+2211, U+221E, ...) in one named
                      CambriaMath. The widths are those of the face that
                      fc-match gives for each name. (The reference tool
                      draws only boxes for an Arabic Type0 Identity-H font
                      that is not embedded, so that page uses a simple font.)
  cjk_unembedded.pdf  pikepdf, Japanese ideographs in a Type0 Identity-H font
                      /MS-Mincho, not embedded, with a /ToUnicode CMap
  cjk_faces.pdf       pikepdf, the same text in a Type0 UniJIS-UCS2-H font
                      /GothicBBB-Medium (CIDFontType0), not embedded
  xetex_cjk.pdf       xelatex of xetex_cjk.tex: Japanese text in Noto Serif CJK
                      JP (CID-keyed CFF subset, embedded) and a Latin line
                      in Latin Modern
  xetex_truetype.pdf  xelatex of xetex_truetype.tex: Noto Serif (regular,
                      bold, italic) and Noto Sans, TrueType faces that are
                      not among the fallback faces, embedded without a cmap
                      table (glyphs reached by id alone)
  turned_text.pdf     ps2pdf -dPDFSETTINGS=/prepress of turned_text.ps: a
                      grey DRAFT watermark at 35 degrees over the page, and
                      lines at 60, 180 and -30 degrees beside an upright one
  highlighted_code.pdf
                      ps2pdf -dPDFSETTINGS=/prepress of highlighted_code.ps:
                      lines of code in Courier Bold whose keywords, strings,
                      numbers and comments change colour within the line

What pdffonts says of them (name, type, embedded):

  writer_scripts.pdf        LiberationSerif, LiberationSans, DejaVuSans,
                            LiberationSerif-Bold, LiberationSerif-Italic,
                            LiberationSerif-BoldItalic, LiberationMono:
                            TrueType, WinAnsi, all embedded subsets
  writer_scripts_invisible.pdf
                            the same seven, and Helvetica: Type 1, WinAnsi,
                            not embedded
  tex_formula.pdf           CMR10, CMMI10, CMSY10, CMEX10, CMR8, CMMI8,
                            CMSY8: Type 1, builtin encoding, all embedded
                            subsets
  ps_fonts.pdf              Times-Roman, Times-Bold, Helvetica,
                            Helvetica-Oblique: Type 1C, WinAnsi, all embedded
                            subsets
  ps_fonts_unembedded.pdf   Times-Roman, Times-Bold, Helvetica,
                            Helvetica-Oblique: Type 1, Standard, none
                            embedded
  plot_type3.pdf            DejaVuSans: Type 3, custom encoding (its glyph
                            procedures are in the file)
  plot_truetype.pdf         DejaVuSans: CID TrueType, Identity-H, embedded
                            subset
  unembedded_scripts.pdf    Arial, NotoSansArabic, CambriaMath: TrueType,
                            custom encoding, none embedded
  cjk_unembedded.pdf        MS-Mincho: CID TrueType, Identity-H, not embedded
  cjk_faces.pdf             GothicBBB-Medium: CID Type 0, UniJIS-UCS2-H, not
                            embedded
  xetex_cjk.pdf             NotoSerifCJKjp-Regular-Identity-H and
                            LMRoman12-Regular-Identity-H: CID Type 0C,
                            Identity-H, embedded subsets
  xetex_truetype.pdf        NotoSerif-Regular, NotoSerif-Bold,
                            NotoSerif-Italic, NotoSans-Regular: CID
                            TrueType, Identity-H, embedded subsets
  turned_text.pdf           Helvetica, Helvetica-Bold, Times-Roman: Type 1C,
                            WinAnsi, embedded subsets
  highlighted_code.pdf      Courier-Bold: Type 1C, WinAnsi, embedded subset

Every page has a reference NAME.pN.pgm (N from 0): `pdftoppm -r 100 -gray
-singlefile` of that page, binary PGM. references.tsv lists each page with
its pixel size at 100 dpi and its check:

  embedded     every font is embedded: the pixels are compared as they are
               (a mean difference of at most 6 a page, 3 over all of them)
  substituted  some font is not embedded and is drawn with other faces than
               the reference's: the pixels are compared after averaging
               4 x 4 blocks (a mean difference of at most 10)
  boxes        CJK text whose font is not embedded and that the reference
               tool draws as boxes: the page size, and ink
               inside the text's box, given in the extra column as
               left,top,right,bottom in pixels
  same-as      the page must give the same PNG, byte for byte, as the same
               page of the file named in the extra column
  within       every font is embedded and the page is sparse enough that
               its pixels, compared as they are, must be within the bound
               in the extra column whatever the environment says; a bound
               under what the page measures when a part of its text is
               drawn wrongly (flat instead of turned, in one colour,
               bitmap glyphs drawn with fallback faces)

The tests read only the PDFs, the PGMs and the list, so only this script
needs LibreOffice, pdflatex, xelatex (texlive-xetex) with fonts-noto-cjk and
fonts-noto-core, Ghostscript's ps2pdf, matplotlib, pikepdf, fontTools,
pdftoppm and pdffonts. The references of the pages whose fonts are not
embedded depend on the faces installed where they were made.

Usage: make_fixtures.py [OUTPUT_DIR]   (default: this script's directory)
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile
import unicodedata

import pikepdf

HERE = os.path.dirname(os.path.abspath(__file__))
ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1700000000", FORCE_SOURCE_DATE="1", TZ="UTC")
PROFILE = "file:///tmp/lo-profile-render-text"
REFERENCE_DPI = 100
PAGE = (0, 0, 288, 216)  # 4 x 3 inches


def run(command, cwd):
    subprocess.run(command, cwd=cwd, env=ENVIRONMENT, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def write(path, text):
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


# LibreOffice Writer: a flat document with one paragraph style a line.

WRITER = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls>
<style:font-face style:name="Liberation Serif" svg:font-family="'Liberation Serif'"/>
<style:font-face style:name="Liberation Sans" svg:font-family="'Liberation Sans'"/>
<style:font-face style:name="Liberation Mono" svg:font-family="'Liberation Mono'"/>
<style:font-face style:name="DejaVu Sans" svg:font-family="'DejaVu Sans'"/>
</office:font-face-decls>
<office:automatic-styles>
<style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="4in" fo:page-height="3in"
 fo:margin-top="0.3in" fo:margin-bottom="0.2in" fo:margin-left="0.3in" fo:margin-right="0.3in"/></style:page-layout>
{styles}
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="PM1"/></office:master-styles>
<office:body><office:text>
{paragraphs}
</office:text></office:body></office:document>
"""


def paragraph_style(name, font, size):
    return (f'<style:style style:name="{name}" style:family="paragraph"><style:paragraph-properties '
            f'fo:margin-bottom="0.06in"/><style:text-properties style:font-name="{font}" fo:font-size="{size}pt"/>'
            f'</style:style>')


def span_style(name, weight, posture):
    return (f'<style:style style:name="{name}" style:family="text"><style:text-properties fo:font-weight="{weight}" '
            f'fo:font-style="{posture}"/></style:style>')


def writer_document():
    styles = [paragraph_style("serif", "Liberation Serif", 13), paragraph_style("sans", "Liberation Sans", 12),
              paragraph_style("dejavu", "DejaVu Sans", 11), paragraph_style("mono", "Liberation Mono", 11),
              span_style("bold", "bold", "normal"), span_style("italic", "normal", "italic"),
              span_style("both", "bold", "italic")]
    paragraphs = [
        '<text:p text:style-name="serif">The quick brown fox jumps over the lazy dog.</text:p>',
        '<text:p text:style-name="sans">Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.</text:p>',
        '<text:p text:style-name="dejavu">Съешь же ещё этих мягких французских булок.</text:p>',
        '<text:p text:style-name="serif"><text:span text:style-name="bold">Bold words</text:span>, '
        '<text:span text:style-name="italic">italic words</text:span> and '
        '<text:span text:style-name="both">both at once</text:span>.</text:p>',
        '<text:p text:style-name="mono">mono 0123456789 {[()]}</text:p>',
    ]
    return WRITER.format(styles="\n".join(styles), paragraphs="\n".join(paragraphs))


def make_writer(output, work):
    source = os.path.join(output, "writer_scripts.fodt")
    write(source, writer_document())
    run(["soffice", "-env:UserInstallation=" + PROFILE, "--headless", "--convert-to", "pdf", "--outdir", work, source],
        work)
    shutil.copy(os.path.join(work, "writer_scripts.pdf"), os.path.join(output, "writer_scripts.pdf"))
    return ["writer_scripts"]


def add_invisible_layer(output):
    """A copy of writer_scripts.pdf with its lines written again over them in
    render mode 3, as a scanned page's recognised text is."""
    with pikepdf.open(os.path.join(output, "writer_scripts.pdf")) as pdf:
        page = pdf.pages[0]
        font = pdf.make_indirect(pikepdf.Dictionary(Type=pikepdf.Name.Font, Subtype=pikepdf.Name.Type1,
                                                    BaseFont=pikepdf.Name.Helvetica,
                                                    Encoding=pikepdf.Name.WinAnsiEncoding))
        page.obj.Resources.Font[pikepdf.Name("/Hidden")] = font
        lines = ["The quick brown fox jumps over the lazy dog.", "Greek line", "Cyrillic line",
                 "Bold words, italic words and both at once.", "mono 0123456789"]
        content = b"q BT 3 Tr /Hidden 12 Tf 14 TL 21.6 178 Td "
        for line in lines:
            content += b"(" + line.encode("latin-1") + b") Tj T* "
        content += b"ET Q"
        page.contents_coalesce()
        page.contents_add(pdf.make_stream(b"q\n"), prepend=True)
        page.contents_add(pdf.make_stream(b"\nQ\n" + content))
        pdf.save(os.path.join(output, "writer_scripts_invisible.pdf"), static_id=True)
    return ["writer_scripts_invisible"]


TEX = r"""\documentclass[11pt]{article}
\usepackage[paperwidth=4in,paperheight=3in,margin=0.3in]{geometry}
\pagestyle{empty}
\pdftrailerid{}
\sloppy
\begin{document}
Integrals of powers are found term by term: for every $n \ge 0$ we have
$\int_0^1 x^n\,dx = \frac{1}{n+1}$, and so
$\sum_{k=1}^{m} \int_0^1 x^{k-1}\,dx = \sum_{k=1}^{m} \frac{1}{k}$,
which grows like $\log m$ as $m \to \infty$. With $\alpha, \beta$ real
and $|\alpha| < 1$ the series $\sum_k \alpha^k$ converges to $(1-\alpha)^{-1}$.

The same holds for every bounded sequence: if $|a_k| \le C$ for all $k$, then
$\left|\sum_{k=0}^{\infty} a_k \alpha^k\right| \le \frac{C}{1-|\alpha|}$, and the
partial sums approach the limit at least as fast as $|\alpha|^m$ shrinks.
\end{document}
"""

XETEX = r"""\documentclass[12pt]{article}
\usepackage[paperwidth=4in,paperheight=3in,margin=0.3in]{geometry}
\usepackage{fontspec}
\newfontfamily\cjk{Noto Serif CJK JP}
\pagestyle{empty}
% Lines may break between any two ideographs.
\XeTeXlinebreaklocale "ja"
\XeTeXlinebreakskip=0pt plus 1pt
\begin{document}
{\cjk 吾輩は猫である。名前はまだ無い。\par
どこで生れたかとんと見当がつかぬ。\par
何でも薄暗いじめじめした所で泣いていた事だけは記憶している。\par
吾輩はここで始めて人間というものを見た。\par
しかもあとで聞くとそれは書生という人間中で一番獰悪な種族であったそうだ。\par}
\medskip
A Latin line below the Japanese text.
\end{document}
"""


XETEX_TRUETYPE = r"""\documentclass[12pt]{article}
\usepackage[paperwidth=4in,paperheight=3in,margin=0.3in]{geometry}
\usepackage{fontspec}
\setmainfont{Noto Serif}
\pagestyle{empty}
\begin{document}
TrueType glyphs reached by id alone: the program embedded for this
Identity-H font carries no cmap table, only outlines, metrics and hints.

\textbf{Bold words}, \textit{italic words} and {\fontspec{Noto Sans}a sans serif line, 0123456789.}

{\Large Large AVATAR Wave}
\end{document}
"""


def make_tex(output, work):
    made = []
    for name, text, program in (("tex_formula", TEX, "pdflatex"), ("xetex_cjk", XETEX, "xelatex"),
                                ("xetex_truetype", XETEX_TRUETYPE, "xelatex")):
        source = os.path.join(output, name + ".tex")
        write(source, text)
        shutil.copy(source, work)
        run([program, "-interaction=nonstopmode", "-halt-on-error", name + ".tex"], work)
        shutil.copy(os.path.join(work, name + ".pdf"), os.path.join(output, name + ".pdf"))
        made.append(name)
    return made


TEX_BITMAP = r"""\hsize=3.6in \vsize=2.6in \hoffset=-0.8in \voffset=-0.8in \parindent=0pt \nopagenumbers
\font\big=cmr10 at 16pt \font\bold=cmbx10 at 16pt \font\cyr=wncyr10 at 16pt
\big Bitmap glyphs: Hamburgefonts.

\bold Bold and $x^2+y^2$ with \it italic.

\cyr Russki{\u\i} tekst: Moskva.

\big Plain again, 0123456789.
\bye
"""


def make_tex_bitmap(output, work):
    """Plain TeX through dvips with an empty font map, so that every font is
    a bitmap (PK) font, and ps2pdf: Type 3 fonts without /BaseFont whose
    glyphs are CCITT-coded inline image masks."""
    source = os.path.join(output, "tex_bitmap.tex")
    write(source, TEX_BITMAP)
    shutil.copy(source, work)
    write(os.path.join(work, "empty.map"), "")
    run(["tex", "-interaction=nonstopmode", "-halt-on-error", "tex_bitmap.tex"], work)
    run(["dvips", "-q", "-u", "./empty.map", "-T", "4in,3in", "-o", "tex_bitmap.ps", "tex_bitmap.dvi"], work)
    run(["ps2pdf", "tex_bitmap.ps", os.path.join(output, "tex_bitmap.pdf")], work)
    return ["tex_bitmap"]


POSTSCRIPT = """%!PS-Adobe-3.0
%%BoundingBox: 0 0 288 216
<< /PageSize [288 216] >> setpagedevice
/Times-Roman findfont 16 scalefont setfont
20 180 moveto (Times Roman: a handful of words.) show
/Times-Bold findfont 16 scalefont setfont
20 150 moveto (Times Bold: WAVE, Tj, fi and fl.) show
/Helvetica findfont 14 scalefont setfont
20 115 moveto (Helvetica: 0123456789 AVATAR) show
/Helvetica-Oblique findfont 14 scalefont setfont
20 88 moveto (Helvetica Oblique, leaning right.) show
/Times-Roman findfont 9 scalefont setfont
20 60 moveto (Small Times text at nine points, read at a glance.) show
/Helvetica findfont 28 scalefont setfont
20 20 moveto (Large gy) show
showpage
"""


TURNED_TEXT = """%!PS-Adobe-3.0
%%BoundingBox: 0 0 288 216
<< /PageSize [288 216] >> setpagedevice
/Helvetica findfont 12 scalefont setfont
20 192 moveto (An upright line.) show
gsave 0.6 setgray /Helvetica-Bold findfont 60 scalefont setfont
150 100 translate 35 rotate
(DRAFT) stringwidth pop 2 div neg -21 moveto (DRAFT) show
grestore
gsave /Times-Roman findfont 15 scalefont setfont
24 28 translate 60 rotate 0 0 moveto (Sixty degrees) show grestore
gsave /Times-Roman findfont 15 scalefont setfont
272 26 translate 180 rotate 0 0 moveto (Upside down) show grestore
gsave /Helvetica findfont 12 scalefont setfont
176 204 translate -30 rotate 0 0 moveto (Minus thirty) show grestore
showpage
"""

# Each token is shown by itself, in its colour, from where the last one
# ended, as a highlighting editor prints a line.
HIGHLIGHTED_CODE = r"""%!PS-Adobe-3.0
%%BoundingBox: 0 0 288 216
<< /PageSize [288 216] >> setpagedevice
/Courier-Bold findfont 13 scalefont setfont
/keyword { 0.85 0.45 0 setrgbcolor show } def
/plain { 0 0 0 setrgbcolor show } def
/string { 0.8 0 0 setrgbcolor show } def
/comment { 0 0.55 0 setrgbcolor show } def
/number { 0 0.3 0.9 setrgbcolor show } def
16 190 moveto (def) keyword ( scale\(values, k\):) plain
16 172 moveto (    ) plain (# each value times k) comment
16 154 moveto (    ) plain (return) keyword ( [v * k ) plain (for) keyword ( v ) plain (in) keyword ( values]) plain
16 136 moveto (name) plain ( = ) plain ("quoted text") string
16 118 moveto (size) plain ( = ) plain (42) number ( + ) plain (len) keyword (\(name\)) plain
16 100 moveto (if) keyword ( size > ) plain (10) number (: ) plain (print) keyword (\(name\)) plain
16 82 moveto (    ) plain (# done) comment
16 64 moveto (while) keyword ( size: size -= ) plain (1) number
showpage
"""


def make_drawn_postscript(output, work):
    """Pages whose text is turned or changes colour within its lines."""
    made = []
    for name, text in (("turned_text", TURNED_TEXT), ("highlighted_code", HIGHLIGHTED_CODE)):
        source = os.path.join(output, name + ".ps")
        write(source, text)
        run(["ps2pdf", "-dPDFSETTINGS=/prepress", source, os.path.join(output, name + ".pdf")], work)
        made.append(name)
    return made


def make_postscript(output, work):
    source = os.path.join(output, "ps_fonts.ps")
    write(source, POSTSCRIPT)
    # Without /prepress settings this Ghostscript leaves the base-14 fonts
    # out whatever -dEmbedAllFonts says.
    run(["ps2pdf", "-dPDFSETTINGS=/prepress", source, os.path.join(output, "ps_fonts.pdf")], work)
    run(["ps2pdf", "-dEmbedAllFonts=false", source, os.path.join(output, "ps_fonts_unembedded.pdf")], work)
    return ["ps_fonts", "ps_fonts_unembedded"]


def make_plots(output):
    import matplotlib
    matplotlib.use("pdf")
    from matplotlib import pyplot

    made = []
    for name, font_type in (("plot_type3", 3), ("plot_truetype", 42)):
        matplotlib.rcParams["pdf.fonttype"] = font_type
        matplotlib.rcParams["pdf.compression"] = 9
        # Large labels, so that the text is a fair part of the page's ink.
        matplotlib.rcParams["font.size"] = 13
        figure, axes = pyplot.subplots(figsize=(4, 3))
        xs = [i / 10 for i in range(51)]
        axes.plot(xs, [x * x / 5 for x in xs], linewidth=2)
        axes.set_title("Growth of a sample")
        axes.set_xlabel("time (s)")
        axes.set_ylabel("size (mm)")
        figure.tight_layout()
        figure.savefig(os.path.join(output, name + ".pdf"), metadata={"CreationDate": None})
        pyplot.close(figure)
        made.append(name)
    return made


# pikepdf pages with fonts that are not embedded.

def to_unicode(pdf, mapping, two_bytes):
    """A /ToUnicode CMap stream from codes to text."""
    digits = 4 if two_bytes else 2
    space = "<0000> <FFFF>" if two_bytes else "<00> <FF>"
    entries = "".join(f"<{code:0{digits}X}> <{''.join(f'{ord(c):04X}' for c in text)}>\n"
                      for code, text in sorted(mapping.items()))
    text = ("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            f"1 begincodespacerange\n{space}\nendcodespacerange\n"
            f"{len(mapping)} beginbfchar\n{entries}endbfchar\n"
            "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n")
    return pdf.make_stream(text.encode())


def descriptor(pdf, name, flags):
    return pdf.make_indirect(pikepdf.Dictionary(
        Type=pikepdf.Name.FontDescriptor, FontName=pikepdf.Name("/" + name), Flags=flags,
        FontBBox=[-200, -300, 1200, 1000], ItalicAngle=0, Ascent=900, Descent=-250, CapHeight=700, StemV=80))


def face_widths(family, characters):
    """Advance widths in thousandths of an em of `characters` in an installed
    face, so that the text is spaced as that face would space it."""
    from fontTools.ttLib import TTFont
    path = subprocess.run(["fc-match", "-f", "%{file}", family], check=True, capture_output=True,
                          text=True).stdout
    font = TTFont(path, fontNumber=0)
    cmap = font.getBestCmap()
    scale = 1000 / font["head"].unitsPerEm
    metrics = font["hmtx"].metrics
    return [round(metrics[cmap[ord(c)]][0] * scale) if ord(c) in cmap else 600 for c in characters]


def simple_font(pdf, name, glyphs, family):
    """A TrueType simple font, not embedded, with codes 33 onwards naming
    `glyphs` (pairs of glyph name and character) and 32 for the space."""
    characters = " " + "".join(c for _, c in glyphs)
    differences = [32, pikepdf.Name.space] + [pikepdf.Name("/" + glyph) for glyph, _ in glyphs]
    mapping = {32 + index: c for index, c in enumerate(characters)}
    return pdf.make_indirect(pikepdf.Dictionary(
        Type=pikepdf.Name.Font, Subtype=pikepdf.Name.TrueType, BaseFont=pikepdf.Name("/" + name), FirstChar=32,
        LastChar=32 + len(glyphs), Widths=face_widths(family, characters),
        Encoding=pikepdf.Dictionary(Type=pikepdf.Name.Encoding, BaseEncoding=pikepdf.Name.WinAnsiEncoding,
                                    Differences=differences),
        FontDescriptor=descriptor(pdf, name, 32), ToUnicode=to_unicode(pdf, mapping, False)))


def simple_codes(glyphs, text):
    characters = " " + "".join(c for _, c in glyphs)
    return bytes(32 + characters.index(c) for c in text)


def type0_font(pdf, name, characters, width, flags):
    """A Type0 Identity-H font, not embedded, whose CIDs 1 onwards stand for
    `characters`, each `width` wide."""
    mapping = {index + 1: c for index, c in enumerate(characters)}
    descendant = pdf.make_indirect(pikepdf.Dictionary(
        Type=pikepdf.Name.Font, Subtype=pikepdf.Name.CIDFontType2, BaseFont=pikepdf.Name("/" + name),
        CIDSystemInfo=pikepdf.Dictionary(Registry="Adobe", Ordering="Identity", Supplement=0),
        FontDescriptor=descriptor(pdf, name, flags), DW=width, CIDToGIDMap=pikepdf.Name.Identity))
    return pdf.make_indirect(pikepdf.Dictionary(
        Type=pikepdf.Name.Font, Subtype=pikepdf.Name.Type0, BaseFont=pikepdf.Name("/" + name),
        Encoding=pikepdf.Name("/Identity-H"), DescendantFonts=[descendant],
        ToUnicode=to_unicode(pdf, mapping, True)))


def type0_codes(characters, text):
    return b"".join((characters.index(c) + 1).to_bytes(2, "big") for c in text)


def hex_string(data):
    return b"<" + data.hex().upper().encode() + b">"


def add_text_page(pdf, font, lines, size):
    """One page of `lines` (each a pair of its position and its encoded
    codes), in `font` at `size` points."""
    content = b"BT 0.1 g /F1 %d Tf " % size
    for (x, y), codes in lines:
        content += b"1 0 0 1 %g %g Tm %s Tj " % (x, y, hex_string(codes))
    content += b"ET"
    resources = pikepdf.Dictionary(Font=pikepdf.Dictionary(F1=font))
    pdf.pages.append(pikepdf.Page(pikepdf.Dictionary(Type=pikepdf.Name.Page, MediaBox=list(PAGE),
                                                     Resources=resources, Contents=pdf.make_stream(content))))


def greek_glyph(c):
    """The glyph name of a Greek letter: Alpha, lambda, omicrontonos. By
    their code points: the final sigma, which the reference tool does not
    know as sigma1, and the letters whose plain names also stand for another
    character (Delta for U+2206, Omega for U+2126, mu for U+00B5)."""
    if c in "ςΔΩμ":
        return f"uni{ord(c):04X}"
    words = unicodedata.name(c).split()
    letter = words[3].lower().replace("lamda", "lambda") + ("tonos" if words[-2:] == ["WITH", "TONOS"] else "")
    return letter.capitalize() if words[1] == "CAPITAL" else letter


GREEK_LINES = ["ΑΛΦΑ ΒΗΤΑ", "ΓΑΜΜΑ ΔΕΛΤΑ", "αλφα βητα γαμμα", "λόγος μέθοδος", "ψυχή ξένος ζωή"]
GREEK = [(greek_glyph(c), c) for c in sorted(set("".join(GREEK_LINES)) - {" "})]

MATH = [(name, c) for name, c in zip(
    ["integral", "summation", "infinity", "partialdiff", "plusminus", "equal", "plus", "x", "d", "n", "zero", "one",
     "two", "k", "lessequal", "element", "product"],
    "∫∑∞∂±=+xdn012k≤∈∏")]

# The last line is two words in visual order, right to left.
ARABIC_LINES = [" ".join("ابتثجحخدرس"), " ".join("شعفقلمنهوي"), "سلام كتاب"[::-1], "مرحبا بكم"[::-1],
                "شكرا جزيلا"[::-1]]
ARABIC = [(f"uni{ord(c):04X}", c) for c in sorted(set("".join(ARABIC_LINES)) - {" "})]


def make_unembedded(output):
    pdf = pikepdf.new()
    font = simple_font(pdf, "Arial", GREEK, "Arial")
    add_text_page(pdf, font, [((20, 180 - 40 * i), simple_codes(GREEK, line)) for i, line in enumerate(GREEK_LINES)],
                  28)

    # A simple font: the reference tool draws nothing but boxes for a
    # Type0 Identity-H font that is not embedded, whatever its /ToUnicode.
    # The letters stand apart, as a producer that does not join them lays
    # them out.
    font = simple_font(pdf, "NotoSansArabic", ARABIC, "Noto Sans Arabic")
    add_text_page(pdf, font, [((20, 180 - 40 * i), simple_codes(ARABIC, line))
                              for i, line in enumerate(ARABIC_LINES)], 28)

    font = simple_font(pdf, "CambriaMath", MATH, "Cambria Math")
    lines = ["∫ x dx + ∑ k", "∂ 2 ± ∞", "≤ ∏ n ∈ 012", "∑ k = n"]
    add_text_page(pdf, font, [((20, 175 - 50 * i), simple_codes(MATH, line)) for i, line in enumerate(lines)], 38)
    pdf.save(os.path.join(output, "unembedded_scripts.pdf"), static_id=True)
    return ["unembedded_scripts"]


CJK = "日本語の文字を表示する試験です"
CJK_LINES = [((20, 160), CJK[:7]), ((20, 120), CJK[7:])]
CJK_SIZE = 20


def make_cjk(output):
    pdf = pikepdf.new()
    font = type0_font(pdf, "MS-Mincho", CJK, 1000, 4)
    add_text_page(pdf, font, [(at, type0_codes(CJK, line)) for at, line in CJK_LINES], CJK_SIZE)
    pdf.save(os.path.join(output, "cjk_unembedded.pdf"), static_id=True)
    return ["cjk_unembedded"]


def make_cjk_faces(output):
    """The same lines in GothicBBB-Medium as the collection's Type 0 (CFF) fonts
    name it, not embedded: UniJIS-UCS2-H codes (UTF-16) and no ToUnicode,
    so that the characters come from the codes. Drawn with the installed
    CJK faces, here and by the reference tool; the tests draw it with the
    subset of render/tests/data/fonts, made from the same face."""
    pdf = pikepdf.new()
    name = "GothicBBB-Medium"
    descendant = pdf.make_indirect(pikepdf.Dictionary(
        Type=pikepdf.Name.Font, Subtype=pikepdf.Name.CIDFontType0, BaseFont=pikepdf.Name("/" + name),
        CIDSystemInfo=pikepdf.Dictionary(Registry="Adobe", Ordering="Japan1", Supplement=2),
        FontDescriptor=descriptor(pdf, name, 6), DW=1000))
    font = pdf.make_indirect(pikepdf.Dictionary(
        Type=pikepdf.Name.Font, Subtype=pikepdf.Name.Type0, BaseFont=pikepdf.Name("/" + name),
        Encoding=pikepdf.Name("/UniJIS-UCS2-H"), DescendantFonts=[descendant]))
    add_text_page(pdf, font, [(at, line.encode("utf-16-be")) for at, line in CJK_LINES], CJK_SIZE)
    pdf.save(os.path.join(output, "cjk_faces.pdf"), static_id=True)
    return ["cjk_faces"]


def text_box():
    """The pixels that the CJK lines' em boxes cover, as
    left,top,right,bottom (right and bottom excluded)."""
    height = PAGE[3] - PAGE[1]
    left = min(x for (x, _), _ in CJK_LINES)
    right = max(x + len(line) * CJK_SIZE for (x, _), line in CJK_LINES)
    top = max(y for (_, y), _ in CJK_LINES) + CJK_SIZE * 0.88
    bottom = min(y for (_, y), _ in CJK_LINES) - CJK_SIZE * 0.12
    scale = REFERENCE_DPI / 72
    return (f"{math.floor(left * scale)},{math.floor((height - top) * scale)},"
            f"{math.ceil(right * scale)},{math.ceil((height - bottom) * scale)}")


# The check of each file's pages; the extra column where there is one.
CHECKS = {
    "writer_scripts": ("embedded", None),
    "writer_scripts_invisible": ("same-as", "writer_scripts.pdf"),
    "tex_formula": ("embedded", None),
    "xetex_cjk": ("embedded", None),
    "xetex_truetype": ("embedded", None),
    "ps_fonts": ("embedded", None),
    "ps_fonts_unembedded": ("substituted", None),
    "plot_type3": ("embedded", None),
    "tex_bitmap": ("within", "5"),
    "plot_truetype": ("embedded", None),
    "unembedded_scripts": ("substituted", None),
    "cjk_unembedded": ("boxes", text_box()),
    "cjk_faces": ("substituted", None),
    "turned_text": ("within", "4"),
    "highlighted_code": ("within", "3.5"),
}


def pixels_at(points):
    return int(math.floor(points * REFERENCE_DPI / 72 + 0.5))


def make_references(output, names):
    rows = []
    for name in names:
        path = os.path.join(output, name + ".pdf")
        check, extra = CHECKS[name]
        with pikepdf.open(path) as pdf:
            for index, page in enumerate(pdf.pages):
                box = [float(v) for v in page.cropbox]
                width, height = pixels_at(box[2] - box[0]), pixels_at(box[3] - box[1])
                prefix = os.path.join(output, f"{name}.p{index}")
                subprocess.run(["pdftoppm", "-r", str(REFERENCE_DPI), "-gray", "-f", str(index + 1), "-l",
                                str(index + 1), "-singlefile", path, prefix], check=True)
                row = [f"{name}.pdf", str(index), str(width), str(height), check] + ([extra] if extra else [])
                rows.append("\t".join(row) + "\n")
    with open(os.path.join(output, "references.tsv"), "w") as out:
        out.write("# file\tpage\twidth\theight\tcheck\textra\n")
        out.writelines(rows)


def main():
    output = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else HERE
    os.makedirs(output, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        names = make_writer(output, work)
        names += add_invisible_layer(output)
        names += make_tex(output, work)
        names += make_postscript(output, work)
        names += make_tex_bitmap(output, work)
        names += make_drawn_postscript(output, work)
    names += make_plots(output)
    names += make_unembedded(output)
    names += make_cjk(output)
    names += make_cjk_faces(output)
    make_references(output, names)


if __name__ == "__main__":
    main()
