// A batch that mixes a hostile file with good ones: the input's first byte
// picks the format its other bytes are written as, and `extract --jobs 2
// --out jsonl` runs over good, hostile, good. Whatever the hostile file
// holds, each good document's records must come out byte for byte as the
// document gives alone, every line must read as JSON, and the hostile file
// must give either its records or an error record.
#include "app/src/driver/extract_driver.h"
#include "app/src/output/json_reader.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace zarn;

constexpr std::array<std::string_view, 13> extensions = {"pdf", "docx", "xlsx", "pptx", "odt", "ods", "odp",
                                                         "doc", "xls",  "ppt",  "rtf", "md",  "txt"};

constexpr std::string_view good_markdown =
    "# Good document\n\nA paragraph with *emphasis* and a [link](https://example.org).\n\n"
    "| a | b |\n|---|---|\n| 1 | 2 |\n\n- one\n- two\n";

struct Setup {
    fs::path dir;
    fs::path good;
    std::string alone;  // the good document's records, read alone
};

void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        std::abort();
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

app::cli::ExtractArgs batch_args(std::vector<std::string> files, const fs::path& output, std::uint16_t jobs) {
    app::cli::ExtractArgs args;
    args.files = std::move(files);
    args.out = app::cli::OutputMode::Jsonl;
    args.output = output.string();
    args.quiet = true;
    args.jobs = jobs;
    return args;
}

std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

const Setup& setup() {
    static const Setup state = [] {
        Setup made;
        made.dir = fs::temp_directory_path() / ("zarn-fuzz-batch-" + std::to_string(::getpid()));
        fs::create_directories(made.dir);
        made.good = made.dir / "good.md";
        write_file(made.good, good_markdown);
        const fs::path output = made.dir / "alone.jsonl";
        if (!app::run_extract(batch_args({made.good.string()}, output, 1)).ok())
            std::abort();
        made.alone = read_file(output);
        if (made.alone.empty())
            std::abort();
        return made;
    }();
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const Setup& state = setup();
    const std::string_view extension = extensions[data[0] % extensions.size()];
    const fs::path hostile = state.dir / ("hostile." + std::string(extension));
    write_file(hostile, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const fs::path output = state.dir / "batch.jsonl";
    (void)app::run_extract(
        batch_args({state.good.string(), hostile.string(), state.good.string()}, output, 2));
    const std::string written = read_file(output);

    if (occurrences(written, state.alone) != 2)
        __builtin_trap();
    std::size_t hostile_records = 0;
    std::size_t start = 0;
    while (start < written.size()) {
        std::size_t end = written.find('\n', start);
        if (end == std::string::npos)
            __builtin_trap();  // every record ends its line
        const std::string_view line(written.data() + start, end - start);
        if (!app::read_json(line))
            __builtin_trap();
        if (line.find(hostile.string()) != std::string_view::npos)
            ++hostile_records;
        start = end + 1;
    }
    if (hostile_records == 0)
        __builtin_trap();  // neither records nor an error for the hostile file
    return 0;
}
