/*
 * Checks bounded reading of paths and open descriptors against real files, directories, devices,
 * pipes and FIFOs, comparing the bytes returned or the exact error text. The limit is inclusive:
 * an input of exactly that many bytes is returned, and one byte more is refused. A regular file is
 * refused by its size before it is read, so the message gives the full size, while an endless
 * source is read one byte past the limit and the message gives that count. Tests with a FIFO need
 * a writer thread running before the read starts, because opening either end waits for the other.
 */
#include "core/src/input_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarn::core {
namespace input_file_test {

namespace fs = std::filesystem;

// The braces select the iterator-range constructor, because iterators do not convert to a byte
// value; each character becomes one unsigned byte.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Gives each test a fresh directory of its own, so file names may repeat between tests.
class InputFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zarn-input-file-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so the string holds the real name only
        // after this call. On failure the assertion returns before m_directory is set, and
        // TearDown then has an empty path and removes nothing.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_directory = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw for file system errors, so a leftover
        // directory cannot turn a passing test into a failing one.
        fs::remove_all(m_directory, ignored);
    }

    std::string write_file(const std::string& name, std::string_view content) {
        std::string path = (m_directory / name).string();
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before the path is handed out. Opening truncates, so a loop can
        // reuse one name for several contents.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Only creates the FIFO and opens neither end; the test must start its writer before it reads.
    std::string make_fifo(const std::string& name) {
        std::string path = (m_directory / name).string();
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return path;
    }

    fs::path m_directory;
};

TEST_F(InputFile, ReadsFilesUpToAndIncludingTheLimit) {
    struct Case {
        std::string_view content;
        std::uint64_t max_size;
    };
    // Covers the edges of the limit: an empty file passes a limit of 0, and ten bytes pass a limit
    // of 10. With UINT64_MAX, a bound computed as the limit plus one would wrap to 0, so the case
    // proves that the content still arrives whole.
    const Case cases[] = {
        {"", 0},
        {"", 10},
        {"0123456789", 10},
        {"0123456789", 11},
        {"0123456789", UINT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.content.size() << " bytes, limit " << c.max_size);
        std::string path = write_file("input.bin", c.content);
        auto bytes = read_input_file(path, c.max_size, "RTF");
        ASSERT_TRUE(bytes.ok()) << bytes.error().text();
        EXPECT_EQ(bytes.value(), bytes_of(c.content));
    }
}

TEST_F(InputFile, RefusesAFileAboveTheLimitWithoutASource) {
    std::string path = write_file("big.rtf", "01234567890");
    auto bytes = read_input_file(path, 10, "RTF");
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().text(), "RTF file too large (11 bytes, limit is 10 bytes)");
    // The refusal is a decision about size and not a failed system call, so no underlying error is
    // attached.
    EXPECT_EQ(bytes.error().source(), nullptr);
    EXPECT_TRUE(bytes.error().context().empty());
}

TEST_F(InputFile, RefusesAnOversizedFileByItsSizeBeforeReading) {
    // A sparse file far larger than memory: reading any of it would not end well.
    std::string path = write_file("sparse.doc", "");
    // The shift needs off_t because 36 bits do not fit an int. The result is 68719476736 bytes,
    // the size the message must show; a reader that had stopped at its bound would report
    // 268435457 instead.
    ASSERT_EQ(::truncate(path.c_str(), off_t(1) << 36), 0);
    auto bytes = read_input_file(path, 268'435'456, "DOC");
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().text(), "DOC file too large (68719476736 bytes, limit is 268435456 bytes)");
}

