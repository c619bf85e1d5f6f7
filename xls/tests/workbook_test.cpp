/*
 * These tests build workbook streams in memory, record by record, and check what xls_read_globals
 * makes of them. The payload helpers lay out one record body each, test::put_record adds it to a
 * stream, and globals_stream puts the opening BOF and closing EOF around the result. A test then
 * goes through read_ok for a pass that must succeed or read_error for one that must fail, and
 * looks at the returned globals or message along with the warnings gathered in a RecordingSink.
 * Warnings and errors are separate outcomes: a pass can warn and still return globals, and it can
 * warn before it fails. The last test calls the string decoder directly, without a stream.
 */
#include "xls/src/workbook.h"

#include "xls/src/records.h"
#include "xls/tests/record_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::xls {
namespace workbook_test {

using test::Bytes;
using test::RecordingSink;

// The version comes first and the substream type second, so each can be made wrong on its own
// while the other stays valid. The reader's own minimum is 4 bytes; the zero padding to 16 gives
// the record its full length.
Bytes bof(std::uint16_t version, std::uint16_t substream) {
    Bytes payload;
    test::put_u16(payload, version);
    test::put_u16(payload, substream);
    payload.resize(16, 0);
    return payload;
}

Bytes u16_payload(std::uint16_t value) {
    Bytes payload;
    test::put_u16(payload, value);
    return payload;
}

// A BOUNDSHEET8 of an 8-bit name, or of a UTF-16 one when `wide`.
Bytes boundsheet(std::uint32_t offset, std::uint8_t state, std::uint8_t type, std::string_view name,
                 bool wide = false) {
    Bytes payload;
    test::put_u32(payload, offset);
    // The length byte counts characters, not bytes: "Wide" stored as UTF-16 has a length of 4 but
    // takes 8 bytes. It is a single byte, so names must stay within 255 characters.
    payload.insert(payload.end(), {state, type, std::uint8_t(name.size()), std::uint8_t(wide ? 1 : 0)});
    for (const char c : name) {
        // A wide character is the byte followed by a zero high byte, which makes valid UTF-16
        // units for plain ASCII names.
        payload.push_back(std::uint8_t(c));
        if (wide)
            payload.push_back(0);
    }
    return payload;
}

Bytes xf(std::uint16_t format_id) {
    // The format id sits at offset 2, behind two zero bytes. A payload therefore needs 4 bytes
    // before the id can be read whole, which the truncation tests rely on.
    Bytes payload = {0, 0};
    test::put_u16(payload, format_id);
    payload.resize(20, 0);
    return payload;
}

// The fixed part is 5 bytes: id, 16-bit length and a zero flag byte for 8-bit text. The code
// follows, so "0.00" gives a payload of 9 bytes.
Bytes format_record(std::uint16_t id, std::string_view code) {
    Bytes payload;
    test::put_u16(payload, id);
    test::put_u16(payload, std::uint16_t(code.size()));
    payload.push_back(0);
    payload.insert(payload.end(), code.begin(), code.end());
    return payload;
}

// A globals stream: its BOF, `body`, and an EOF.
Bytes globals_stream(const Bytes& body) {
    Bytes stream;
    test::put_record(stream, 0x0809, bof(0x0600, 0x0005));
    stream.insert(stream.end(), body.begin(), body.end());
    test::put_record(stream, 0x000A, {});
    return stream;
}

// A failed pass is reported with its error text and yields default globals, so the calling test
// carries on. Callers that index into the result check its size with ASSERT first.
XlsGlobals read_ok(const Bytes& stream, RecordingSink& sink) {
    auto globals = xls_read_globals(stream, sink);
    EXPECT_TRUE(globals.ok()) << (globals.ok() ? "" : globals.error().text());
    return globals.ok() ? std::move(globals).value() : XlsGlobals{};
}

// The message of the pass's error; its kind goes to `kind` when asked for.
std::string read_error(const Bytes& stream, RecordingSink& sink, core::ErrorKind* kind = nullptr) {
    auto globals = xls_read_globals(stream, sink);
    EXPECT_FALSE(globals.ok());
    // A pass that succeeded has no error to ask for, so the helper stops here and leaves `kind`
    // untouched. Callers start it at Unspecified so that a kind never set shows up as a mismatch.
    if (globals.ok())
        return {};
    // Errors of this pass must carry their whole meaning in the message, with no added context and
    // no underlying source error.
    EXPECT_TRUE(globals.error().context().empty());
    EXPECT_EQ(globals.error().source(), nullptr);
    if (kind != nullptr)
        *kind = globals.error().error_kind();
    return globals.error().message();
}

TEST(XlsGlobals, ReadsSheetsFormatsCodePageAndDateSystem) {
    Bytes body;
    test::put_record(body, 0x0042, u16_payload(1251));
    test::put_record(body, 0x0022, u16_payload(1));
    test::put_record(body, 0x00E0, xf(0));
    // XF records carry no index of their own; their order in the stream gives it. This one becomes
    // entry 1 of xf_formats.
    test::put_record(body, 0x00E0, xf(164));
    test::put_record(body, 0x041E, format_record(164, "yyyy-mm-dd"));
    test::put_record(body, 0x041E, format_record(165, "0.0%"));
    test::put_record(body, 0x041E, format_record(164, "hh:mm"));  // the later text wins
    test::put_record(body, 0x0085, boundsheet(0x1000, 0, 0, "Data"));
    test::put_record(body, 0x0085, boundsheet(0x2000, 2, 2, "Chart1"));  // a chart adds nothing
    test::put_record(body, 0x0085, boundsheet(0x3000, 1, 0, "Hidden"));
    // The state byte is 0xFE here, and its low two bits give 2, very hidden. The other six bits
    // must not affect the result. The name is UTF-16, so that path is covered too.
    test::put_record(body, 0x0085, boundsheet(0x4000, 0x02 | 0xFC, 0, "Secret", true));
    test::put_record(body, 0x00FC, test::filled(8));  // an SST is left alone
    // A worksheet substream after the globals must not be read as globals.
    Bytes stream = globals_stream(body);
    // If the pass ran on past the first EOF, a fourth sheet named "Late" would appear and the
    // second DATEMODE would turn date1904 back to false. The checks on both would then fail.
    test::put_record(stream, 0x0809, bof(0x0600, 0x0010));
    test::put_record(stream, 0x0085, boundsheet(0x5000, 0, 0, "Late"));
    test::put_record(stream, 0x0022, u16_payload(0));
    test::put_record(stream, 0x000A, {});

    RecordingSink sink;
    const XlsGlobals globals = read_ok(stream, sink);
    EXPECT_TRUE(sink.warnings.empty());
    EXPECT_EQ(globals.codepage, 1251);
    EXPECT_TRUE(globals.date1904);
    EXPECT_EQ(globals.xf_formats, (std::vector<std::uint16_t>{0, 164}));
    EXPECT_EQ(globals.formats, (std::map<std::uint16_t, std::string>{{164, "hh:mm"}, {165, "0.0%"}}));
    // ASSERT rather than EXPECT, because the loop below indexes three sheets and must not run on a
    // shorter list.
    ASSERT_EQ(globals.sheets.size(), 3u);
    struct Expected {
        std::string name;
        std::uint32_t offset;
        bool hidden;
        bool very_hidden;
    };
    const Expected expected[] = {
        {"Data", 0x1000, false, false}, {"Hidden", 0x3000, true, false}, {"Secret", 0x4000, false, true}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(globals.sheets[i].name, expected[i].name);
        EXPECT_EQ(globals.sheets[i].offset, expected[i].offset);
        EXPECT_EQ(globals.sheets[i].hidden, expected[i].hidden);
        EXPECT_EQ(globals.sheets[i].very_hidden, expected[i].very_hidden);
    }
}

TEST(XlsGlobals, DefaultsHoldWithoutTheirRecordsAndAMissingEofIsSilent) {
    // The stream is built by hand because globals_stream would add the EOF this test leaves out.
    // CODEPAGE is absent, so 1252 is the default, while DATEMODE is present and holds 0.
    Bytes stream;
    test::put_record(stream, 0x0809, bof(0x0600, 0x0005));
    test::put_record(stream, 0x0022, u16_payload(0));
    RecordingSink sink;
    const XlsGlobals globals = read_ok(stream, sink);
    EXPECT_EQ(globals.codepage, 1252);
    EXPECT_FALSE(globals.date1904);
    EXPECT_TRUE(globals.sheets.empty());
    EXPECT_TRUE(sink.warnings.empty());
}

TEST(XlsGlobals, AnUnusableFirstRecordRefusesTheWorkbook) {
    // The kind tells a damaged file from a version this reader does not read.
    using core::ErrorKind;
    struct Case {
        const char* name;
        Bytes stream;
        std::string message;
        ErrorKind kind;
    };
    // Each stream breaks one rule and keeps the others, so the message shows which check refused
    // it. The BIFF5 and BIFF7 streams name a globals substream, and the worksheet stream has the
    // accepted version.
    Bytes not_bof, short_bof, biff5, biff7, worksheet;
    test::put_record(not_bof, 0x00E0, xf(0));
    // Three bytes hold the whole version, 0x0600, but only half of the substream type.
    test::put_record(short_bof, 0x0809, test::bytes({0x00, 0x06, 0x05}));
    test::put_record(biff5, 0x0809, bof(0x0500, 0x0005));
    test::put_record(biff7, 0x0809, bof(0x0700, 0x0005));
    test::put_record(worksheet, 0x0809, bof(0x0600, 0x0010));
    const Case cases[] = {
        {"empty", {}, "Workbook stream is empty, expected BOF", ErrorKind::Malformed},
        {"not a BOF", not_bof, "expected BOF record (0x0809) as first record, got 0x00e0", ErrorKind::Malformed},
        {"short BOF", short_bof, "BOF record too short: 3 bytes (need at least 4)", ErrorKind::Malformed},
        {"BIFF5", biff5, "BIFF5 not supported", ErrorKind::UnsupportedFormat},
        {"other version", biff7, "unsupported BIFF version 0x0700 (expected 0x0600)", ErrorKind::UnsupportedFormat},
        {"worksheet first", worksheet, "first BOF is not a globals substream (dt=0x0010, expected 0x0005)",
         ErrorKind::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        ErrorKind kind = ErrorKind::Unspecified;
        EXPECT_EQ(read_error(c.stream, sink, &kind), c.message);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST(XlsGlobals, AnEncryptedWorkbookFailsAfterTheWarningsBeforeIt) {
    Bytes body;
    // An empty CODEPAGE only warns. The warning must already be in the sink when FILEPASS ends the
    // pass, since a failed pass returns no globals.
    test::put_record(body, 0x0042, {});
    test::put_record(body, 0x0085, boundsheet(0x1000, 0, 0, "Data"));
    test::put_record(body, 0x002F, test::filled(54));
    RecordingSink sink;
    core::ErrorKind kind = core::ErrorKind::Unspecified;
    EXPECT_EQ(read_error(globals_stream(body), sink, &kind),
              "XLS file is encrypted (FILEPASS record present); decryption is not supported");
    EXPECT_EQ(kind, core::ErrorKind::Encryption);
    EXPECT_EQ(sink.kinds(), std::vector<std::string>{"codepage_truncated"});
}

TEST(XlsGlobals, TheRecordReadersErrorEndsThePass) {
    Bytes body;
    // With the BOF and EOF from globals_stream the total is two records over the limit. Skipped
    // records count towards it as well, otherwise these would pass unnoticed.
    for (std::uint32_t i = 0; i < max_records_per_pass; ++i)
        test::put_record(body, 0x0040, {});  // BACKUP, which the pass passes over
    RecordingSink sink;
    EXPECT_EQ(read_error(globals_stream(body), sink), "exceeded maximum record count (2000000)");
}

TEST(XlsGlobals, ShortRecordsAreWarningsAndKeepTheirDefaults) {
    struct Case {
        const char* name;
        std::uint16_t type;
        Bytes payload;
        std::string kind;
        std::string message;
    };
    // The full payload is 13 bytes, 8 fixed and 5 of name. Cutting 2 leaves the length byte saying
    // 5 with only 3 characters behind it.
    Bytes short_name = boundsheet(0x1000, 0, 0, "Sheet");
    short_name.resize(short_name.size() - 2);
    Bytes short_code = format_record(164, "0.00");
    short_code.resize(short_code.size() - 1);
    // DATEMODE, BOUNDSHEET8, XF and FORMAT each stop one byte below the size their message asks
    // for, which pins the exact limits. The two string cases have a complete fixed part and run
    // out inside the text.
    const Case cases[] = {
        {"DATEMODE", 0x0022, test::bytes({1}), "datemode_truncated",
         "DATEMODE record is 1 bytes, expected 2; using default 1900 epoch"},
        {"CODEPAGE", 0x0042, {}, "codepage_truncated", "CODEPAGE record is 0 bytes, expected 2; using default CP1252"},
        {"BOUNDSHEET8", 0x0085, test::filled(7, 0), "boundsheet_parse_error",
         "failed to parse BOUNDSHEET8 record: BOUNDSHEET8 record too short: 7 bytes (need at least 8)"},
        {"sheet name", 0x0085, short_name, "sheet_name_truncated", "sheet name truncated: expected 5 bytes, have 3"},
        {"XF", 0x00E0, test::bytes({0, 0, 164}), "xf_record_truncated",
         "XF record too short: 3 bytes (need at least 4 for ifmt)"},
        {"FORMAT", 0x041E, test::bytes({164, 0, 4, 0}), "format_record_truncated",
         "FORMAT record too short: 4 bytes (need at least 5)"},
        {"format code", 0x041E, short_code, "format_string_truncated",
         "FORMAT record string truncated: expected 4 bytes, have 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes body;
        test::put_record(body, c.type, c.payload);
        RecordingSink sink;
        const XlsGlobals globals = read_ok(globals_stream(body), sink);
        // Exactly one warning per damaged record; the ASSERT also guards the lookups at index 0
        // that follow.
        ASSERT_EQ(sink.warnings.size(), 1u);
        EXPECT_EQ(sink.kinds()[0], c.kind);
        EXPECT_EQ(sink.warnings[0].message, c.message);
        EXPECT_FALSE(sink.warnings[0].offset);
        // Checked for all cases, so damage to one record must not disturb the code page or date
        // system either.
        EXPECT_EQ(globals.codepage, 1252);
        EXPECT_FALSE(globals.date1904);
    }
}

TEST(XlsGlobals, CutStringsKeepTheirWholeCharacters) {
    Bytes body;
    Bytes sheet = boundsheet(0x1000, 0, 0, "Sheet");
    sheet.resize(sheet.size() - 2);
    test::put_record(body, 0x0085, sheet);
    // The payload is 16 bytes, 8 fixed and 8 of text. The fifth text byte left after the cut is
    // the low half of "d", which has no partner and is dropped.
    Bytes wide_sheet = boundsheet(0x2000, 0, 0, "Wide", true);
    wide_sheet.resize(wide_sheet.size() - 3);  // 5 of 8 bytes: two whole units
    test::put_record(body, 0x0085, wide_sheet);
    Bytes code = format_record(164, "0.00");
    code.resize(code.size() - 1);
    test::put_record(body, 0x041E, code);
    RecordingSink sink;
    const XlsGlobals globals = read_ok(globals_stream(body), sink);
    ASSERT_EQ(globals.sheets.size(), 2u);
    EXPECT_EQ(globals.sheets[0].name, "She");
    EXPECT_EQ(globals.sheets[1].name, "Wi");
    EXPECT_EQ(globals.formats.at(164), "0.0");
    EXPECT_EQ(sink.kinds(),
              (std::vector<std::string>{"sheet_name_truncated", "sheet_name_truncated", "format_string_truncated"}));
    // Sizes in the message are bytes, so the 4 characters of a wide name are reported as 8.
    EXPECT_EQ(sink.warnings[1].message, "sheet name truncated: expected 8 bytes, have 5");
}

TEST(XlsGlobals, ATruncatedXfKeepsItsIndexWithFormatZero) {
    Bytes body;
    test::put_record(body, 0x00E0, xf(14));
    // Cells refer to an XF by position. Skipping this short record would move 164 from index 2 to
    // index 1 and give later cells the wrong format, so a zero holds its place.
    test::put_record(body, 0x00E0, test::bytes({0, 0}));
    test::put_record(body, 0x00E0, xf(164));
    RecordingSink sink;
    EXPECT_EQ(read_ok(globals_stream(body), sink).xf_formats, (std::vector<std::uint16_t>{14, 0, 164}));
}

TEST(XlsGlobals, SheetXfAndFormatCountsAreCapped) {
    RecordingSink sink;
    Bytes body;
    // Two sheets over the cap of 256. Each refused one warns, hence two too_many_sheets entries
    // below.
    for (int i = 0; i < 258; ++i)
        test::put_record(body, 0x0085, boundsheet(std::uint32_t(i), 0, 0, "S" + std::to_string(i)));
    // One record past the cap of 65536. Its id wraps from 65536 to 0, so the last stored entry
    // reads 65535 only if the extra record was refused.
    for (std::size_t i = 0; i < max_xf_records + 1; ++i)
        test::put_record(body, 0x00E0, xf(std::uint16_t(i)));
    // Ids 0 to 9999 fill the table exactly, so id 7 is already stored when its replacement
    // arrives.
    for (std::uint16_t id = 0; id < max_formats; ++id)
        test::put_record(body, 0x041E, format_record(id, "0"));
    // At the cap even a replacement of a stored id is refused.
    test::put_record(body, 0x041E, format_record(7, "changed"));
    test::put_record(body, 0x041E, format_record(60'000, "new"));
    const XlsGlobals globals = read_ok(globals_stream(body), sink);

    ASSERT_EQ(globals.sheets.size(), max_sheets);
    EXPECT_EQ(globals.sheets.back().name, "S255");
    ASSERT_EQ(globals.xf_formats.size(), max_xf_records);
    EXPECT_EQ(globals.xf_formats.back(), 65'535);
    EXPECT_EQ(globals.formats.size(), max_formats);
    EXPECT_EQ(globals.formats.at(7), "0");
    EXPECT_FALSE(globals.formats.count(60'000));

    // One warning per refused record, in stream order: two sheets, one XF, two formats. Adding a
    // limit of one warning per kind would change this list.
    const std::vector<std::string> kinds = {"too_many_sheets",   "too_many_sheets",  "too_many_xf_records",
                                            "too_many_formats", "too_many_formats"};
    EXPECT_EQ(sink.kinds(), kinds);
    EXPECT_EQ(sink.warnings[0].message, "workbook has more than 256 sheets, ignoring excess");
    EXPECT_EQ(sink.warnings[2].message, "workbook has more than 65536 XF records, ignoring excess");
    EXPECT_EQ(sink.warnings[3].message, "workbook has more than 10000 FORMAT records, ignoring excess");
}

TEST(XlsStrings, EightBitIsLatin1AndUtf16UnitsStandAlone) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t cch;
        bool wide;
        std::string text;
    };
    // Byte 0x80 becomes U+0080, not the euro sign that code page 1252 has there, so 8-bit text
    // ignores the code page. The text ends at whichever comes first, cch characters or the last
    // whole one in the bytes. UTF-16 units are decoded singly: the pair D83D DE00 gives two
    // replacement characters instead of one code point, and a lone surrogate does not swallow the
    // "a" after it.
    const Case cases[] = {
        {"Latin-1 high bytes", test::bytes({'c', 0xE9, 0x80, 0xFF}), 4, false, "c\u00E9\u0080\u00FF"},
        {"8-bit cut short", test::bytes({'a', 'b'}), 5, false, "ab"},
        {"8-bit longer than cch", test::bytes({'a', 'b', 'c'}), 2, false, "ab"},
        {"UTF-16 Greek", test::bytes({0xB1, 0x03, 0xB2, 0x03}), 2, true, "\u03B1\u03B2"},
        {"UTF-16 odd byte count", test::bytes({'x', 0, 'y', 0, 'z'}), 3, true, "xy"},
        {"lone high surrogate", test::bytes({0x3D, 0xD8, 'a', 0}), 2, true, "\uFFFDa"},
        {"surrogate pair", test::bytes({0x3D, 0xD8, 0x00, 0xDE}), 2, true, "\uFFFD\uFFFD"},
        {"empty", {}, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xls_string_text(c.bytes, c.cch, c.wide), c.text);
    }
}

}  // namespace workbook_test
}  // namespace zarn::xls
