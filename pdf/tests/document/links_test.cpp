/*
 * Checks how link annotations on a page become target strings, and how named destinations are
 * found and remembered. Most tests describe a small PDF as text: link_file assembles its bytes,
 * read_links opens them and runs page_links on page 0, and expect_targets compares targets and
 * warnings case by case. The NamedDestination tests call the lookup directly on the resolver,
 * because they change its trailer or watch its parse counter. The warning sink belongs to the
 * opened document and keeps adding records, so it is cleared just before the calls whose warnings
 * are compared.
 */
#include "pdf/src/document/links.h"

#include "core/src/unicode.h"
#include "pdf/src/document/destinations.h"
#include "pdf/tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn::pdf {
namespace links_test {

using testing::KindAndMessage;
using testing::kinds_and_messages;
using testing::MiniPdf;
using testing::open_test_document;

// Object 1 is the catalog with `catalog` inside, 2 the page tree, 3 the one
// page with /Annots `annots`, and `objects` follow as 4, 5, ...
std::string link_file(const std::string& catalog, const std::string& annots,
                      const std::vector<std::string>& objects = {}) {
    // The bodies refer to 2 0 R and 3 0 R by number, so these calls must keep their order. Cases
    // also use 9 0 R as an object that does not exist, which holds only while a file gets fewer
    // than six extra objects: five would be 4 to 8, a sixth would become 9.
    MiniPdf pdf;
    pdf.object("<< /Type /Catalog /Pages 2 0 R " + catalog + " >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // The text of `annots` goes in as it is, brackets included, so a case can pass an array, a
    // reference such as 4 0 R, or a value of the wrong type.
    pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + annots + " >>");
    for (const std::string& body : objects)
        pdf.object(body);
    pdf.xref_table();
    return pdf.bytes();
}

// A direct link annotation with `entries`.
std::string link(const std::string& entries) { return "<< /Subtype /Link /Rect [0 0 10 10] " + entries + " >>"; }

// Warnings are reduced to kind and message here; a test that needs another field, such as the page
// index, has to read the sink itself.
struct LinksRead {
    std::vector<PdfLink> links;
    std::vector<KindAndMessage> warnings;
};

// Uses EXPECT with an early return because ASSERT needs a function returning void. After a failure
// the caller gets an empty result, so a test that indexes the links must check their number first.
LinksRead read_links(const std::string& file) {
    auto [opened, sink] = open_test_document(file);
    EXPECT_TRUE(opened.ok()) << opened.error().text();
    if (!opened.ok())
        return {};
    // Drops what opening the document reported, so that the cases list only warnings from getting
    // the page and reading its links.
    sink->records.clear();
    auto page = pdf_page_handle(opened.value(), 0);
    EXPECT_TRUE(page.ok()) << page.error().text();
    if (!page.ok())
        return {};
    // Braces evaluate their initialisers from left to right, so page_links has filled the sink
    // before its records are copied. Swapping the two members of LinksRead would break this.
    LinksRead read{page_links(page.value()), kinds_and_messages(sink->records)};
    // Level and offset are the same for each warning expected here, so they are checked once for
    // all cases instead of being repeated in the tables.
    for (const PdfWarning& record : sink->records) {
        EXPECT_EQ(record.level, core::WarningLevel::Warning);
        EXPECT_EQ(record.offset, std::nullopt);
    }
    return read;
}

// Leaves the rectangles out, so that the tables need only list targets;
// RectIsNormalisedAndOptional compares whole links.
std::vector<std::string> targets_of(const std::vector<PdfLink>& links) {
    std::vector<std::string> out;
    for (const PdfLink& l : links)
        out.push_back(l.target);
    return out;
}

constexpr auto invalid_state = PdfWarningKind::InvalidState;
constexpr auto resource_limit = PdfWarningKind::ResourceLimit;

struct TargetCase {
    const char* name;
    std::string catalog;
    std::string annots;
    std::vector<std::string> objects;  // 4, 5, ...
    std::vector<std::string> targets;
    // A case that leaves this out still asserts something: that no warning was given.
    std::vector<KindAndMessage> warnings = {};
};

// Each case gets a document of its own, so nothing remembered by one resolver reaches the next
// case. The checks do not stop the loop, and the trace names the case that failed.
void expect_targets(const std::vector<TargetCase>& cases) {
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        LinksRead read = read_links(link_file(c.catalog, c.annots, c.objects));
        EXPECT_EQ(targets_of(read.links), c.targets);
        EXPECT_EQ(read.warnings, c.warnings);
    }
}

