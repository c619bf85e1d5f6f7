// Hooks through the whole program: which pages each hook is asked about,
// what the requests carry, how answers end up in the output, and what a
// failing hook does to the run. The hooks are scripted by
// app/tests/data/hooks/runner/scripted_hook.py.
#include "app/tests/e2e/run_zarn.h"
#include "app/tests/format/temp_dir.h"
#include "pdf/tests/support/mini_pdf.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/types.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zarn::app::testing {
namespace hooks_test {

using nlohmann::json;

// A US letter PDF whose page i shows texts[i] in Helvetica, ten words a line.
std::string pdf_with_pages(const std::vector<std::string>& texts) {
    pdf::testing::MiniPdf pdf;
    const std::uint32_t pages_number = 2;
    const std::uint32_t font = 3;
    std::string kids;
    for (std::size_t i = 0; i < texts.size(); ++i)
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    pdf.object("<< /Type /Catalog /Pages 2 0 R >>");
    pdf.object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(texts.size()) + " >>", pages_number);
    pdf.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", font);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::istringstream words(texts[i]);
        std::string content = "BT /F1 10 Tf 12 TL 72 720 Td";
        std::string word;
        int in_line = 0;
        std::string line;
        while (words >> word) {
            line += (line.empty() ? "" : " ") + word;
            if (++in_line == 10) {
                content += " (" + line + ") ' ";
                line.clear();
                in_line = 0;
            }
        }
        if (!line.empty())
            content += " (" + line + ") '";
        content += " ET";
        pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
                   "/Contents " +
                       std::to_string(5 + 2 * i) + " 0 R >>",
                   std::uint32_t(4 + 2 * i));
        pdf.object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                   std::uint32_t(5 + 2 * i));
    }
    pdf.xref_table();
    return pdf.bytes();
}

std::string words(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += (i ? " w" : "w") + std::to_string(i);
    return text;
}

const std::string hook_program = source_file("app/tests/data/hooks/runner/scripted_hook.py");

json handshake(const std::vector<std::string>& capabilities, const std::vector<std::string>& needs) {
    return {{"protocol", "zarn-hook-v1"}, {"capabilities", capabilities}, {"needs", needs}, {"provides", json::array()}};
}

// The command of a scripted hook, its script written into the directory.
std::string scripted(const TempDir& dir, const std::string& name, const json& script) {
    return hook_program + " " + dir.write(name + ".json", script.dump());
}

// The requests a hook logged, and the image notes after them.
std::vector<json> logged(const std::string& path) {
    std::vector<json> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(json::parse(line));
    return lines;
}

// Whether every process id in the file has ended (none is left running or
// waiting to be reaped: zarn is gone, so a hook it left would be running).
bool processes_gone(const std::string& pid_file) {
    std::ifstream in(pid_file);
    pid_t pid = 0;
    bool any = false;
    while (in >> pid) {
        any = true;
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            return false;
    }
    return any;
}

// Runs zarn with its temporary directory inside `dir`, to see that a run
// leaves no page-image directory behind.
RunOutput run_hooked(const TempDir& dir, const std::vector<std::string>& arguments) {
    const std::string tmp = dir.path("tmp");
    std::filesystem::create_directories(tmp);
    RunOptions options = bounded(60);
    options.environment.push_back({"TMPDIR", tmp});
    return run_zarn(arguments, options);
}

bool temporary_directory_empty(const TempDir& dir) { return std::filesystem::is_empty(dir.path("tmp")); }

std::vector<std::uint64_t> pages_asked(const std::string& log) {
    std::vector<std::uint64_t> pages;
    for (const json& line : logged(log))
        if (line.contains("page_index"))
            pages.push_back(line["page_index"].get<std::uint64_t>());
    return pages;
}

