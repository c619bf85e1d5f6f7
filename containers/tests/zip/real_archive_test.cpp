// Archives written by python3's zipfile module rather than by our own
// builder, so the reader meets another writer's layout: ZIP64 local extra
// fields, data descriptors, UTF-8 names, real DEFLATE output.
#include "containers/src/zip/archive.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Passed to posix_spawn so the child gets this process's environment. POSIX leaves the declaration
// to the program.
extern char** environ;

namespace zarn::containers {
namespace real_archive_test {

// A full path, since posix_spawn, unlike posix_spawnp, does not search PATH.
constexpr const char* python = "/usr/bin/python3";

constexpr const char* script = R"PY(
import os, sys, zipfile
out = sys.argv[1]

with zipfile.ZipFile(os.path.join(out, 'zip64.zip'), 'w') as z:
    with z.open(zipfile.ZipInfo('stored.txt'), 'w', force_zip64=True) as f:
        f.write(b'stored text')
    info = zipfile.ZipInfo('dir/deflated.xml')
    info.compress_type = zipfile.ZIP_DEFLATED
    with z.open(info, 'w', force_zip64=True) as f:
        f.write(' '.join(str(i) for i in range(3000)).encode())
    z.writestr('caf\u00e9.txt', 'unicode name')

with zipfile.ZipFile(os.path.join(out, 'damaged.zip'), 'w') as z:
    z.writestr('../evil.txt', 'escape')
    z.writestr('crc.txt', 'hello crc')
    z.writestr('bomb.bin', bytes(11_000_000), compress_type=zipfile.ZIP_DEFLATED)
data = bytearray(open(os.path.join(out, 'damaged.zip'), 'rb').read())
at = data.index(b'hello crc')
data[at] = ord('j')
open(os.path.join(out, 'damaged.zip'), 'wb').write(data)
)PY";

// Returns no bytes when the file cannot be opened, which the tests catch by requiring a non-empty
// result.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    std::uint8_t buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

// Runs the script anew for each test, in a temporary directory of its own, so the tests share no
// files.
class ZipRealArchives : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here ends SetUp and keeps the test body from running. m_dir is still empty
        // then, which TearDown relies on.
        if (access(python, X_OK) != 0)
            GTEST_SKIP() << python << " is missing";
        std::string pattern = (std::filesystem::temp_directory_path() / "zarn-zip-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer. m_dir is
        // set right afterwards, before Python starts, so the directory is removed even if the
        // script fails.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        std::string dir = m_dir.string();
        char* argv[] = {const_cast<char*>(python), const_cast<char*>("-c"), const_cast<char*>(script), dir.data(),
                        nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, python, nullptr, nullptr, argv, environ), 0);
        int status = 0;
        // Waiting makes sure the archives are complete before a test reads them. A child killed by
        // a signal counts as a failure too, as does a non-zero exit status.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "python3 failed";
    }
    void TearDown() override {
        if (!m_dir.empty()) {
            // The error_code overload keeps a failed removal from throwing out of TearDown.
            std::error_code ignored;
            std::filesystem::remove_all(m_dir, ignored);
        }
    }

    std::filesystem::path m_dir;
};