TEST_F(InputFile, ReportsFailuresToOpenOrReadWithTheSystemError) {
    struct Case {
        std::string path;
        int code;
        std::string_view description;
    };
    // The first path fails when it is opened. A directory can be opened for reading and fails only
    // at the read itself, so the two cases reach different system calls.
    const Case cases[] = {
        {(m_directory / "missing.odt").string(), ENOENT, "No such file or directory"},
        {m_directory.string(), EISDIR, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto bytes = read_input_file(c.path, 1000, "ODF");
        ASSERT_FALSE(bytes.ok());
        const Error& error = bytes.error();
        EXPECT_EQ(error.message(), "reading " + c.path);
        EXPECT_TRUE(error.context().empty());
        // The message alone names the path; the system's description comes from this source, and
        // text() joins the two with a colon. The pointer is null if the source has another type,
        // hence the assertion before it is used.
        const IoError* io = error.source_as<IoError>();
        ASSERT_NE(io, nullptr);
        EXPECT_EQ(io->code().value(), c.code);
        EXPECT_EQ(error.text(), "reading " + c.path + ": " + std::string(c.description));
    }
}

TEST_F(InputFile, CheckFailsAsTheReadWouldButReadsNoRegularFile) {
    std::string exact = write_file("exact.rtf", "0123456789");
    // A regular file that cannot be read from its start: only a check that
    // reads nothing passes it.
    const std::string unreadable = "/proc/self/mem";
    // Guards the premise of the second case below: if this read succeeded, a check that reads the
    // file would pass as well and the case would prove nothing.
    ASSERT_FALSE(read_input_file(unreadable, 1000, "RTF").ok());
    struct Case {
        std::string path;
        std::uint64_t max_size;
        std::string error;  // empty: the check passes
    };
    const Case cases[] = {
        {exact, 10, ""},
        {unreadable, 1000, ""},
        {exact, 9, "RTF file too large (10 bytes, limit is 9 bytes)"},
        {(m_directory / "missing.rtf").string(), 1000,
         "reading " + (m_directory / "missing.rtf").string() + ": No such file or directory"},
        // Files without a size are read under the bound, so their failures show too.
        {m_directory.string(), 1000, "reading " + m_directory.string() + ": Is a directory"},
        {"/dev/zero", 1000, "RTF file too large (1001 bytes, limit is 1000 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto checked = check_input_file(c.path, c.max_size, "RTF");
        // A passing check becomes an empty string, so success and failure compare through the same
        // expected field.
        EXPECT_EQ(checked.ok() ? std::string() : checked.error().text(), c.error);
    }
}

TEST_F(InputFile, ReadsAnEndlessDeviceOnlyOnePastTheLimit) {
    // The device never reports an end, so only the bound makes this call return. One byte past the
    // limit is enough to tell too large from exactly full, which is why the message says 1001.
    auto bytes = read_input_file("/dev/zero", 1000, "Markdown");
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().text(), "Markdown file too large (1001 bytes, limit is 1000 bytes)");
}

// Writes `count` bytes to the FIFO, or without end when count is 0, until the
// reader goes away. SIGPIPE is blocked in this thread only, so a closed reader
// shows as EPIPE here instead of ending the test program.
void feed_fifo(const std::string& path, std::size_t count) {
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    // Waits until the reader has opened its end.
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0)
        return;
    std::vector<char> block(4096, 'x');
    std::size_t written = 0;
    while (count == 0 || written < count) {
        // The last block is cut so that the total is exact: 150,000 bytes are 36 blocks of 4096
        // and a rest of 2544.
        std::size_t want = count == 0 ? block.size() : std::min(block.size(), count - written);
        ssize_t n = ::write(fd, block.data(), want);
        if (n <= 0)
            break;
        // A write may take fewer bytes than it was offered, so the count advances by what was
        // accepted.
        written += std::size_t(n);
    }
    ::close(fd);
}

TEST_F(InputFile, StopsReadingAnEndlessFifoOnePastTheLimit) {
    std::string path = make_fifo("endless");
    std::thread writer(feed_fifo, path, 0);
    // Larger than the pipe's buffer and the first read chunk, so the buffer grows.
    auto bytes = read_input_file(path, 200'000, "FIFO");
    // An endless writer leaves its loop only when a write fails, so this join returns only once
    // the reader has closed its end of the FIFO.
    writer.join();
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().text(), "FIFO file too large (200001 bytes, limit is 200000 bytes)");
}

TEST_F(InputFile, ReadsAFifoThatEndsAtTheLimit) {
    std::string path = make_fifo("finite");
    std::thread writer(feed_fifo, path, 150'000);
    // A FIFO has no size to consult, so after 150,000 bytes the reader must still meet the end of
    // the input to know that the limit was not passed.
    auto bytes = read_input_file(path, 150'000, "FIFO");
    writer.join();
    ASSERT_TRUE(bytes.ok()) << bytes.error().text();
    EXPECT_EQ(bytes.value(), std::vector<std::uint8_t>(150'000, 'x'));
}

TEST_F(InputFile, StreamReadUsesTheGivenNameAndLeavesTheDescriptorOpen) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Five bytes fit in the pipe's buffer, so the write returns although nothing reads yet. The
    // write end is closed before the read, otherwise the reader would wait for more and never see
    // the end.
    ASSERT_EQ(::write(ends[1], "hello", 5), 5);
    ::close(ends[1]);
    auto bytes = read_input_stream(ends[0], 5, "Markdown", "standard input");
    ASSERT_TRUE(bytes.ok()) << bytes.error().text();
    EXPECT_EQ(bytes.value(), bytes_of("hello"));
    // F_GETFD fails with -1 on a closed descriptor; 0 means it is still open, with no flags set,
    // as pipe() made it.
    EXPECT_EQ(::fcntl(ends[0], F_GETFD), 0);
    ::close(ends[0]);

    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "hello!", 6), 6);
    ::close(ends[1]);
    auto too_large = read_input_stream(ends[0], 5, "Markdown", "standard input");
    ::close(ends[0]);
    ASSERT_FALSE(too_large.ok());
    EXPECT_EQ(too_large.error().text(), "Markdown file too large (6 bytes, limit is 5 bytes)");
}

TEST_F(InputFile, StreamReadReportsErrorsUnderTheGivenName) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The write end cannot be read.
    auto bytes = read_input_stream(ends[1], 5, "Markdown", "standard input");
    ::close(ends[0]);
    ::close(ends[1]);
    ASSERT_FALSE(bytes.ok());
    EXPECT_EQ(bytes.error().text(), "reading standard input: Bad file descriptor");
}