// Corners may come in any order: [100 200 50 20] becomes 50, 20, 100, 200, the smaller x and y
// first. An array of three numbers, or one with a string in it, costs the link its rectangle but
// not its target.
TEST(PageLinks, RectIsNormalisedAndOptional) {
    LinksRead read = read_links(link_file(
        "", "[<< /Subtype /Link /Rect [100 200 50 20] /A << /S /URI /URI (http://a.example/) >> >> "
            "<< /Subtype /Link /Rect [0 0 10] /A << /S /URI /URI (http://b.example/) >> >> "
            "<< /Subtype /Link /Rect [1 (x) 2 3] /Dest [3 0 R /Fit] >>]"));
    ASSERT_EQ(read.links.size(), 3u);
    EXPECT_EQ(read.links[0], (PdfLink{PageRect{50, 20, 100, 200}, "http://a.example/"}));
    EXPECT_EQ(read.links[1], (PdfLink{std::nullopt, "http://b.example/"}));
    EXPECT_EQ(read.links[2], (PdfLink{std::nullopt, "#page/Fit"}));
    EXPECT_EQ(read.warnings, std::vector<KindAndMessage>{});
}

// The target is "#page", plus a slash and the fit name when element 1 is a name. Coordinates are
// dropped, and element 0 does not show in the target: [0 /FitH 700] gives "#page/FitH" just as a
// page reference would. An empty array gives no link at all, unlike an array holding only the
// page.
TEST(PageLinks, ExplicitDestinations) {
    expect_targets({
        {"fit name XYZ", "", "[" + link("/Dest [3 0 R /XYZ 0 792 0]") + "]", {}, {"#page/XYZ"}},
        {"fit name Fit", "", "[" + link("/Dest [3 0 R /Fit]") + "]", {}, {"#page/Fit"}},
        {"page alone", "", "[" + link("/Dest [3 0 R]") + "]", {}, {"#page"}},
        {"empty array gives no record", "", "[" + link("/Dest []") + "]", {}, {}},
        {"element 1 not a name", "", "[" + link("/Dest [3 0 R 5]") + "]", {}, {"#page"}},
        {"page number instead of a page", "", "[" + link("/Dest [0 /FitH 700]") + "]", {}, {"#page/FitH"}},
        {"array behind a reference", "", "[" + link("/Dest 4 0 R") + "]", {"[3 0 R /FitB]"}, {"#page/FitB"}},
        {"reference that does not resolve",
         "",
         "[" + link("/Dest 9 0 R") + "]",
         {},
         {},
         {{invalid_state, "failed to resolve link dest 9 0 R: invalid structure: object 9 not found in xref table"}}},
        {"dictionary, number and null give nothing", "",
         "[" + link("/Dest << /D [3 0 R /Fit] >>") + link("/Dest 5") + link("/Dest null") + "]", {}, {}},
        {"no /A and no /Dest", "", "[" + link("") + "]", {}, {}},
    });
}

