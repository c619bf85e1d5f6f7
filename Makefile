# Two entry points on a fresh Debian machine:
#   make demo   set up, build a release binary, run it on the bundled sample
#   make test   set up, build with AddressSanitizer and UBSan, run every test
#               (line tables only: sanitizer reports keep file and line, and
#               the build stays within CI's time; warnings are errors, and the
#               benchmarks are left to make bench)
# and one to put the program on a system:
#   make install   build the release binary and install it with its manual
#                  page and shell completions under $(DESTDIR)$(PREFIX)
JOBS ?= $(shell nproc)
# Text-heavy PDFs the page benchmark interprets, those of them that exist.
TEXT_PDFS := build/bench/data/long-text.pdf /usr/share/doc/texlive-doc/pdftex/manual/pdftex-a.pdf
# A directory of PDFs timed against the peers file by file when it exists
# (bench/make_peer_set.py makes a varied one from Debian's documentation).
PEER_SET ?= build/bench/peerset
# The PDF whose pages render_bench draws and render_peers.py times against
# mutool and pdftoppm.
RENDER_PDF ?= /usr/share/doc/libtasn1-doc/libtasn1.pdf
RELEASE_DIR := build/release
TEST_DIR := build/asan
# Where make install puts things; DESTDIR stages a package's tree.
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: setup demo test release install bench clean

setup:
	bash scripts/setup.sh

release: setup
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARN_TESTS=OFF -DZARN_BENCH=OFF
	cmake --build $(RELEASE_DIR) --target zarn -j $(JOBS)

demo: release
	$(RELEASE_DIR)/app/zarn --version
	$(RELEASE_DIR)/app/zarn examples/sample.md
	$(RELEASE_DIR)/app/zarn --out json --pretty examples/sample.md

# The manual page and the completion scripts come from the binary itself,
# so they always describe the options it takes; they go where Debian's man,
# bash-completion, zsh and fish look for them.
install: release
	mkdir -p $(RELEASE_DIR)/share
	$(RELEASE_DIR)/app/zarn mangen > $(RELEASE_DIR)/share/zarn.1
	$(RELEASE_DIR)/app/zarn completions bash > $(RELEASE_DIR)/share/zarn.bash
	$(RELEASE_DIR)/app/zarn completions zsh > $(RELEASE_DIR)/share/_zarn
	$(RELEASE_DIR)/app/zarn completions fish > $(RELEASE_DIR)/share/zarn.fish
	install -D -m 755 $(RELEASE_DIR)/app/zarn $(DESTDIR)$(PREFIX)/bin/zarn
	install -D -m 644 $(RELEASE_DIR)/share/zarn.1 $(DESTDIR)$(PREFIX)/share/man/man1/zarn.1
	install -D -m 644 $(RELEASE_DIR)/share/zarn.bash $(DESTDIR)$(PREFIX)/share/bash-completion/completions/zarn
	install -D -m 644 $(RELEASE_DIR)/share/_zarn $(DESTDIR)$(PREFIX)/share/zsh/vendor-completions/_zarn
	install -D -m 644 $(RELEASE_DIR)/share/zarn.fish $(DESTDIR)$(PREFIX)/share/fish/vendor_completions.d/zarn.fish

test: setup
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZARN_SANITIZE=ON -DZARN_WERROR=ON -DZARN_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

