// Every object and stream of files another writer produced, compared with
// what qpdf itself reads from them. qpdf rewrites one small file plainly,
// with object streams, linearized, and encrypted with each standard
// algorithm (with and without object streams, with a user password and with
// an empty one).
//
// Comparison: non-stream objects and stream dictionaries are parsed back
// from qpdf's --show-object output with our own object parser and compared
// structurally, with dictionary entries sorted by key (qpdf prints keys
// sorted; the file's order is not part of an object's meaning). Reals
// compare as numbers, strings and names by their bytes. Decoded stream data
// is compared byte for byte with --filtered-stream-data.
#include "pdf/src/document/open_document.h"

#include "pdf/src/parse/object_parser.h"
#include "pdf/src/resolve/resolver.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/tests/support/mini_pdf.h"
#include "pdf/tests/support/qpdf_tool.h"
#include "pdf/tests/support/recording_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace zarn::pdf {
namespace qpdf_objects_test {

namespace fs = std::filesystem;
using testing::MiniPdf;
using testing::qpdf_available;
using testing::read_file;
using testing::RecordingSink;
using testing::run_qpdf;
using testing::shell_quote;
using testing::TempDir;

// The exit status of a shell command, or -1.
int run_shell(const std::string& command) {
    int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A catalog with a metadata stream, one page with a font and content, an
// information dictionary with strings of every kind, and a stream whose
// dictionary holds a string.
std::string source_file() {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R /Metadata 7 0 R >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200.5] /Contents 4 0 R "
               "/Resources << /Font << /F1 5 0 R >> /XObject << /X1 8 0 R >> >> >>");
    pdf.stream("BT /F1 12 Tf 10 10 Td (Hello \\(world\\)) Tj ET\n");
    pdf.object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.object("<< /Title (Caf\xE9 \\(draft\\)) /Author <FEFF004100E9D83DDE00> /Subject (line\\nbreak) "
               "/Keywords [1 -2.25 true null /Odd#20Name] >>");
    pdf.stream("<?xpacket?><x:xmpmeta xmlns:x='adobe:ns:meta/'/>", "/Type /Metadata /Subtype /XML");
    pdf.stream("0 0 m 10 10 l S", "/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Name (form label)");
    pdf.xref_table("/Info 6 0 R");
    return pdf.bytes();
}

// Dictionary entries sorted by key, at every level.
PdfObject normalised(PdfObject object) {
    if (auto* array = std::get_if<PdfArray>(&object.value)) {
        for (auto& item : array->items)
            item = normalised(std::move(item));
    } else if (auto* dict = std::get_if<PdfDictionary>(&object.value)) {
        for (auto& entry : dict->entries)
            entry.value = normalised(std::move(entry.value));
        std::sort(dict->entries.begin(), dict->entries.end(),
                  [](const auto& a, const auto& b) { return a.key < b.key; });
    } else if (auto* stream = std::get_if<PdfStream>(&object.value)) {
        PdfObject dict = normalised(PdfObject(std::move(stream->dict)));
        return dict;
    }
    return object;
}

std::optional<PdfObject> parse_shown(std::string text) {
    constexpr std::string_view stream_prefix = "Object is stream.  Dictionary:\n";
    if (text.rfind(stream_prefix, 0) == 0)
        text.erase(0, stream_prefix.size());
    PdfObjectParser parser(std::string_view(text), nullptr);
    auto parsed = parser.parse_object();
    if (!parsed.ok())
        return std::nullopt;
    return normalised(std::move(parsed).value());
}

struct Listed {
    ObjRef ref;
    PdfObject object;
    std::optional<std::string> data;  // decoded, for streams
};

// Every object the cross-reference data lists, resolved, with its decoded
// data; warnings (not informational records) are counted.
struct Listing {
    std::vector<Listed> objects;
    std::vector<std::string> failures;
    std::vector<PdfWarning> warnings;
};