// The presence of /A decides, not its success: an action that is unsupported, malformed or
// unresolvable yields no link even beside a usable /Dest. The hex string shows the decoding to
// UTF-8: after the FEFF mark, 0061 0062 00E9 becomes "ab" and the two bytes C3 A9.
TEST(PageLinks, ActionWinsOverDest) {
    expect_targets({
        {"URI action", "", "[" + link("/A << /S /URI /URI (https://example.org/x) >>") + "]", {},
         {"https://example.org/x"}},
        {"GoTo action", "", "[" + link("/A << /S /GoTo /D [3 0 R /FitV 10] >> /Dest [3 0 R /Fit]") + "]", {},
         {"#page/FitV"}},
        {"action by reference", "", "[" + link("/A 4 0 R") + "]", {"<< /S /URI /URI (mailto:a@b.example) >>"},
         {"mailto:a@b.example"}},
        {"Launch action hides /Dest", "", "[" + link("/A << /S /Launch /F (x.exe) >> /Dest [3 0 R /Fit]") + "]",
         {}, {}},
        {"action without /S hides /Dest", "", "[" + link("/A << /URI (http://x/) >> /Dest [3 0 R]") + "]", {}, {}},
        {"/URI not a string", "", "[" + link("/A << /S /URI /URI /name >>") + "]", {}, {}},
        {"GoTo without /D", "", "[" + link("/A << /S /GoTo >> /Dest [3 0 R]") + "]", {}, {}},
        {"/A of the wrong type hides /Dest", "", "[" + link("/A /URI /Dest [3 0 R]") + "]", {}, {}},
        {"unresolvable action hides /Dest",
         "",
         "[" + link("/A 9 0 R /Dest [3 0 R]") + "]",
         {},
         {},
         {{invalid_state, "failed to resolve link action 9 0 R: invalid structure: object 9 not found in xref table"}}},
        {"URI decoded as a text string", "", "[" + link("/A << /S /URI /URI <FEFF0061006200E9> >>") + "]", {},
         {"ab\xC3\xA9"}},
        {"empty URI is kept", "", "[" + link("/A << /S /URI /URI () >>") + "]", {}, {""}},
    });
}

// Shared by two tests. The second rewrites the cases and relies on each having one bracketed
// annotation array and exactly one target, so a new case must keep that shape.
std::vector<TargetCase> named_destination_cases() {
    // The same key written as a name object and as a string; both forms must reach the same entry,
    // whether it is stored in the name tree or in /Dests.
    const std::string by_name = "[" + link("/Dest /Chapter1") + "]";
    const std::string by_string = "[" + link("/Dest (Chapter1)") + "]";
    // A name that leads nowhere, or back to itself, falls back to "#" and the name as linked. A
    // dictionary value is opened for its /D under the catalog's /Dests but not in the name tree.
    // The split literal before "b" is needed, since b is a hex digit and would otherwise be read
    // as part of the \xBD escape.
    return {
        {"no tree and no /Dests", "", by_name, {}, {"#Chapter1"}},
        {"string name unresolved", "", "[" + link("/Dest <FEFF00DF>") + "]", {}, {"#\xC3\x9F"}},
        {"name bytes made valid UTF-8", "", "[" + link("/Dest /a#FFb") + "]", {}, {"#a\xEF\xBF\xBD" "b"}},
        {"catalog /Dests array", "/Dests << /Chapter1 [3 0 R /Fit] >>", by_name, {}, {"#page/Fit"}},
        {"catalog /Dests dictionary is opened", "/Dests << /Chapter1 << /D [3 0 R /XYZ] >> >>", by_string, {},
         {"#page/XYZ"}},
        {"catalog /Dests value by reference", "/Dests 4 0 R", by_name, {"<< /Chapter1 5 0 R >>", "[3 0 R /FitR]"},
         {"#page/FitR"}},
        {"catalog /Dests dictionary without /D", "/Dests << /Chapter1 << /X 1 >> >>", by_name, {}, {"#Chapter1"}},
        {"catalog /Dests other value", "/Dests << /Chapter1 (x) >>", by_name, {}, {"#Chapter1"}},
        {"name tree array", "/Names << /Dests << /Names [(Chapter1) [3 0 R /Fit]] >> >>", by_name, {},
         {"#page/Fit"}},
        {"name tree dictionary is not opened", "/Names << /Dests << /Names [(Chapter1) << /D [3 0 R /Fit] >>] >> >>",
         by_name, {}, {"#Chapter1"}},
        {"name tree value by reference", "/Names 4 0 R", by_string,
         {"<< /Dests 5 0 R >>", "<< /Names [(Chapter1) 6 0 R] >>", "[3 0 R /FitBH 3]"}, {"#page/FitBH"}},
        {"tree misses, catalog /Dests finds",
         "/Names << /Dests << /Names [(Other) [3 0 R /Fit]] >> >> /Dests << /Chapter1 [3 0 R /FitV] >>", by_name, {},
         {"#page/FitV"}},
        {"name leading to a name", "/Dests << /Chapter1 << /D /Part2 >> /Part2 [3 0 R /Fit] >>", by_name, {},
         {"#page/Fit"}},
        {"name leading to itself through /Dests", "/Dests << /Chapter1 << /D /Chapter1 >> >>", by_name, {},
         {"#Chapter1"}},
        {"name leading to itself through the tree", "/Names << /Dests << /Names [(Chapter1) (Chapter1)] >> >>",
         by_string, {}, {"#Chapter1"}},
        {"GoTo with a named destination", "/Dests << /Chapter1 [3 0 R /Fit] >>",
         "[" + link("/A << /S /GoTo /D (Chapter1) >>") + "]", {}, {"#page/Fit"}},
    };
}

