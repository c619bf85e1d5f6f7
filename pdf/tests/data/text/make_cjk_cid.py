#!/usr/bin/python3
"""Makes the cjk_cid_* fixtures: CJK text in composite fonts that are not
embedded and have no ToUnicode map, so their text comes from the CIDs'
collection alone, and beside each PDF its NAME.expected.txt (pdftotext's
UTF-8 output).

  cjk_cid_platex.pdf     pLaTeX and dvipdfmx with the non-embedding font map:
                         Identity-H fonts of Adobe-Japan1
  cjk_cid_vertical.pdf   the same text set vertically (tarticle): Identity-V
                         fonts, columns from right to left
  cjk_cid_encodings.pdf  one line per predefined CMap: 90ms-RKSJ-H, H,
                         GBK-EUC-H, ETen-B5-H, KSCms-UHC-H and UniKS-UCS2-H,
                         written here byte by byte

Needs platex, dvipdfmx (TeX Live) and pdftotext (poppler-utils). Run it from
anywhere; it rewrites the fixtures in its own directory.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

PLATEX_SOURCE = r"""\documentclass{jarticle}
\pagestyle{empty}
\begin{document}
\section*{日本語の文書}
吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。
何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。
亜細亜の東にある島国で、春夏秋冬の移り変わりを楽しむ。

\textbf{カタカナ}とひらがな、そして漢字を混ぜて書く。
数字は１２３と全角で、ABCは半角で書く。「括弧」や（丸括弧）も使う。
\end{document}
"""


def make_platex(name, document_class="jarticle"):
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, name + ".tex"), "w", encoding="utf-8") as tex:
            tex.write(PLATEX_SOURCE.replace("{jarticle}", "{" + document_class + "}"))
        subprocess.run(["platex", "-interaction=nonstopmode", name + ".tex"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(["dvipdfmx", "-f", "ptex-noEmbed.map", "-o", name + ".pdf", name + ".dvi"], cwd=work,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.copy(os.path.join(work, name + ".pdf"), os.path.join(HERE, name + ".pdf"))


# (CMap name, collection, font name, text, Python codec of the CMap's codes)
ENCODED_LINES = [
    ("90ms-RKSJ-H", "Japan1", "Ryumin-Light", "亜細亜の東、ｶﾀｶﾅとABCも。", "cp932"),
    ("H", "Japan1", "GothicBBB-Medium", "漢字と仮名の混ざった文。", "jis"),
    ("GBK-EUC-H", "GB1", "STSong-Light", "中文简体字的句子，简单明了。", "gbk"),
    ("ETen-B5-H", "CNS1", "MSung-Light", "繁體中文的句子。", "cp950"),
    ("KSCms-UHC-H", "Korea1", "HYSMyeongJo-Medium", "한국어 문장입니다.", "cp949"),
    ("UniKS-UCS2-H", "Korea1", "HYGoThic-Medium", "유니코드 한글 문장.", "utf-16-be"),
]


def encode(text, codec):
    if codec == "jis":
        # H takes the two bytes of JIS X 0208 row and cell: EUC-JP without
        # its high bits.
        return bytes(b & 0x7F for b in text.encode("euc_jp"))
    return text.encode(codec)


def pdf_string(data):
    return b"<" + data.hex().upper().encode() + b">"


def make_encodings(name):
    objects = []  # bodies, object i + 1

    def add(body):
        objects.append(body)
        return len(objects)

    font_refs = []
    content = [b"BT"]
    for index, (cmap, ordering, font_name, text, codec) in enumerate(ENCODED_LINES):
        descriptor = add(("<< /Type /FontDescriptor /FontName /{} /Flags 6 /FontBBox [0 -141 1000 859] "
                          "/ItalicAngle 0 /Ascent 859 /Descent -141 /CapHeight 700 /StemV 80 >>"
                          ).format(font_name).encode())
        cid_font = add(("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /{} "
                        "/CIDSystemInfo << /Registry (Adobe) /Ordering ({}) /Supplement 0 >> "
                        "/FontDescriptor {} 0 R /DW 1000 >>").format(font_name, ordering, descriptor).encode())
        font = add(("<< /Type /Font /Subtype /Type0 /BaseFont /{}-{} /Encoding /{} "
                    "/DescendantFonts [{} 0 R] >>").format(font_name, cmap, cmap, cid_font).encode())
        font_refs.append(font)
        content.append("/F{} 14 Tf 1 0 0 1 72 {} Tm ".format(index, 740 - 28 * index).encode() +
                       pdf_string(encode(text, codec)) + b" Tj")
    content.append(b"ET")
    stream = zlib.compress(b"\n".join(content))
    contents = add(b"<< /Length " + str(len(stream)).encode() + b" /Filter /FlateDecode >>\nstream\n" + stream +
                   b"\nendstream")
    fonts = " ".join("/F{} {} 0 R".format(i, ref) for i, ref in enumerate(font_refs))
    pages = len(objects) + 2
    page = add(("<< /Type /Page /Parent {} 0 R /MediaBox [0 0 612 792] /Contents {} 0 R "
                "/Resources << /Font << {} >> >> >>").format(pages, contents, fonts).encode())
    add("<< /Type /Pages /Kids [{} 0 R] /Count 1 >>".format(page).encode())
    catalog = add("<< /Type /Catalog /Pages {} 0 R >>".format(pages).encode())

    out = bytearray(b"%PDF-1.4\n%\xE2\xE3\xCF\xD3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += str(number).encode() + b" 0 obj\n" + body + b"\nendobj\n"
    xref = len(out)
    out += "xref\n0 {}\n0000000000 65535 f \n".format(len(objects) + 1).encode()
    for offset in offsets:
        out += "{:010d} 00000 n \n".format(offset).encode()
    out += ("trailer\n<< /Size {} /Root {} 0 R >>\nstartxref\n{}\n%%EOF\n".format(
        len(objects) + 1, catalog, xref)).encode()
    with open(os.path.join(HERE, name + ".pdf"), "wb") as pdf:
        pdf.write(out)


def write_expected(name):
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", name + ".pdf", "-"], cwd=HERE, check=True,
                          stdout=subprocess.PIPE).stdout
    with open(os.path.join(HERE, name + ".expected.txt"), "wb") as expected:
        expected.write(text)


def main():
    for tool in ("platex", "dvipdfmx", "pdftotext"):
        if not shutil.which(tool):
            sys.exit("make_cjk_cid: {} is missing".format(tool))
    make_platex("cjk_cid_platex")
    make_platex("cjk_cid_vertical", "tarticle")
    make_encodings("cjk_cid_encodings")
    for name in ("cjk_cid_platex", "cjk_cid_vertical", "cjk_cid_encodings"):
        write_expected(name)
        print("wrote", name + ".pdf", name + ".expected.txt")


if __name__ == "__main__":
    main()