TEST_F(InputFile, StreamReadOfAFileCountsOnlyTheBytesAfterItsPosition) {
    std::string path = write_file("partly-read.md", "header: skip|body");
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The part up to and including the bar is 13 bytes, which leaves the 4 bytes of "body". They
    // just meet the limit of 4, whereas the full size of 17 would be refused.
    ASSERT_EQ(::lseek(fd, 13, SEEK_SET), 13);
    auto bytes = read_input_stream(fd, 4, "Markdown", "standard input");
    ::close(fd);
    ASSERT_TRUE(bytes.ok()) << bytes.error().text();
    EXPECT_EQ(bytes.value(), bytes_of("body"));
}

// Reading in steps appends each step's bytes after the last, and only a read
// that met the end says so.
TEST_F(InputFile, ReadOntoGoesOnWhereTheLastReadStopped) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "hello world", 11), 11);
    ::close(ends[1]);
    struct Step {
        // Bounds the total the buffer may hold after the step, not the bytes added by it.
        std::uint64_t max_bytes;
        std::optional<std::uint64_t> expected;
        bool ended;
        std::string_view held;
    };
    // The third step adds three bytes to the five held and stops at its bound, so being short of
    // the expected 11 is no error there. The last step takes the remaining three and meets the end
    // at exactly 11.
    const Step steps[] = {
        {5, std::nullopt, false, "hello"},
        {3, std::nullopt, false, "hello"},  // already holds more: nothing read
        {8, 11, false, "hello wo"},
        {100, 11, true, "hello world"},
    };
    std::vector<std::uint8_t> bytes;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.max_bytes);
        auto ended = read_onto(ends[0], bytes, step.max_bytes, step.expected, "pipe");
        ASSERT_TRUE(ended.ok()) << ended.error().text();
        EXPECT_EQ(ended.value(), step.ended);
        EXPECT_EQ(bytes, bytes_of(step.held));
    }
    ::close(ends[0]);

    // A failed read keeps what came before it.
    int directory = ::open(m_directory.c_str(), O_RDONLY);
    ASSERT_GE(directory, 0);
    // The buffer holds 11 bytes against a bound of 100, so a read is really attempted and fails.
    auto failed = read_onto(directory, bytes, 100, std::nullopt, "dir");
    ::close(directory);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text(), "reading dir: Is a directory");
    EXPECT_EQ(bytes, bytes_of("hello world"));
}

// A file cut while it is read ends before the size it had when opened; its
// first part must not pass for the whole file.
TEST_F(InputFile, AFileThatEndsBeforeItsKnownSizeIsAnError) {
    std::string path = write_file("cut.doc", "0123456789");
    int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The buffer and the file position together imitate an earlier step that read four bytes. The
    // count of 10 in the error therefore includes bytes that were held before this call.
    std::vector<std::uint8_t> bytes = bytes_of("0123");
    ASSERT_EQ(::lseek(fd, 4, SEEK_SET), 4);
    auto cut = read_onto(fd, bytes, 100, 8192, "cut.doc");
    ::close(fd);
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error().text(), "reading cut.doc: the file ended after 10 of its 8192 bytes (cut short while being read)");
    EXPECT_EQ(bytes, bytes_of("0123456789"));

    // The size it still has reads whole.
    fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    bytes.clear();
    auto whole = read_onto(fd, bytes, 100, 10, "cut.doc");
    ::close(fd);
    ASSERT_TRUE(whole.ok()) << whole.error().text();
    EXPECT_TRUE(whole.value());
    EXPECT_EQ(bytes, bytes_of("0123456789"));
}

}  // namespace input_file_test
}  // namespace zarn::core