core::Result<Listing, PdfError> list_objects(const std::string& bytes, std::optional<std::string> password) {
    auto sink = std::make_shared<RecordingSink>();
    PdfOpenOptions options;
    options.password = std::move(password);
    options.diagnostics = sink;
    ZARN_TRY_ASSIGN(PdfDocument document,
                    open_pdf_document(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), options));
    PdfResolver& resolver = *document.resolver;
    std::vector<ObjRef> refs;
    for (const auto& [number, entry] : resolver.xref.rows()) {
        if (const auto* in_use = std::get_if<xref::InUse>(&entry.value))
            refs.push_back(ObjRef{number, in_use->gen});
        else if (std::holds_alternative<xref::Compressed>(entry.value))
            refs.push_back(ObjRef{number, 0});
    }
    std::sort(refs.begin(), refs.end(), [](ObjRef a, ObjRef b) { return a.num < b.num; });

    Listing listing;
    for (ObjRef ref : refs) {
        auto object = resolve_object(resolver, ref);
        if (!object.ok()) {
            listing.failures.push_back(reference_text(ref) + ": " + object.error().text());
            continue;
        }
        Listed listed{ref, object.value(), std::nullopt};
        if (const auto* stream = std::get_if<PdfStream>(&object.value().value)) {
            auto data = decode_stream_data(resolver, *stream, ref);
            if (!data.ok()) {
                listing.failures.push_back(reference_text(ref) + " data: " + data.error().text());
                continue;
            }
            listed.data = std::string(data.value().begin(), data.value().end());
        }
        listing.objects.push_back(std::move(listed));
    }
    for (auto& record : sink->records) {
        if (record.level == core::WarningLevel::Warning)
            listing.warnings.push_back(std::move(record));
    }
    return listing;
}

struct Variant {
    std::string name;
    std::vector<std::string> options;  // qpdf options before the files
    std::string password;       // opens the file ("" for none)
    bool has_user_password = false;
};

class QpdfObjects : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<TempDir>("zarn_qpdf_objects");
        testing::write_file(*s_dir / "source.pdf", source_file());
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    void SetUp() override {
        if (!qpdf_available())
            GTEST_SKIP() << "qpdf is not on PATH";
    }

    // The variant's file, written by qpdf.
    static fs::path make(const Variant& variant) {
        fs::path out = *s_dir / (variant.name + ".pdf");
        std::vector<std::string> arguments = variant.options;
        arguments.push_back((*s_dir / "source.pdf").string());
        arguments.push_back(out.string());
        EXPECT_TRUE(run_qpdf(arguments)) << variant.name;
        return out;
    }

    // Compares every listed object with qpdf's view of it; one shell runs
    // all of the file's qpdf calls.
    static void compare_with_qpdf(const fs::path& file, const std::string& password, const Listing& listing) {
        fs::path shown = *s_dir / "shown";
        fs::remove_all(shown);
        fs::create_directories(shown);
        std::string script;
        std::string base = "qpdf --password=" + shell_quote(password) + " " + shell_quote(file.string());
        for (const Listed& listed : listing.objects) {
            std::string n = std::to_string(listed.ref.num);
            script += base + " --show-object=" + n + " >" + shell_quote((shown / (n + ".obj")).string()) +
                      " 2>/dev/null;";
            if (listed.data) {
                script += base + " --show-object=" + n + " --filtered-stream-data >" +
                          shell_quote((shown / (n + ".data")).string()) + " 2>/dev/null;";
            }
        }
        run_shell(script);
        for (const Listed& listed : listing.objects) {
            SCOPED_TRACE(reference_text(listed.ref));
            std::string n = std::to_string(listed.ref.num);
            auto theirs = parse_shown(read_file(shown / (n + ".obj")));
            ASSERT_TRUE(theirs.has_value()) << read_file(shown / (n + ".obj"));
            EXPECT_EQ(display(normalised(listed.object)), display(*theirs));
            EXPECT_EQ(normalised(listed.object), *theirs);
            if (listed.data) {
                EXPECT_EQ(*listed.data, read_file(shown / (n + ".data")));
            }
        }
    }

    static void check_variant(const Variant& variant) {
        SCOPED_TRACE(variant.name);
        fs::path file = make(variant);
        std::string bytes = read_file(file);
        auto opened = variant.password.empty() ? list_objects(bytes, std::nullopt)
                                               : list_objects(bytes, variant.password);
        ASSERT_TRUE(opened.ok()) << opened.error().text();
        const Listing& listing = opened.value();
        EXPECT_TRUE(listing.failures.empty()) << listing.failures.front();
        EXPECT_TRUE(listing.warnings.empty()) << testing::describe(listing.warnings);
        ASSERT_GE(listing.objects.size(), 8u);
        compare_with_qpdf(file, variant.password, listing);
    }

    static std::unique_ptr<TempDir> s_dir;
};

std::unique_ptr<TempDir> QpdfObjects::s_dir;

TEST_F(QpdfObjects, PlainFiles) {
    const Variant variants[] = {
        {"plain", {}, ""},
        {"object-streams", {"--object-streams=generate"}, ""},
        {"linearized", {"--linearize"}, ""},
        {"linearized-object-streams", {"--linearize", "--object-streams=generate"}, ""},
    };
    for (const auto& variant : variants)
        check_variant(variant);
}

struct Algorithm {
    std::string name;
    std::vector<std::string> key;  // the --encrypt key length and options
};