// OCR hooks are asked about pages with fewer than ten words, unless every
// page is wanted; layout hooks about every page.
TEST(HooksE2e, PagesAskedByPhase) {
    TempDir dir;
    const std::string doc = dir.write("doc.pdf", pdf_with_pages({words(50), words(3), words(12)}));
    struct Case {
        const char* name;
        const char* capability;
        bool ocr_all;
        std::vector<std::uint64_t> pages;
    };
    const Case cases[] = {
        {"ocr", "ocr", false, {1}},
        {"ocr, all pages", "ocr", true, {0, 1, 2}},
        {"layout", "layout", false, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Hook commands split at white space: file names without it.
        const std::string name = std::to_string(&c - cases);
        const std::string log = dir.path(name + ".log");
        const std::string hook = scripted(dir, name, {{"handshake", handshake({c.capability}, {"text"})}, {"log", log}});
        std::vector<std::string> arguments{"-j", "--hook", hook, doc};
        if (c.ocr_all)
            arguments.insert(arguments.begin(), "--ocr-all");
        RunOutput run = run_zarn(arguments, bounded(60));
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(pages_asked(log), c.pages);
    }
}

// A hook that needs images finds each page rendered at 300 dpi before its
// request, in a directory that is gone once the run ends; its spans become
// a paragraph and raw spans in the page's own orientation. Pages: an empty
// generated page and a scan made by tiff2pdf, both US letter.
TEST(HooksE2e, PageImagesForHooksThatNeedThem) {
    TempDir dir;
    const std::string docs[] = {dir.write("doc.pdf", pdf_with_pages({""})),
                                source_file("pdf/tests/data/bilevel/g4_tiff2pdf.pdf")};
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc);
        const std::string log = dir.path("ocr.log");
        std::filesystem::remove(log);
        const json answer = {{"spans", {{{"text", "Hello"}, {"bbox", {72, 80, 140, 92}}}}}};
        const std::string hook = scripted(
            dir, "ocr", {{"handshake", handshake({"ocr"}, {"image"})}, {"log", log}, {"answers", {answer}}});
        RunOutput run = run_zarn({"-j", "--raw-spans", "--hook", hook, doc}, bounded(60));
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const std::vector<json> lines = logged(log);
        ASSERT_EQ(lines.size(), 2u);
        const json& request = lines[0];
        EXPECT_EQ(request["page_index"], 0);
        EXPECT_EQ(request["dpi"], 300);
        EXPECT_EQ(request["width"], 612);
        EXPECT_EQ(request["height"], 792);
        const std::filesystem::path image = request["image_path"].get<std::string>();
        EXPECT_EQ(image.filename(), "page-0.png");
        EXPECT_EQ(image.parent_path().filename().string().rfind("zarn-render-", 0), 0u);
        EXPECT_EQ(lines[1]["image_exists"], true);
        EXPECT_EQ(lines[1]["image_size"], json({2550, 3300}));
        EXPECT_FALSE(std::filesystem::exists(image.parent_path()));

        const json output = json::parse(run.out);
        int paragraphs = 0;
        for (const json& block : output["content"])
            if (block["type"] == "paragraph" && block.dump().find("\"Hello\"") != std::string::npos)
                ++paragraphs;
        EXPECT_EQ(paragraphs, 1);
        int spans = 0;
        for (const json& span : output["presentation"]["raw_spans"])
            if (span["text"] == "Hello") {
                ++spans;
                EXPECT_EQ(span["bbox"], json({{"x_min", 72}, {"y_min", 700}, {"x_max", 140}, {"y_max", 712}}))
                    << span.dump();
            }
        EXPECT_EQ(spans, 1);
    }
}

