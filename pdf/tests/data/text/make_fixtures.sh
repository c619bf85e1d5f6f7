#!/bin/sh
# Makes the language and layout fixtures of this folder from TeX and
# LibreOffice sources written here, and records beside each NAME.pdf the
# text pdftotext reads from it (NAME.expected.txt), which the text fidelity
# test compares zarn's text with. Needs xelatex with kotex and the Nanum
# fonts, pdflatex with babel greek/russian and cm-super, LibreOffice with
# the Noto Arabic and Hebrew fonts, and pdftotext; none of them runs in CI,
# so the results are committed.
#
#   lang_ko_xelatex       Korean, kotex, words separated by glue, not spaces
#   lang_ar_libreoffice   Arabic paragraphs, a heading and a table
#   lang_he_libreoffice   Hebrew, the same layout
#   lang_el_pdflatex      Greek in the LGR encoding
#   lang_ru_pdflatex      Russian in the T2A encoding (cm-super Type 1, whose
#                         minimal set has the 10 pt sizes only)
#   tex_sup_accents       OT1 accents built from two glyphs, superscripts,
#                         subscripts and footnotes
#   tex_rot_pages         a page, a landscape page (/Rotate 90) and a
#                         sideways table
set -eu
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=1700000000 FORCE_SOURCE_DATE=1

# tex ENGINE NAME < SOURCE
tex() {
    cat > "$work/$2.tex"
    (cd "$work" && "$1" -interaction=nonstopmode -halt-on-error "$2.tex" > "$2.out" 2>&1) ||
        { tail -20 "$work/$2.out" >&2; exit 1; }
    cp "$work/$2.pdf" .
}

# libreoffice_pdf NAME < HTML
libreoffice_pdf() {
    cat > "$work/$1.html"
    libreoffice -env:UserInstallation="file://$work/profile" --headless \
        --convert-to pdf:writer_web_pdf_Export --outdir "$work" "$work/$1.html" > /dev/null 2>&1
    cp "$work/$1.pdf" .
}

tex xelatex lang_ko_xelatex <<'EOF'
\documentclass[a5paper]{article}
\usepackage{kotex}
\setmainhangulfont{NanumMyeongjo}
\begin{document}
\section*{한국어 시험 문서}
대한민국의 수도는 서울이며, 한강이 도시의 가운데를 흐른다. 서울에는 천만 명에
가까운 사람들이 살고 있고, 오래된 궁궐과 높은 건물이 함께 서 있다.

문서 변환 프로그램은 글자의 위치와 글꼴 정보를 읽어서 문장을 다시 만든다.
띄어쓰기가 잘못되면 단어를 찾을 수 없으므로 검색 결과가 나빠진다.
\end{document}
EOF

libreoffice_pdf lang_ar_libreoffice <<'EOF'
<!DOCTYPE html>
<html lang="ar" dir="rtl"><head><meta charset="utf-8"><title>وثيقة اختبار</title>
<style>body { font-family: 'Noto Sans Arabic'; font-size: 12pt }</style></head><body>
<h1>وثيقة اختبار عربية</h1>
<p>القاهرة هي عاصمة مصر وأكبر مدنها، ويمر بها نهر النيل من الجنوب إلى الشمال. يعيش في المدينة ملايين الناس.</p>
<p>يقرأ برنامج تحويل المستندات موضع كل حرف ومعلومات الخط، ثم يعيد بناء الجمل. افتتحت مكتبة جديدة في عام 2024.</p>
<table border="1"><tr><td>الفاكهة</td><td>العدد</td></tr><tr><td>تفاح</td><td>3</td></tr><tr><td>برتقال</td><td>8</td></tr></table>
</body></html>
EOF