const Algorithm algorithms[] = {
    {"rc4-40", {"40", "--"}},
    {"rc4-128", {"128", "--use-aes=n", "--"}},
    {"aes-128", {"128", "--use-aes=y", "--"}},
    {"aes-128-clear-metadata", {"128", "--use-aes=y", "--cleartext-metadata", "--"}},
    {"aes-256-r6", {"256", "--"}},
    {"aes-256-r5", {"256", "--force-R5", "--"}},
};

std::vector<std::string> encrypt_options(const Algorithm& algorithm, const std::string& user, bool object_streams) {
    std::vector<std::string> options = {"--allow-weak-crypto"};
    if (object_streams)
        options.push_back("--object-streams=generate");
    options.insert(options.end(), {"--encrypt", user, "owner"});
    options.insert(options.end(), algorithm.key.begin(), algorithm.key.end());
    return options;
}

TEST_F(QpdfObjects, EncryptedWithUserPassword) {
    for (const auto& algorithm : algorithms) {
        for (bool object_streams : {false, true}) {
            Variant variant{algorithm.name + (object_streams ? "-os" : ""),
                            encrypt_options(algorithm, "user", object_streams), "user", true};
            check_variant(variant);
        }
    }
}

TEST_F(QpdfObjects, EncryptedWithEmptyUserPassword) {
    for (const auto& algorithm : algorithms) {
        Variant variant{algorithm.name + "-empty", encrypt_options(algorithm, "", true), ""};
        check_variant(variant);
    }
}

// The owner password opens the file to the same objects as the user
// password; no password or a wrong one is refused as a password problem.
TEST_F(QpdfObjects, PasswordsOpenOrAreRefused) {
    for (const auto& algorithm : algorithms) {
        SCOPED_TRACE(algorithm.name);
        fs::path file = make(Variant{algorithm.name + "-passwords", encrypt_options(algorithm, "user", false), ""});
        std::string bytes = read_file(file);
        auto as_user = list_objects(bytes, "user");
        auto as_owner = list_objects(bytes, "owner");
        ASSERT_TRUE(as_user.ok()) << as_user.error().text();
        ASSERT_TRUE(as_owner.ok()) << as_owner.error().text();
        ASSERT_EQ(as_owner.value().objects.size(), as_user.value().objects.size());
        for (std::size_t i = 0; i < as_user.value().objects.size(); ++i) {
            EXPECT_EQ(as_owner.value().objects[i].object, as_user.value().objects[i].object);
            EXPECT_EQ(as_owner.value().objects[i].data, as_user.value().objects[i].data);
        }

        for (std::optional<std::string> password : {std::optional<std::string>(), std::optional<std::string>("nope")}) {
            SCOPED_TRACE(password.value_or("no password"));
            auto refused = list_objects(bytes, password);
            ASSERT_FALSE(refused.ok());
            // Without a password the document asks for one; a given one is wrong.
            const std::string refusal = password ? "wrong password" : "password required";
            EXPECT_EQ(refused.error().text(), "encryption error: " + refusal + "\n  while setting up encryption");
            core::Error error = convert_pdf_error(std::move(refused).error());
            const auto* reason = error.source_as<core::EncryptionRequired>();
            ASSERT_NE(reason, nullptr);
            if (password)
                EXPECT_TRUE(std::holds_alternative<core::WrongPassword>(reason->reason().value));
            else
                EXPECT_TRUE(std::holds_alternative<core::PasswordRequired>(reason->reason().value));
            EXPECT_EQ(error.context(),
                      std::vector<std::string>{"encryption error: " + refusal + "\n  while setting up encryption"});
        }
    }
}

#ifdef ZARN_PDF_OBJECTS_TOOL
// The listing tool prints decrypted and decoded objects, and reports a
// refused password on standard error with a failing status.
TEST_F(QpdfObjects, ListingTool) {
    fs::path file = make(Variant{"tool", encrypt_options(algorithms[4], "user", true), ""});
    fs::path out = *s_dir / "tool.txt";
    fs::path err = *s_dir / "tool.err";
    std::string tool = shell_quote(ZARN_PDF_OBJECTS_TOOL);
    ASSERT_EQ(run_shell(tool + " " + shell_quote(file.string()) + " user >" + shell_quote(out.string())), 0);
    std::string listing = read_file(out);
    EXPECT_NE(listing.find("stream 46 bytes\nBT /F1 12 Tf 10 10 Td (Hello \\\\(world\\\\)) Tj ET\n\nendstream\n"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("/Title <436166E92028647261667429>"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("error: "), std::string::npos) << listing;

    EXPECT_EQ(run_shell(tool + " " + shell_quote(file.string()) + " wrong >/dev/null 2>" + shell_quote(err.string())),
              1);
    EXPECT_NE(read_file(err).find("wrong password"), std::string::npos) << read_file(err);
}
#endif

}  // namespace qpdf_objects_test
}  // namespace zarn::pdf
