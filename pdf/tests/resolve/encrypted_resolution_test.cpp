// The resolver with a security handler installed: which strings and streams
// it decrypts. RC4 is its own inverse, so the handler's own stream decryption
// encrypts the fixtures.
#include "pdf/src/resolve/resolver.h"

#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"
#include "pdf/tests/resolve/resolver_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zarn::pdf {
namespace encrypted_resolution_test {

using testing::MiniPdf;
using testing::open_resolver;

// Every handler built here has the same five-byte file key, matching the 40-bit key length, so
// bytes encrypted through one handler can be decrypted through another. The parameters change only
// the metadata flag and the reference of the /Encrypt object.
std::shared_ptr<const SecurityHandler> rc4_handler(bool encrypt_metadata = true,
                                                   std::optional<ObjRef> encrypt_ref = std::nullopt) {
    SecurityHandler handler;
    handler.file_key = "\x11\x22\x33\x44\x55";
    handler.record.version = 1;
    handler.record.revision = 2;
    handler.record.key_length = 40;
    handler.record.encrypt_metadata = encrypt_metadata;
    handler.record.stream_method = CryptMethod::V2;
    handler.record.string_method = CryptMethod::V2;
    handler.diagnostics = null_pdf_diagnostics();
    handler.encrypt_ref = encrypt_ref;
    return std::make_shared<const SecurityHandler>(std::move(handler));
}

// The object and generation numbers enter the key, so `ref` must be the object that will hold the
// result: text prepared for 2 0 does not read back from 3 0.
std::string rc4(std::string_view plain, ObjRef ref) {
    return decrypt_stream_data(*rc4_handler(), plain, ref.num, ref.gen);
}

// Encrypted bytes can include parentheses, backslashes or line ends, which a literal string would
// have to escape; hex digits carry them unchanged.
std::string hex_string(std::string_view bytes) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "<";
    for (char c : bytes) {
        // The cast comes before the shift because a plain char may be signed: byte 0xE9 must give
        // indexes 14 and 9, not a negative one.
        out += digits[std::uint8_t(c) >> 4];
        out += digits[std::uint8_t(c) & 0x0F];
    }
    return out + ">";
}

std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(EncryptedResolution, StringsOfObjectsAndStreamDictionaries) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    // A string nested in an array is encrypted under the number of the enclosing indirect object,
    // here 2, just like a direct entry.
    pdf.object("<< /Title " + hex_string(rc4("a title", {2, 0})) + " /List [" + hex_string(rc4("item", {2, 0})) +
               "] >>");
    const std::string content = rc4("BT (Hi) Tj ET", {3, 0});
    pdf.stream(content, "/Note " + hex_string(rc4("in the dictionary", {3, 0})));
    pdf.xref_table();
    auto [resolver, sink] = open_resolver(pdf.bytes());
    set_security_handler(resolver, rc4_handler());

    auto object = resolve_object(resolver, ObjRef{2, 0});
    ASSERT_TRUE(object.ok());
    EXPECT_EQ(display(object.value()), "<< /Title (a title) /List [(item)] >>");

    auto stream = resolve_stream(resolver, ObjRef{3, 0});
    ASSERT_TRUE(stream.ok());
    EXPECT_EQ(display(*stream.value().dict.find("Note")), "(in the dictionary)");
    // The reference is passed again because the data is decrypted at this step, under the number
    // and generation given here.
    auto data = decode_stream_data(resolver, stream.value(), ObjRef{3, 0});
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(text_of(data.value()), "BT (Hi) Tj ET");
}

// The whole object stream is decrypted once; the objects in it are not
// decrypted again. A cross-reference stream is never encrypted, neither its
// data nor the /ID strings of its dictionary.
TEST(EncryptedResolution, ObjectStreamsAndCrossReferenceStreams) {
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog >>");
    // The header pair "10 0 " takes five bytes, hence /First 5; object 10 then starts at offset 0
    // from there. Its string is in clear inside the stream, so a second decryption under 10 0
    // would garble it.
    const std::string members = "10 0 (inside)\n";
    pdf.stream(rc4(members, {2, 0}), "/Type /ObjStm /N 1 /First 5");
    pdf.compressed(10, 2, 0);
    pdf.xref_stream("/ID [(plain id) (plain id)]");
    auto [resolver, sink] = open_resolver(pdf.bytes());
    set_security_handler(resolver, rc4_handler());

    auto inside = resolve_object(resolver, ObjRef{10, 0});
    ASSERT_TRUE(inside.ok()) << inside.error().text();
    EXPECT_EQ(display(inside.value()), "(inside)");

    // One past 10, the highest number used before the cross-reference stream is added.
    const std::uint32_t xref_number = 11;
    auto xref = resolve_stream(resolver, ObjRef{xref_number, 0});
    ASSERT_TRUE(xref.ok()) << xref.error().text();
    EXPECT_EQ(display(*xref.value().dict.find("ID")), "[(plain id) (plain id)]");
    auto rows = decode_stream_data(resolver, xref.value(), ObjRef{xref_number, 0});
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows.value().front(), 1);  // an in-use row, read as stored
}

TEST(EncryptedResolution, StreamsLeftInClear) {
    // The stored bytes are readable text, so decrypting them scrambles them; the result shows
    // whether the handler was applied.
    const std::string stored = "stored bytes";
    struct Case {
        const char* name;
        std::string type;  // /Type of the stream dictionary
        bool encrypt_metadata;
        // The number and generation for the key; without them the data comes back as stored.
        std::optional<ObjRef> ref;
        // When it equals `ref`, the stream is the /Encrypt object itself and stays as stored.
        std::optional<ObjRef> encrypt_ref;
        bool decrypted;
    };
    const Case cases[] = {
        {"ordinary stream", "", true, ObjRef{4, 0}, std::nullopt, true},
        {"no reference", "", true, std::nullopt, std::nullopt, false},
        {"the /Encrypt object", "", true, ObjRef{4, 0}, ObjRef{4, 0}, false},
        {"cross-reference stream", "XRef", true, ObjRef{4, 0}, std::nullopt, false},
        {"metadata in clear", "Metadata", false, ObjRef{4, 0}, std::nullopt, false},
        {"encrypted metadata", "Metadata", true, ObjRef{4, 0}, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No file structure is needed: the stream built below covers the whole buffer, from offset
        // 0 to its end.
        auto [resolver, sink] = testing::resolver_over(stored, {});
        set_security_handler(resolver, rc4_handler(c.encrypt_metadata, c.encrypt_ref));
        PdfStream stream{{}, 0, stored.size()};
        // An ordinary stream gets no /Type entry at all, rather than one with an empty name.
        if (!c.type.empty())
            stream.dict.insert("Type", PdfName{c.type});
        auto data = decode_stream_data(resolver, stream, c.ref);
        ASSERT_TRUE(data.ok());
        // Each case that decrypts uses reference 4 0, so the expected bytes are made with that
        // key.
        EXPECT_EQ(text_of(data.value()), c.decrypted ? rc4(stored, {4, 0}) : stored);
    }
}

}  // namespace encrypted_resolution_test
}  // namespace zarn::pdf
