/*
 * Supplies the wording of three manual page sections as data: each helper fills one ManualSection,
 * and zarn_manual_sections returns them in page order. The error codes listed for a status and the
 * default limits for file size and pages are taken from the program's own functions and constants,
 * so they follow a change there. The rest is literal text that has to be kept in step by hand. The
 * strings carry no roff markup, because render_manpage escapes them and sets the entry terms in
 * bold.
 */
#include "app/src/cli/manual_sections.h"

#include "app/src/driver/error_report.h"
#include "core/src/format.h"
#include "core/src/limits.h"
#include "core/src/open_options.h"

#include <cstdint>
#include <string>

namespace zarn::app::cli {

namespace {

// The codes whose failures end a run with `status`, as "Codes: A, B.", or
// nothing when there are none.
std::string codes_of_status(std::uint8_t status) {
    // The result starts with a space because it is appended straight to a finished sentence. Two
    // matching codes A and B give " Codes: A, B.".
    std::string codes;
    // Codes are tried by number from 0 up to and including ExtractionFailed, so one numbered above
    // it would be left off the page. The cast inside the loop also relies on the numbers in
    // between being valid codes.
    for (std::uint8_t number = 0; number <= std::uint8_t(ErrorCode::ExtractionFailed); ++number) {
        const ErrorCode code = ErrorCode(number);
        // Asking error_exit_status for each code avoids a second table here that could drift from
        // the classification.
        if (error_exit_status(code) != status)
            continue;
        codes += codes.empty() ? " Codes: " : ", ";
        codes += error_code_name(code);
    }
    // With no match the string stays empty, without a stray full stop, and the sentence before it
    // stands as written.
    return codes.empty() ? codes : codes + ".";
}

ManualSection exit_status() {
    ManualSection section;
    // The space in the title is harmless: render_manpage passes titles to the heading macro as one
    // quoted argument.
    section.title = "EXIT STATUS";
    // The compiler joins adjacent literals with nothing between them, so each piece needs its own
    // space at the break. The joined text holds no line feed and so prints as one paragraph.
    section.text =
        "A batch goes on past a document that fails and ends with the status of the failure it kept: a missing or "
        "unreadable input before an encrypted document before anything else, the first of them when several rank "
        "the same. Each failure is reported on standard error; with --errors json, with the code named below.";
    // Entries print in the order given here. Adjacent literals are joined before + applies, so
    // each code list follows the whole sentence. Status 0 asks for no codes, as it stands for
    // success.
    section.entries = {
        {"0", "Every document was extracted and its output written."},
        {"1", "A document could not be read (a wrong or missing password, a damaged file, a limit reached), or the "
              "output could not be written." +
                  codes_of_status(1)},
        {"2", "A format zarn does not read, an argument it refuses (a page past the last, a bad page range), or a "
              "usage error of the command line." +
                  codes_of_status(2)},
        {"3", "An input that names nothing or may not be read." + codes_of_status(3)},
    };
    return section;
}

ManualSection environment() {
    // Read from a default-constructed OpenOptions, so the page shows whatever default that type
    // holds.
    const std::uint64_t default_pages = core::OpenOptions{}.max_pages;
    ManualSection section;
    section.title = "ENVIRONMENT";
    section.text =
        "The options on the command line win over these variables. A limit that cannot be read draws one warning "
        "on standard error and the built-in default stays, so a typo in a shell profile never stops a batch.";
    // The shift by 20 turns bytes into units of 1,048,576 and drops any remainder: 134,217,728
    // bytes would print as 128mb. Only the first two entries insert values this way; thresholds
    // such as the 16 MB under GLIBC_TUNABLES are plain text and need editing when the behaviour
    // they describe changes.
    section.entries = {
        {"ZARN_MAX_FILE_SIZE",
         core::format("The largest input read when --max-file-size is not given, as a size such as 128mb or 1gb "
                      "({}mb when unset).",
                      core::limits::default_max_file_size >> 20)},
        {"ZARN_MAX_PAGES",
         core::format("The most pages, sheets or slides read from one document when --max-pages is not given ({} "
                      "when unset).",
                      default_pages)},
        {"TMPDIR", "Where --processes keeps the output of its child processes until it is copied out (/tmp when "
                   "unset). The files have no name and vanish when the run ends."},
        {"ZARN_WORKER_CODE_FD", "Set by zarn for its own --processes children; not meant to be set by hand."},
        {"GLIBC_TUNABLES",
         "When unset and the files named on the command line hold 16 MB or more (1 MB or more of Word, Excel "
         "and PowerPoint 97-2003 files, 64 KB or more of ZIP packages such as DOCX, XLSX, PPTX and "
         "OpenDocument files), zarn starts itself once more "
         "with glibc.malloc.hugetlb=1, so that the heap of a long document grows in huge pages; when set, zarn "
         "leaves the allocator's settings as given. Either way zarn's children do not see the value zarn chose."},
        {"ZARN_HUGE_PAGES", "Set by zarn for its own second start; not meant to be set by hand."},
        {"ZARN_JBIG2_DEBUG", "When set, each JBIG2 image decoded from a PDF is noted on standard error."},
        {"ZARN_TT_HINT_DEBUG", "When set, a TrueType hinting program that fails is reported on standard error."},
        {"ZARN_CJK_FONT_FILE",
         "An OpenType font file whose first face draws Chinese, Japanese and Korean text in fonts a document "
         "does not embed, in place of the Noto Sans and Serif CJK faces fontconfig finds; a file that cannot be "
         "read means none. zarn features names the faces in use."},
        {"ZARN_SKIP_PATHS", "Set to 1, zarn render leaves out shapes and vector paths."},
        {"ZARN_XAXIS_AUTOHINT",
         "Set to 1 or both, glyphs that zarn render fits itself are fitted across as well as up and down; stems "
         "does so only for fonts with vertical stems, nostems only for fonts without."},
        {"ZARN_XAXIS_FIT_MODE",
         "Set to cascade, glyphs fitted across are fitted stem by stem in whole pixels, not from the first stem "
         "in fractions of a pixel."},
    };
    return section;
}

ManualSection examples() {
    // `text` is left empty, which makes paragraphs write nothing, so the entries follow the
    // heading directly.
    ManualSection section;
    section.title = "EXAMPLES";
    // Each term is a command line that unbroken_term keeps on one output line by making its spaces
    // unbreakable, so a long one is not wrapped and is best kept short. Hyphens are escaped there
    // as well, which lets options be copied from the page as typed.
    section.entries = {
        {"zarn notes.md", "The plain text of a Markdown file."},
        {"zarn paper.pdf", "The text of a PDF in reading order."},
        {"zarn tables book.xls", "Every sheet of a workbook as a table of tab-separated values."},
        {"zarn -vv --pages 2-3 paper.pdf", "Pages 2 and 3, with warnings and notes on standard error."},
        {"zarn --out json --pretty notes.md", "The whole document as indented JSON."},
        {"zarn -J --jobs 8 docs/*.md", "JSON Lines of many files, eight at a time, in the order given."},
        {"zarn render scan.pdf -o pages --dpi 150", "Each page drawn as pages/page-0.png, pages/page-1.png and on."},
        {"zarn --out chunks --chunk-by heading notes.md", "Chunks of text, one for each heading, with citations."},
        {"cat notes.md | zarn -F md -", "Standard input, read as Markdown."},
        {"zarn mangen | man -l -", "Read this page from the binary itself."},
        {"zarn completions bash > ~/.local/share/bash-completion/completions/zarn",
         "Completion for bash; zsh, fish, elvish and powershell work alike."},
    };
    return section;
}

}  // namespace

// The order in this list is the order on the page, where render_manpage puts these sections
// between SUBCOMMANDS and VERSION. Each call builds them afresh, so the caller owns the result and
// no state is shared.
std::vector<ManualSection> zarn_manual_sections() { return {exit_status(), environment(), examples()}; }

}  // namespace zarn::app::cli
