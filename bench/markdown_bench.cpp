// The Markdown reader over generated 10 MB documents: parsing alone, parsing
// and conversion, and whole extractions (open, convert, normalise, write) as
// text and as JSON. Two inputs: "prose", sections written like documentation
// (paragraphs of sentences, lists, a table, a code block, a quote), and
// "dense", where nearly every line holds markup (about 7 bytes per node).
#include "app/src/format/extract.h"
#include "app/src/format/open.h"
#include "app/src/output/json_document.h"
#include "app/src/output/sink.h"
#include "app/src/output/text_writer.h"
#include "markdown/src/convert.h"
#include "markdown/src/load.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace zarn;

// Times the Markdown reader to growing depth over input built in memory, so no file is needed. The
// section builders each return one numbered piece of text; markdown_input strings them together
// into a document of either kind and keeps it for the whole run. Each benchmark works on that
// shared byte vector once per pass and then has set_bytes turn the number of passes into a
// throughput. The two extraction benchmarks share one template and differ only in the writer they
// hand to it.
constexpr std::size_t input_size = 10'000'000;

// Passed through BENCHMARK_CAPTURE as an extra argument, so every benchmark runs once for each
// value, under names such as BM_MarkdownLoad/prose.
enum class Input { Prose, Dense };

std::string prose_section(const std::string& n) {
    std::string text;
    text += "## Section " + n + ": configuring the widget\n\n";
    text += "The widget reads its settings when it starts. Each setting has a *default* that suits most "
            "installations, and a\nfew of them are **required** before the first run. The file `widget.toml` "
            "holds them; see the\n[reference manual](https://example.org/manual/" + n + ") for the complete "
            "list, and the notes below for\nthe settings that people most often get wrong.\n\n";
    text += "Settings are read once. A change made while the widget runs takes effect at the next start, "
            "which is why\nthe service is usually restarted after an edit rather than sent a signal.\n\n";
    // The blank line that ends each block matters here: without it the paragraph that follows
    // would continue the last list item.
    text += "- The width and height are measured in character cells, not in pixels.\n"
            "- Colours accept names and hexadecimal values, as described in [the colour guide][colours].\n"
            "- Paths are relative to the directory that holds the settings file.\n\n";
    text += "Here is a small example that sets the size and the colour scheme, written the way the\n"
            "installer writes it:\n\n";
    text += "```toml\n[widget]\nwidth = 80\nheight = 24\nscheme = \"solarized\"\n```\n\n";
    text += "| Option | Default | Meaning |\n|--------|---------|---------|\n"
            "| `width` | 80 | The width of the widget in columns. |\n"
            "| `height` | 24 | The height of the widget in rows. |\n\n";
    text += "> Note: values outside the supported range are clamped and reported once in the log, so a\n"
            "> typo in a number never stops the widget from starting.\n\n";
    return text;
}

std::string dense_section(const std::string& n) {
    std::string text;
    text += "# Section " + n + "\n\n";
    // The single newline is a soft break inside one paragraph, and the accented letters keep the
    // text from being pure ASCII.
    text += "A paragraph with *emphasis*, **strong text**, `inline code`, a [link](https://example.org/" + n +
            ") and a reference to [the manual][manual].\nIt continues on a second line with ~~struck~~ words, "
            "&amp; entities and naïve café text.\n\n";
    // The indented line continues the second item, so the list has three items, not four.
    text += "- first item with **bold**\n- second item\n  continued here\n- third [item][manual]\n\n";
    text += "1. one\n2. two\n3. three\n\n";
    text += "| Name | Value | Note |\n|------|:-----:|------|\n| a" + n + " | 1 | *x* |\n| b | 2 | y |\n\n";
    text += "> A quoted line\n> and another with `code`.\n\n";
    text += "```c\nint main(void) {\n    return " + n + ";\n}\n```\n\n";
    return text;
}