// A layout hook's regions become blocks of the page and its labels
// metadata properties; every page gets one request.
TEST(HooksE2e, LayoutAnswersMergeIntoTheDocument) {
    TempDir dir;
    const std::string doc = dir.write("doc.pdf", pdf_with_pages({words(20), words(20)}));
    const std::string log = dir.path("layout.log");
    const json answer = {{"regions", {{{"label", "heading"}, {"text", "Found title"}, {"bbox", {72, 60, 300, 80}}}}},
                         {"labels", {{"kind", "report"}}}};
    const std::string hook = scripted(
        dir, "layout", {{"handshake", handshake({"layout"}, {"blocks", "text"})}, {"log", log}, {"answers", {answer}}});
    RunOutput run = run_zarn({"-j", "--hook", hook, doc}, bounded(60));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(pages_asked(log), (std::vector<std::uint64_t>{0, 1}));
    for (const json& request : logged(log)) {
        EXPECT_TRUE(request["blocks"].is_array());
        EXPECT_TRUE(request["text"].is_string());
    }
    const json output = json::parse(run.out);
    int headings = 0;
    for (const json& block : output["content"])
        if (block["type"] == "heading" && block.dump().find("Found title") != std::string::npos)
            ++headings;
    EXPECT_EQ(headings, 2);
    const json& properties = output["metadata"]["properties"];
    ASSERT_TRUE(properties.contains("hook.label.kind")) << properties.dump();
    EXPECT_NE(properties["hook.label.kind"].dump().find("report"), std::string::npos);
}

// How a failing hook ends the run: the document fails only when every
// request failed, with the hook's own message first.
TEST(HooksE2e, FailingHooks) {
    TempDir dir;
    const std::string empty_page = dir.write("empty.pdf", pdf_with_pages({""}));
    const std::string two_pages = dir.write("two.pdf", pdf_with_pages({"", ""}));
    struct Case {
        const char* name;
        json script;
        std::string doc;
        int status;
        std::vector<std::string> messages;  // each found in standard error
    };
    const Case cases[] = {
        {"not json at the handshake",
         {{"handshake", "hello"}},
         empty_page,
         1,
         {": first output line is not valid JSON, marking hook as dead\n",
          "running hooks: all hook invocations failed"}},
        {"another protocol",
         {{"handshake", {{"protocol", "zarn-hook-v0"}}}},
         empty_page,
         1,
         {": protocol mismatch: expected 'zarn-hook-v1', got 'zarn-hook-v0'. Update your hook script to emit "
          "\"protocol\": \"zarn-hook-v1\". Marking hook dead.\n"}},
        {"three answers that are not JSON",
         {{"handshake", handshake({"layout"}, {"text"})}, {"answers", {"x", "x", "x"}}},
         dir.write("three.pdf", pdf_with_pages({"", "", ""})),
         1,
         {": 3 consecutive invalid responses, killing hook\n"}},
        {"an empty answer resets the count",
         {{"handshake", handshake({"layout"}, {"text"})}, {"answers", {"x", "x", "{}", "x"}}},
         dir.write("four.pdf", pdf_with_pages({"", "", "", ""})),
         0,
         {": invalid JSON for page 3: "}},
        {"exits after the first answer",
         {{"handshake", handshake({"layout"}, {"text"})}, {"exit_at", 1}},
         two_pages,
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pids = dir.path("pids" + std::to_string(&c - cases));
        json script = c.script;
        script["pid_file"] = pids;
        script["handshake"] = c.script["handshake"];
        const std::string hook = scripted(dir, "hook", script);
        RunOutput run = run_hooked(dir, {"-j", "--hook-timeout", "30", "--hook", hook, c.doc});
        EXPECT_EQ(run.exit_status, c.status) << run.err;
        EXPECT_TRUE(processes_gone(pids));
        EXPECT_TRUE(temporary_directory_empty(dir));
        for (const std::string& message : c.messages)
            EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        // A failed document is not written, though a record of its error
        // may stand in its place.
        if (c.status != 0)
            EXPECT_EQ(run.out.find("\"content\""), std::string::npos) << run.out;
        else
            EXPECT_FALSE(run.out.empty());
    }
}

// A hook that stops answering is killed after the time-out and leaves no
// process behind: the run ends long before the hook's own 300-second sleep
// would. The time-out also bounds the handshake, so it leaves room for a
// busy machine's slow interpreter start-up.
TEST(HooksE2e, SilentHookIsKilledAfterItsTimeOut) {
    TempDir dir;
    const std::string doc = dir.write("doc.pdf", pdf_with_pages({""}));
    const std::string pids = dir.path("pids");
    const std::string hook = scripted(
        dir, "hook", {{"handshake", handshake({"layout"}, {"image"})}, {"sleep_at", 0}, {"pid_file", pids}});
    const auto start = std::chrono::steady_clock::now();
    const int timeout = 10;
    RunOutput run = run_hooked(dir, {"-j", "--hook-timeout", std::to_string(timeout), "--hook", hook, doc});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.exit_status, 1) << run.err;
    EXPECT_NE(run.err.find(": timed out reading response for page 0"), std::string::npos) << run.err;
    EXPECT_LT(seconds, timeout + 30);
    EXPECT_TRUE(processes_gone(pids));
    EXPECT_TRUE(temporary_directory_empty(dir));
}