libreoffice_pdf lang_he_libreoffice <<'EOF'
<!DOCTYPE html>
<html lang="he" dir="rtl"><head><meta charset="utf-8"><title>מסמך בדיקה</title>
<style>body { font-family: 'Noto Sans Hebrew'; font-size: 12pt }</style></head><body>
<h1>מסמך בדיקה בעברית</h1>
<p>ירושלים היא עיר עתיקה, ויש בה שווקים צבעוניים ורחובות צרים. תיירים רבים מגיעים אליה בכל שנה.</p>
<p>תוכנה להמרת מסמכים קוראת את מיקומה של כל אות ואת פרטי הגופן. בשנת 2024 נפתחה ספרייה חדשה.</p>
<table border="1"><tr><td>פרי</td><td>כמות</td></tr><tr><td>תפוח</td><td>3</td></tr><tr><td>תפוז</td><td>8</td></tr></table>
</body></html>
EOF

tex pdflatex lang_el_pdflatex <<'EOF'
\documentclass[a5paper]{article}
\usepackage[LGR,T1]{fontenc}
\usepackage[greek]{babel}
\begin{document}
\section*{Ελληνικό δοκιμαστικό έγγραφο}
Η Αθήνα είναι η πρωτεύουσα της Ελλάδας και μία από τις αρχαιότερες πόλεις της
Ευρώπης. Στην Ακρόπολη βρίσκεται ο Παρθενώνας.

Οι τόνοι και τα διαλυτικά, όπως στη λέξη προϋπόθεση, πρέπει να μείνουν στη θέση
τους. Το καλοκαίρι οι άνθρωποι πηγαίνουν στα νησιά.
\end{document}
EOF

tex pdflatex lang_ru_pdflatex <<'EOF'
\documentclass[a5paper]{article}
\usepackage[T2A]{fontenc}
\usepackage[russian]{babel}
\begin{document}
\noindent\textbf{Русский тестовый документ}

Москва~--- столица России и один из крупнейших городов Европы. Через город
протекает Москва-река, а в центре стоит Кремль, окружённый высокой стеной.

Программа преобразования документов читает положение каждой буквы и сведения о
шрифте, а затем заново собирает предложения. Київ~--- столиця України.
\end{document}
EOF

tex pdflatex tex_sup_accents <<'EOF'
\documentclass[a5paper]{article}
\begin{document}
Le caf\'e de la gare est ferm\'e le dimanche; na\"\i ve \`a la fran\c{c}aise.
Die Stra\ss e in M\"unchen f\"uhrt \"uber die Br\"ucke. El ni\~no espa\~nol,
\AA ngstr\"om, Dvo\v{r}\'ak.

The area grows as $x^2$ while the perimeter grows as $4x$; water is H$_2$O and
the energy is $E = mc^2$.\footnote{A footnote with its own mark.} The
1\textsuperscript{st} and 2\textsuperscript{nd} editions differ.\footnote{Second
note, about editions.}
\end{document}
EOF

tex pdflatex tex_rot_pages <<'EOF'
\documentclass[a5paper]{article}
\usepackage{pdflscape}
\usepackage{rotating}
\begin{document}
The first page stands upright and holds an ordinary paragraph of text.
\begin{landscape}
This landscape page is turned a quarter turn: its words run along the long
side of the paper, and a reader turns the page to read them.
\end{landscape}
\begin{sidewaystable}
\centering
\begin{tabular}{lll}
Country & Capital & River \\
France & Paris & Seine \\
Hungary & Budapest & Danube \\
\end{tabular}
\caption{Capitals and their rivers, set sideways.}
\end{sidewaystable}
\end{document}
EOF

for name in lang_ko_xelatex lang_ar_libreoffice lang_he_libreoffice lang_el_pdflatex lang_ru_pdflatex \
    tex_sup_accents tex_rot_pages; do
    pdftotext -enc UTF-8 "$name.pdf" "$name.expected.txt"
    size=$(wc -c < "$name.pdf")
    if [ "$size" -gt 102400 ]; then
        echo "$name.pdf is $size bytes, over 100 KB" >&2
        exit 1
    fi
done