TEST(PageLinks, NamedDestinations) { expect_targets(named_destination_cases()); }

// Later links to a name read what the first lookup remembered: the same
// targets, found or not, and no warnings of their own.
TEST(PageLinks, NamedDestinationsLinkedAgain) {
    std::vector<TargetCase> cases = named_destination_cases();
    for (TargetCase& c : cases) {
        // Takes off the outer brackets, so that "[X]" can become "[X X X]" on the next line.
        const std::string annots = c.annots.substr(1, c.annots.size() - 2);
        c.annots = "[" + annots + " " + annots + " " + annots + "]";
        c.targets = {c.targets[0], c.targets[0], c.targets[0]};
    }
    expect_targets(cases);
}

// The limit of 500 counts direct links and referenced annotations of whatever subtype, but not
// direct widgets. The warning comes only when an entry past the limit is met, so exactly 500 links
// pass silently.
TEST(PageLinks, AnnotsShapesAndLimit) {
    const std::string uri = link("/A << /S /URI /URI (u) >>");
    std::string many_widgets;
    // More than the limit on purpose: if direct widgets counted, the link placed after them would
    // be lost.
    for (int i = 0; i < 600; ++i)
        many_widgets += "<< /Subtype /Widget /Rect [0 0 1 1] >> ";
    std::string many_links;
    for (int i = 0; i < 501; ++i)
        many_links += uri;
    // These alone use up the 500, so the link reference that follows them is the 501st and is
    // skipped.
    std::string referenced_widgets;
    for (int i = 0; i < 500; ++i)
        referenced_widgets += "5 0 R ";
    // Object 4 is a link and object 5 a widget, which the cases reach as 4 0 R and 5 0 R.
    const std::vector<std::string> four_and_five{uri, "<< /Subtype /Widget /Rect [0 0 1 1] >>"};
    // In the 500-link case, substr drops one copy of `uri` from the 501 in `many_links`.
    expect_targets({
        {"/Annots by reference", "", "4 0 R", {"[" + uri + "]"}, {"u"}},
        {"/Annots a name", "", "/None", {}, {}},
        {"/Annots reference to a non-array", "", "4 0 R", {uri}, {}},
        {"referenced link", "", "[4 0 R]", four_and_five, {"u"}},
        {"referenced widget passed over", "", "[5 0 R]", four_and_five, {}},
        {"unresolvable annotation",
         "",
         "[9 0 R " + uri + "]",
         {},
         {"u"},
         {{invalid_state, "failed to resolve annotation 9 0 R: invalid structure: object 9 not found in xref table"}}},
        {"lowercase subtype and direct streams dropped", "",
         "[<< /Subtype /link /Rect [0 0 1 1] /A << /S /URI /URI (x) >> >> 7 null]", {}, {}},
        {"direct widgets do not count", "", "[" + many_widgets + uri + "]", {}, {"u"}},
        {"referenced widgets count", "", "[" + referenced_widgets + "4 0 R]", four_and_five, {},
         {{invalid_state, "annotations: link annotation limit (500) reached, skipping remaining"}}},
        {"exactly 500 links", "", "[" + many_links.substr(uri.size()) + "]", {}, std::vector<std::string>(500, "u")},
        {"501 links", "", "[" + many_links + "]", {}, std::vector<std::string>(500, "u"),
         {{invalid_state, "annotations: link annotation limit (500) reached, skipping remaining"}}},
    });
}