// A program that prints no handshake is found out by the handshake's own
// time-out of 5 seconds, not the 60 of each page: the run ends in seconds,
// with one line naming the program and saying what a hook must print, and
// the scanned page, which no hook answered, fails the document.
TEST(HooksE2e, ProgramWithoutHandshakeFailsFast) {
    const std::string scan = source_file("pdf/tests/data/bilevel/g4_tiff2pdf.pdf");
    for (const std::string program : {"cat", "sleep 100"}) {
        SCOPED_TRACE(program);
        const auto start = std::chrono::steady_clock::now();
        RunOutput run = run_zarn({"--ocr", program, scan}, bounded(60));
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(run.exit_status, 1) << run.err;
        EXPECT_LT(seconds, 15);
        const std::string name = program.substr(0, program.find(' '));
        EXPECT_NE(run.err.find("hook " + name +
                               ": no handshake within 5 s, killing it: a hook must first print a line such as "
                               R"({"protocol":"zarn-hook-v1","capabilities":["ocr"],"needs":["image"],)"
                               R"("provides":["spans"]} (see docs/hooks.md))" "\n"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("running hooks: all hook invocations failed"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

// The handshake's time-out is not the page's: a hook that takes two seconds
// to print its handshake is used even when each page may take only one.
TEST(HooksE2e, HandshakeTimeOutIsApartFromThePageTimeOut) {
    TempDir dir;
    const std::string doc = dir.write("doc.pdf", pdf_with_pages({""}));
    const std::string answer = R"({"labels":{"late":"yes"}})";
    const std::string hook = dir.write("slow_start.sh", "#!/bin/sh\nsleep 2\necho '" +
                                                            handshake({"layout"}, {"text"}).dump() +
                                                            "'\nwhile read -r line; do echo '" + answer + "'; done\n");
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    RunOutput run = run_zarn({"-j", "--hook-timeout", "1", "--hook", hook, doc}, bounded(60));
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(json::parse(run.out)["metadata"]["properties"]["hook.label.late"], "yes") << run.out;
}

// The example hooks of docs/hooks.md, run as the guide shows them.
TEST(HooksE2e, ExampleHooksOfTheGuide) {
    TempDir dir;
    const auto paragraphs = [](const json& output) {
        std::vector<std::string> texts;
        for (const json& block : output["content"])
            if (block["type"] == "paragraph")
                texts.push_back(block["content"][0]["text"].get<std::string>());
        return texts;
    };
    {
        SCOPED_TRACE("ocr_command.py");
        // Stands in for an OCR program: says whether it was given a PNG file,
        // and which.
        const std::string ocr = dir.write(
            "fake_ocr.py", "import os, sys\n"
                           "png = open(sys.argv[1], 'rb').read(8) == b'\\x89PNG\\r\\n\\x1a\\n'\n"
                           "print('a PNG image' if png else 'not a PNG image')\n"
                           "print('   ')\n"
                           "print(os.path.basename(sys.argv[1]))\n");
        const std::string doc = dir.write("scan.pdf", pdf_with_pages({words(12), ""}));
        const std::string hook =
            "/usr/bin/python3 " + source_file("examples/hooks/ocr_command.py") + " /usr/bin/python3 " + ocr + " {image}";
        RunOutput run = run_zarn({"-j", "--raw-spans", "--ocr", hook, doc}, bounded(60));
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const json output = json::parse(run.out);
        // The page with twelve words is not sent to OCR and keeps its own
        // text; the textless page gets the two lines as its paragraphs.
        const std::vector<std::string> texts = paragraphs(output);
        ASSERT_GE(texts.size(), 3u);
        for (std::size_t i = 0; i + 2 < texts.size(); ++i)
            EXPECT_EQ(texts[i].rfind("w", 0), 0u) << texts[i];
        EXPECT_EQ(texts[texts.size() - 2], "a PNG image");
        EXPECT_EQ(texts.back(), "page-1.png");
        int spans = 0;
        for (const json& span : output["presentation"]["raw_spans"])
            spans += span["text"] == "a PNG image" || span["text"] == "page-1.png";
        EXPECT_EQ(spans, 2);
    }
    {
        SCOPED_TRACE("caps_headings.py");
        const std::string doc = dir.write("report.md", "INTRODUCTION\n\nThe first part.\n\nNOT A HEADING.\n\n"
                                                        "Mixed Case Line\n\nDATA, 2024 EDITION\n");
        const std::string hook = "/usr/bin/python3 " + source_file("examples/hooks/caps_headings.py") + " 3";
        RunOutput run = run_zarn({"-j", "--hook", hook, doc}, bounded(60));
        ASSERT_EQ(run.exit_status, 0) << run.err;
        const json output = json::parse(run.out);
        std::vector<std::string> headings;
        for (const json& block : output["content"])
            if (block["type"] == "heading") {
                EXPECT_EQ(block["level"], 3);
                headings.push_back(block["content"][0]["text"].get<std::string>());
            }
        EXPECT_EQ(headings, (std::vector<std::string>{"INTRODUCTION", "DATA, 2024 EDITION"}));
        EXPECT_EQ(paragraphs(output),
                  (std::vector<std::string>{"The first part.", "NOT A HEADING.", "Mixed Case Line"}));
    }
    {
        SCOPED_TRACE("the guide's minimal hook");
        const std::string guide = read_source_file("docs/hooks.md");
        const std::size_t start = guide.find("```python\n");
        ASSERT_NE(start, std::string::npos);
        const std::size_t code = start + std::string("```python\n").size();
        const std::string hook = dir.write("count_words.py", guide.substr(code, guide.find("```", code) - code));
        std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
        const std::string doc = dir.write("notes.md", "# Notes\n\none two three\n");
        RunOutput run = run_zarn({"-j", "--hook", hook, doc}, bounded(60));
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(json::parse(run.out)["metadata"]["properties"]["hook.label.words"], "4") << run.out;
    }
}

// A hook that cannot start fails the document at once, and the hook
// started before it is not left running.
TEST(HooksE2e, StartFailureStopsTheHooksAlreadyStarted) {
    TempDir dir;
    const std::string doc = dir.write("doc.pdf", pdf_with_pages({""}));
    const std::string pids = dir.path("pids");
    const std::string good = scripted(dir, "good", {{"handshake", handshake({"layout"}, {"text"})}, {"pid_file", pids}});
    const std::string missing = dir.path("no-such-hook");
    RunOutput run = run_hooked(dir, {"-j", "--hook", good, "--hook", missing, doc});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.err.find("initializing hooks: spawning hook #1 (" + missing + "): spawning hook '" + missing +
                           "': No such file or directory"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(processes_gone(pids));
}

// Under --jobs every document renders into a directory of its own.
TEST(HooksE2e, JobsKeepTheirImagesApart) {
    TempDir dir;
    std::vector<std::string> arguments{"-J", "--jobs", "4"};
    // Every document's hook appends to one log, a line per write.
    const std::string log = dir.path("all.log");
    const std::string hook = scripted(dir, "ocr", {{"handshake", handshake({"ocr"}, {"image"})}, {"log", log}});
    arguments.insert(arguments.end(), {"--hook", hook});
    for (int i = 0; i < 8; ++i)
        arguments.push_back(dir.write("doc" + std::to_string(i) + ".pdf", pdf_with_pages({""})));
    RunOutput run = run_zarn(arguments, bounded(120));
    EXPECT_EQ(run.exit_status, 0) << run.err;
    std::set<std::string> directories;
    for (const json& line : logged(log)) {
        if (line.contains("image_path"))
            directories.insert(std::filesystem::path(line["image_path"].get<std::string>()).parent_path());
        if (line.contains("image_exists")) {
            EXPECT_EQ(line["image_exists"], true);
        }
    }
    EXPECT_EQ(directories.size(), 8u);
    for (const std::string& directory : directories)
        EXPECT_FALSE(std::filesystem::exists(directory)) << directory;
}

// A page's image is rendered just before its request and removed once the
// answer is merged: at each request the directory holds that page alone.
TEST(HooksE2e, PageImagesExistOnlyWhileTheirPageIsAsked) {
    TempDir dir;
    const std::string doc = dir.write("doc.pdf", pdf_with_pages({"", "", ""}));
    const std::string log = dir.path("ocr.log");
    const std::string hook = scripted(dir, "ocr", {{"handshake", handshake({"ocr"}, {"image"})}, {"log", log}});
    RunOutput run = run_hooked(dir, {"-j", "--ocr-all", "--hook", hook, doc});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::vector<std::vector<std::string>> seen;
    for (const json& line : logged(log))
        if (line.contains("images_in_dir"))
            seen.push_back(line["images_in_dir"].get<std::vector<std::string>>());
    const std::vector<std::vector<std::string>> expected = {{"page-0.png"}, {"page-1.png"}, {"page-2.png"}};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(temporary_directory_empty(dir));
}

// A run stopped by a signal while a hook works on a page leaves no page
// image directory behind, and ends by that signal.
TEST(HooksE2e, SignalStoppedRunRemovesItsPageImages) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        const std::string tmp = dir.path("tmp");
        std::filesystem::create_directories(tmp);
        const std::string doc = dir.write("doc.pdf", pdf_with_pages({"", ""}));
        const std::string log = dir.path("ocr.log");
        const std::string pids = dir.path("pids");
        const std::string hook = scripted(dir, "ocr",
                                          {{"handshake", handshake({"ocr"}, {"image"})},
                                           {"log", log},
                                           {"sleep_at", 0},
                                           {"pid_file", pids}});
        const std::string out = dir.path("out.json");
        const std::vector<std::string> arguments = {ZARN_BINARY, "-j", "-o", out, "--hook", hook, doc};
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        RunOptions options;
        options.environment.push_back({"TMPDIR", tmp});
        std::vector<std::string> environment_text = child_environment(options);
        std::vector<char*> envp;
        for (std::string& text : environment_text)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
        // The hook logs its first request (with the image) before it sleeps.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (logged(log).size() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(logged(log).size(), 2u);
        EXPECT_FALSE(std::filesystem::is_empty(tmp));
        ::kill(pid, signal);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(std::filesystem::is_empty(tmp));
        // The hook the run left is not ours to wait for: end it.
        std::ifstream in(pids);
        for (pid_t hook_pid = 0; in >> hook_pid;)
            ::kill(hook_pid, SIGKILL);
    }
}

}  // namespace hooks_test
}  // namespace zarn::app::testing
