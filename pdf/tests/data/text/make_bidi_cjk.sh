#!/bin/sh
# Makes the right-to-left (rtl_*) and CJK word-space (cjk_*) fixtures of this
# directory and their NAME.expected.txt, pdftotext's reading of each:
#   rtl_hebrew_lo, rtl_arabic_lo    LibreOffice Writer (HTML import), glyphs
#                                   of each line drawn in display order
#   rtl_hebrew_xe, rtl_arabic_xe    XeLaTeX with polyglossia
#   cjk_korean_xe                   XeLaTeX with xetexko: Korean keeps its
#                                   word spaces
#   cjk_japanese_lua                LuaTeX-ja: unspaced Japanese, a table whose
#                                   cells lie wide apart, letter-spaced kanji
# Needs libreoffice, xelatex, lualatex (texlive-xetex, texlive-luatex,
# texlive-lang-arabic, texlive-lang-korean, texlive-lang-japanese),
# fonts-freefont-ttf, culmus, fonts-noto-core, fonts-nanum, poppler-utils.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export SOURCE_DATE_EPOCH=1700000000 FORCE_SOURCE_DATE=1

cat > rtl_hebrew_lo.html <<'EOF'
<!DOCTYPE html>
<html lang="he"><head><meta charset="utf-8"><title>rtl</title></head>
<body style="font-family:'Frank Ruehl CLM';font-size:12pt">
<p dir="rtl" align="right">שלום עולם, זהו מסמך בדיקה בעברית.</p>
<p dir="rtl" align="right">בשנת 2024 נכתבו 15 פרקים חדשים על ידי Open Source מפתחים.</p>
<p dir="rtl" align="right">המחיר הוא 3.50 שקלים (בערך) בלבד.</p>
<p dir="ltr" align="left">The word שלום means peace.</p>
</body></html>
EOF

cat > rtl_arabic_lo.html <<'EOF'
<!DOCTYPE html>
<html lang="ar"><head><meta charset="utf-8"><title>rtl</title></head>
<body style="font-family:'Noto Naskh Arabic';font-size:12pt">
<p dir="rtl" align="right">مرحبا بالعالم، هذه وثيقة اختبار باللغة العربية.</p>
<p dir="rtl" align="right">في عام 2024 كتب 15 درسا جديدا.</p>
<p dir="rtl" align="right">يستخدم المطورون برنامج LibreOffice كل يوم.</p>
</body></html>
EOF

cat > rtl_hebrew_xe.tex <<'EOF'
\documentclass{article}
\usepackage{fontspec}
\usepackage{polyglossia}
\setmainlanguage{hebrew}
\setotherlanguage{english}
\newfontfamily\hebrewfont[Script=Hebrew]{Frank Ruehl CLM}
\pagestyle{empty}
\begin{document}
שלום עולם, זהו מסמך בדיקה בעברית.

בשנת 2024 נכתבו 15 פרקים חדשים על ידי \textenglish{Open Source} מפתחים.

המחיר הוא 3.50 שקלים בלבד.
\end{document}
EOF

cat > rtl_arabic_xe.tex <<'EOF'
\documentclass{article}
\usepackage{fontspec}
\usepackage{polyglossia}
\setmainlanguage{arabic}
\setotherlanguage{english}
\newfontfamily\arabicfont[Script=Arabic]{Noto Naskh Arabic}
\pagestyle{empty}
\begin{document}
مرحبا بالعالم، هذه وثيقة اختبار باللغة العربية.

في عام 2024 كتب 15 درسا جديدا.

يستخدم المطورون برنامج \textenglish{Writer} كل يوم.
\end{document}
EOF

cat > cjk_korean_xe.tex <<'EOF'
\documentclass{article}
\usepackage{fontspec}
\usepackage{xetexko}
\setmainhangulfont{NanumMyeongjo}
\pagestyle{empty}
\begin{document}
대한민국의 수도는 서울입니다. 한국어는 단어 사이에 띄어쓰기를 합니다.

이 문서는 시험용으로 만들었습니다. 숫자 2024와 영어 English도 있습니다.

오늘 날씨가 아주 좋습니다.
\end{document}
EOF

cat > cjk_japanese_lua.tex <<'EOF'
\documentclass{ltjsarticle}
\pagestyle{empty}
\begin{document}
日本語の文章には単語の間に空白がありません。

\begin{tabular}{lll}
東京 & 大阪 & 名古屋 \\
漢字 & 平仮名 & 片仮名 \\
\end{tabular}

\bigskip
{\ltjsetparameter{kanjiskip={0.8\zw}}間隔の広い文字列}
\end{document}
EOF

libreoffice --headless --infilter="HTML (StarWriter)" --convert-to pdf rtl_hebrew_lo.html rtl_arabic_lo.html >/dev/null
for name in rtl_hebrew_xe rtl_arabic_xe cjk_korean_xe; do
    xelatex -interaction=nonstopmode "$name.tex" >/dev/null
done
lualatex -interaction=nonstopmode cjk_japanese_lua.tex >/dev/null

for name in rtl_hebrew_lo rtl_arabic_lo rtl_hebrew_xe rtl_arabic_xe cjk_korean_xe cjk_japanese_lua; do
    cp "$name.pdf" "$here/$name.pdf"
    pdftotext -enc UTF-8 "$name.pdf" "$here/$name.expected.txt"
done