std::string as_text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(ZipRealArchives, Zip64StoredDeflatedAndUtf8Names) {
    auto bytes = read_file(m_dir / "zip64.zip");
    ASSERT_FALSE(bytes.empty());
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto opened = zip_open(bytes, sink, default_zip_limits);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const ZipArchive& archive = opened.value();
    ASSERT_EQ(archive.entries().size(), 3u);

    const ZipEntry* stored = find_entry(archive, "stored.txt");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->method, ZipMethod(ZipStored{}));
    auto stored_text = read_entry_text(archive, *stored);
    ASSERT_TRUE(stored_text.ok()) << stored_text.error().text();
    EXPECT_EQ(stored_text.value(), "stored text");

    // The stored name is dir/deflated.xml; the changed case makes this a check of the
    // case-insensitive lookup as well.
    const ZipEntry* deflated = find_entry_ci(archive, "DIR/Deflated.XML");
    ASSERT_NE(deflated, nullptr);
    EXPECT_EQ(deflated->method, ZipMethod(ZipDeflate{}));
    EXPECT_LT(deflated->compressed_size, deflated->uncompressed_size);
    auto xml = read_entry(archive, *deflated);
    ASSERT_TRUE(xml.ok()) << xml.error().text();
    // Rebuilds what the script joined, "0 1 2 ... 2999": 10,890 digits and 2,999 spaces, 13,889
    // characters.
    std::string expected;
    for (int i = 0; i < 3000; ++i)
        expected += (i ? " " : "") + std::to_string(i);
    EXPECT_EQ(as_text(xml.value()), expected);

    const ZipEntry* unicode = find_entry(archive, "caf\u00E9.txt");
    ASSERT_NE(unicode, nullptr);
    // Python's zipfile sets the UTF-8 flag for names that are not plain ASCII.
    EXPECT_TRUE(unicode->utf8_flag);
    EXPECT_TRUE(sink->warnings_snapshot().empty());
}

TEST_F(ZipRealArchives, TraversalCrcMismatchAndBomb) {
    auto bytes = read_file(m_dir / "damaged.zip");
    ASSERT_FALSE(bytes.empty());
    auto sink = std::make_shared<core::DiagnosticsCollector>();
    auto opened = zip_open(bytes, sink, default_zip_limits);
    ASSERT_TRUE(opened.ok()) << opened.error().text();
    const ZipArchive& archive = opened.value();

    // Taking the warnings empties the sink, so the CRC mismatch is the only one left to find after
    // crc.txt has been read.
    auto warnings = sink->take_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message, "path traversal in entry name: ../evil.txt");
    const ZipEntry* evil = find_entry(archive, "evil.txt");
    ASSERT_NE(evil, nullptr);
    EXPECT_EQ(as_text(read_entry(archive, *evil).value()), "escape");

    const ZipEntry* crc = find_entry(archive, "crc.txt");
    ASSERT_NE(crc, nullptr);
    auto patched = read_entry(archive, *crc);
    ASSERT_TRUE(patched.ok()) << patched.error().text();
    EXPECT_EQ(as_text(patched.value()), "jello crc");
    warnings = sink->take_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(core::warning_kind_name(warnings[0].kind), "ZipCrcMismatch");
    EXPECT_EQ(warnings[0].offset, crc->local_header_offset);
    // Only the start is compared, which leaves the two checksum values out of the test.
    EXPECT_TRUE(warnings[0].message.starts_with("CRC-32 mismatch for 'crc.txt': expected ")) << warnings[0].message;

    const ZipEntry* bomb = find_entry(archive, "bomb.bin");
    ASSERT_NE(bomb, nullptr);
    // Guards the division used to build the expected message. The ratio is computed from the entry
    // because the compressed size depends on the DEFLATE implementation that Python uses.
    ASSERT_GT(bomb->compressed_size, 0u);
    auto exploded = read_entry(archive, *bomb);
    ASSERT_FALSE(exploded.ok());
    EXPECT_EQ(exploded.error().text(), "resource limit: compression ratio " +
                                           std::to_string(bomb->uncompressed_size / bomb->compressed_size) +
                                           ":1 exceeds limit 100:1 for 'bomb.bin'\n  while reading ZIP entry 'bomb.bin'");
    // Without the ratio test the same entry inflates in full.
    auto unlimited = zip_open(bytes, nullptr, ZipLimits{262'144'000, 524'288'000, 0});
    // The zero in the third field of ZipLimits turns the ratio test off, while the other two
    // limits stay well above the 11,000,000 bytes to be read. This shows that the ratio alone
    // caused the refusal.
    ASSERT_TRUE(unlimited.ok());
    auto inflated = read_entry(unlimited.value(), *find_entry(unlimited.value(), "bomb.bin"));
    ASSERT_TRUE(inflated.ok()) << inflated.error().text();
    EXPECT_EQ(inflated.value(), std::vector<std::uint8_t>(11'000'000, 0));
}

}  // namespace real_archive_test
}  // namespace zarn::containers