// Opens the document itself because read_links does not keep the page index. The links have
// neither /A nor /Dest, so the result is empty, yet they still count towards the limit.
TEST(PageLinks, LimitWarningCarriesThePageIndex) {
    std::string annots = "[";
    for (int i = 0; i < 501; ++i)
        annots += link("");
    auto [opened, sink] = open_test_document(link_file("", annots + "]"));
    ASSERT_TRUE(opened.ok());
    auto page = pdf_page_handle(opened.value(), 0);
    ASSERT_TRUE(page.ok());
    sink->records.clear();
    EXPECT_EQ(page_links(page.value()), std::vector<PdfLink>{});
    ASSERT_EQ(sink->records.size(), 1u);
    EXPECT_EQ(sink->records[0].page_index, 0u);
}

// The limit of 65,536 bytes applies to the decoded UTF-8, not to the bytes in the file, and a cut
// never splits a character.
TEST(PageLinks, LongUriIsCutOnACharacterBoundary) {
    struct Case {
        const char* name;
        std::string uri;
        std::string target;
        std::vector<KindAndMessage> warnings;
    };
    const std::string a65536(65'536, 'a');
    // In the third case 65,535 + 2 + 4 bytes make 65,541; cutting at 65,536 would halve the
    // two-byte character, so the cut falls back to 65,535. In the fourth, 65,534 + 2 fills the
    // limit exactly and only the final b goes.
    const Case cases[] = {
        {"exactly the limit", a65536, a65536, {}},
        {"70,000 bytes", std::string(70'000, 'a'), a65536,
         {{resource_limit, "URI truncated from 70000 to 65536 bytes"}}},
        // U+00E9 decodes to two bytes: the second would be byte 65,537.
        {"two-byte character across the limit", std::string(65'535, 'a') + "\xE9" + "bbbb",
         std::string(65'535, 'a'), {{resource_limit, "URI truncated from 65541 to 65535 bytes"}}},
        {"character ending at the limit", std::string(65'534, 'a') + "\xE9" + "b",
         std::string(65'534, 'a') + "\xC3\xA9", {{resource_limit, "URI truncated from 65537 to 65536 bytes"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinksRead read = read_links(link_file("", "[" + link("/A << /S /URI /URI (" + c.uri + ") >>") + "]"));
        ASSERT_EQ(read.links.size(), 1u);
        // Compared inside EXPECT_TRUE so that a failure prints the length and not two strings of
        // 64 KB.
        EXPECT_TRUE(read.links[0].target == c.target) << read.links[0].target.size();
        // Text that is already valid UTF-8 comes back unchanged, which half a character at the end
        // would not.
        EXPECT_EQ(core::to_valid_utf8(read.links[0].target), read.links[0].target);
        EXPECT_EQ(read.warnings, c.warnings);
    }
}

TEST(NamedDestination, CatalogResolvedFromTheTrailerWhenNotCached) {
    auto [opened, sink] = open_test_document(link_file("/Dests << /Here [3 0 R /Fit] >>", "[]"));
    ASSERT_TRUE(opened.ok());
    // An empty optional stands for a caller without a catalog at hand, so the lookup has to
    // resolve /Root from the trailer.
    const std::optional<PdfDictionary> not_cached;
    auto found = named_destination(*opened.value().resolver, "Here", *sink, not_cached);
    ASSERT_TRUE(found);
    EXPECT_EQ(display(*found), "[3 0 R /Fit]");
    EXPECT_EQ(named_destination(*opened.value().resolver, "There", *sink, not_cached), std::nullopt);

    // A root that no longer resolves is reported; one missing is not.
    opened.value().resolver->trailer.insert("Root", ObjRef{9, 0});
    sink->records.clear();
    // The same resolver found this name a moment ago. The catalog is needed first, so an earlier
    // result does not hide the broken root.
    EXPECT_EQ(named_destination(*opened.value().resolver, "Here", *sink, not_cached), std::nullopt);
    EXPECT_EQ(kinds_and_messages(sink->records),
              (std::vector<KindAndMessage>{{invalid_state, "failed to resolve catalog for named dest: invalid "
                                                           "structure: object 9 not found in xref table"}}));
    // With no /Root at all the name is simply not found, and the sink stays empty.
    opened.value().resolver->trailer = PdfDictionary{};
    sink->records.clear();
    EXPECT_EQ(named_destination(*opened.value().resolver, "Here", *sink, not_cached), std::nullopt);
    EXPECT_EQ(sink->records, std::vector<PdfWarning>{});
}

TEST(NamedDestination, NamesLookedUpAgainGiveTheirValuesWithoutParsing) {
    // A name tree leaf (4), the catalog's /Dests, and values kept apart (5,
    // 6), one of them too large to remember.
    auto [opened, sink] = open_test_document(
        link_file("/Names << /Dests 4 0 R >> /Dests << /There [3 0 R /FitH 5] >>", "[]",
                  {"<< /Names [(Here) 5 0 R (Big) 6 0 R] >>", "[3 0 R /Fit]",
                   "[3 0 R /XYZ (" + std::string(100, 'x') + ") 0 0]"}));
    ASSERT_TRUE(opened.ok());
    PdfResolver& resolver = *opened.value().resolver;
    const std::optional<PdfDictionary> not_cached;
    struct Lookup {
        const char* name;
        const char* found;  // "none" when not found
    };
    // One name from the tree, one from the catalog's /Dests and one in neither, so a miss is
    // repeated as well as the two kinds of hit.
    const Lookup lookups[] = {{"Here", "[3 0 R /Fit]"}, {"There", "[3 0 R /FitH 5]"}, {"Gone", "none"}};
    // Round 0 does the real lookups; round 1 runs with the object cache emptied and must give the
    // same answers.
    for (int round = 0; round < 2; ++round) {
        for (const Lookup& lookup : lookups) {
            std::optional<PdfObject> found = named_destination(resolver, lookup.name, *sink, not_cached);
            EXPECT_EQ(found ? display(*found) : "none", lookup.found) << lookup.name << " in round " << round;
        }
        // Without this, the second round could be served by cached objects and the parse counts
        // below would come out too low.
        clear_object_cache(resolver);
    }
    // Once looked up, a name costs only the catalog; a value too large to
    // keep is looked up again every time.
    const std::uint64_t parsed = resolver.objects_parsed;
    EXPECT_TRUE(named_destination(resolver, "Here", *sink, not_cached));
    EXPECT_EQ(resolver.objects_parsed - parsed, 1u);
    clear_object_cache(resolver);
    ASSERT_TRUE(named_destination(resolver, "Big", *sink, not_cached));
    // Taken after a first lookup of Big, so that the difference measures only the repeated one.
    const std::uint64_t before_big = resolver.objects_parsed;
    clear_object_cache(resolver);
    ASSERT_TRUE(named_destination(resolver, "Big", *sink, not_cached));
    // More than one parse means that something besides the catalog was read again, so the value
    // was not remembered.
    EXPECT_GT(resolver.objects_parsed - before_big, 1u);
}

}  // namespace links_test
}  // namespace zarn::pdf