// The first call builds both documents, whichever kind it asks for; later calls return references
// to the same vectors.
const std::vector<std::uint8_t>& markdown_input(Input kind) {
    static const auto build = [](Input input) {
        std::string text;
        // The spare 4096 bytes take the overshoot of the last section and the link definitions, so
        // the text is not reallocated as it grows.
        text.reserve(input_size + 4096);
        // input_size is a lower bound. A text of 9,999,500 bytes still gets one more whole
        // section, so no construct is cut off in the middle.
        for (int section = 0; text.size() < input_size; ++section) {
            std::string n = std::to_string(section);
            text += input == Input::Prose ? prose_section(n) : dense_section(n);
        }
        // Reference links in every section resolve here, the dense ones through manual and the
        // prose ones through colours. A definition may follow its uses, so the reader must reach
        // the end of the document before it can resolve them.
        text += "[manual]: https://example.org/manual\n[colours]: https://example.org/colours\n";
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    static const std::vector<std::uint8_t> prose = build(Input::Prose);
    static const std::vector<std::uint8_t> dense = build(Input::Dense);
    return kind == Input::Prose ? prose : dense;
}

// Call this after the timing loop, when state.iterations() holds the final count. Ten passes over
// 10 MB report about 100 MB, which the library divides by the measured time.
void set_bytes(benchmark::State& state, Input input) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(markdown_input(input).size()));
}

void BM_MarkdownLoad(benchmark::State& state, Input input) {
    for (auto _ : state) {
        core::NullDiagnostics sink;
        // The parsed result is a temporary, so freeing it falls inside the timed pass.
        benchmark::DoNotOptimize(markdown::load_markdown(markdown_input(input), sink));
    }
    set_bytes(state, input);
}
BENCHMARK_CAPTURE(BM_MarkdownLoad, prose, Input::Prose)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MarkdownLoad, dense, Input::Dense)->Unit(benchmark::kMillisecond);

void BM_MarkdownLoadAndConvert(benchmark::State& state, Input input) {
    for (auto _ : state) {
        core::NullDiagnostics sink;
        auto document = markdown::markdown_to_document(markdown::load_markdown(markdown_input(input), sink),
                                                       core::default_open_options());
        benchmark::DoNotOptimize(document);
    }
    set_bytes(state, input);
}
BENCHMARK_CAPTURE(BM_MarkdownLoadAndConvert, prose, Input::Prose)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MarkdownLoadAndConvert, dense, Input::Dense)->Unit(benchmark::kMillisecond);

// The whole road of one document from its bytes: opening, conversion, text
// normalisation and the writer.
template <class Write>
void extract_and_write(benchmark::State& state, Input input, Write write) {
    // Kept outside the loop so that the capacity left by clear() can serve the next pass, and
    // growing the string weighs mostly on the first.
    std::string out;
    for (auto _ : state) {
        // Made anew in each pass because the options are moved into the open call.
        core::OpenOptions options = core::default_open_options();
        // Markdown has no signature bytes to recognise it by, so the format is named here.
        options.format = core::Format::Markdown;
        auto opened = app::detect_and_open_bytes(markdown_input(input), std::move(options));
        auto document = app::extract_document(std::move(opened).value());
        out.clear();
        app::StringSink sink(out);
        if (!write(document.value(), sink).ok())
            state.SkipWithError("writing failed");
        benchmark::DoNotOptimize(out.data());
    }
    set_bytes(state, input);
    // The string is cleared before each write, so this is the output of one pass and not a sum.
    state.counters["output_bytes"] = double(out.size());
}

void BM_MarkdownExtractToText(benchmark::State& state, Input input) {
    extract_and_write(state, input, [](const core::Document& document, app::ByteSink& sink) {
        return app::write_document_text(document, sink);
    });
}
BENCHMARK_CAPTURE(BM_MarkdownExtractToText, prose, Input::Prose)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MarkdownExtractToText, dense, Input::Dense)->Unit(benchmark::kMillisecond);

void BM_MarkdownExtractToJson(benchmark::State& state, Input input) {
    extract_and_write(state, input, [](const core::Document& document, app::ByteSink& sink) {
        return app::write_document_json(document, sink, app::JsonDocumentOptions{});
    });
}
BENCHMARK_CAPTURE(BM_MarkdownExtractToJson, prose, Input::Prose)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MarkdownExtractToJson, dense, Input::Dense)->Unit(benchmark::kMillisecond);

}  // namespace