# Release build of the benchmarks; each prints its own timings. The last,
# bench/peer_table.py, ends the output with one table of zarn beside its
# peers, each row against its goal (its inputs are made on its first run).
bench:
	bash scripts/setup.sh bench
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARN_TESTS=OFF -DZARN_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	mkdir -p build/bench/data
	test -f build/bench/data/large.pdf || python3 bench/make_large_pdf.py build/bench/data/large.pdf 20000
	test -f build/bench/data/large.xlsx || /usr/bin/python3 bench/make_large_xlsx.py build/bench/data/large.xlsx 200000
	test -f build/bench/data/large.rtf || python3 bench/make_large_rtf.py build/bench/data/large.rtf 20
	test -f build/bench/data/large.docx || /usr/bin/python3 bench/make_large_docx.py build/bench/data/large.docx
	test -f build/bench/data/large.xls || /usr/bin/python3 bench/make_large_xls.py build/bench/data/large.xls
	test -f build/bench/data/long-text.pdf || ! command -v soffice >/dev/null || python3 bench/make_long_text_pdf.py build/bench/data/long-text.pdf
	test -f build/bench/data/large.fodp || python3 bench/make_large_fodp.py build/bench/data/large.fodp 500
	test -f build/bench/data/bilevel/page_g4.pdf -a -f build/bench/data/bilevel/page_text.pdf || ! command -v pdftoppm >/dev/null || ! command -v pdfimages >/dev/null || ! /usr/bin/python3 -c 'import pikepdf' 2>/dev/null || ! test -f /usr/share/doc/libtasn1-doc/libtasn1.pdf || /usr/bin/python3 bench/make_bilevel_pages.py build/bench/data/bilevel
	! command -v soffice >/dev/null || for f in pptx ppt odp; do test -f build/bench/data/large.$$f || soffice -env:UserInstallation=file://$(CURDIR)/build/bench/soffice-profile --headless --convert-to $$f --outdir build/bench/data build/bench/data/large.fodp >/dev/null || exit 1; done
	! command -v soffice >/dev/null || for pair in docx:odt xlsx:ods; do from=$${pair%%:*}; to=$${pair##*:}; test -f build/bench/data/large.$$to || soffice -env:UserInstallation=file://$(CURDIR)/build/bench/soffice-profile --headless --convert-to $$to --outdir build/bench/data build/bench/data/large.$$from >/dev/null || exit 1; done
	! command -v soffice >/dev/null || test -f build/bench/data/large.doc || soffice -env:UserInstallation=file://$(CURDIR)/build/bench/soffice-profile --headless --convert-to 'doc:MS Word 97' --outdir build/bench/data build/bench/data/large.docx >/dev/null
	text_pdfs=$$(ls $(TEXT_PDFS) 2>/dev/null | paste -sd:); \
	for b in build/bench/bench/*_bench; do ZARN_BENCH_PDF=build/bench/data/large.pdf ZARN_BENCH_XLSX=build/bench/data/large.xlsx ZARN_BENCH_RTF=build/bench/data/large.rtf ZARN_BENCH_DOCX=build/bench/data/large.docx ZARN_BENCH_DOC=build/bench/data/large.doc ZARN_BENCH_XLS=build/bench/data/large.xls ZARN_BENCH_PPTX=build/bench/data/large.pptx ZARN_BENCH_PPT=build/bench/data/large.ppt ZARN_BENCH_ODT=build/bench/data/large.odt ZARN_BENCH_ODS=build/bench/data/large.ods ZARN_BENCH_ODP=build/bench/data/large.odp ZARN_BENCH_TEXT_PDFS=$$text_pdfs ZARN_BENCH_RENDER_PDF=$(RENDER_PDF) $$b; done
	text_pdfs=$$(ls $(TEXT_PDFS) 2>/dev/null); \
	test -z "$$text_pdfs" || python3 bench/pdf_text_peers.py build/bench/app/zarn $$text_pdfs
	test ! -d $(PEER_SET) || python3 bench/pdf_text_peers.py build/bench/app/zarn $(PEER_SET) --csv build/bench/peers.csv
	! test -f build/bench/data/large.pptx || python3 bench/presentation_recall.py build/bench/app/zarn build/bench/data/large.fodp build/bench/data/large.pptx
	! command -v img2pdf >/dev/null || ! command -v soffice >/dev/null || ! command -v pdfimages >/dev/null || /usr/bin/python3 bench/pdf_image_peers.py build/bench/app/zarn --work build/bench/data/images
	! test -f build/bench/data/bilevel/page_text.pdf || ! command -v pdfimages >/dev/null || /usr/bin/python3 bench/bilevel_peers.py
	! command -v mutool >/dev/null || ! command -v pdftoppm >/dev/null || ! test -f $(RENDER_PDF) || /usr/bin/python3 bench/render_peers.py $(RENDER_PDF)
	test -f build/bench/data/vector/scatter.pdf -a -f build/bench/data/vector/calc_cells.pdf || ! command -v soffice >/dev/null || /usr/bin/python3 bench/make_vector_pages.py build/bench/data/vector
	! command -v mutool >/dev/null || ! command -v pdftoppm >/dev/null || ! test -f build/bench/data/vector/scatter.pdf || /usr/bin/python3 bench/render_peers.py build/bench/data/vector/scatter.pdf build/bench/data/vector/calc_cells.pdf app/tests/data/render/draw_lines.pdf app/tests/data/render/plot_lines.pdf
	! test -f build/bench/data/large.doc || python3 bench/doc_word_recall.py build/bench/app/zarn build/bench/data/large.doc doc/tests/data
	python3 bench/office_peers.py build/bench/app/zarn build/bench/data/large.docx build/bench/data/large.xlsx build/bench/data/large.xls $$(ls build/bench/data/large.doc build/bench/data/large.pptx build/bench/data/large.ppt build/bench/data/large.odt build/bench/data/large.ods build/bench/data/large.odp 2>/dev/null)
	python3 bench/peer_table.py build/bench/app/zarn --inputs build/bench/data/table --peer-set $(PEER_SET)

clean:
	rm -rf build
