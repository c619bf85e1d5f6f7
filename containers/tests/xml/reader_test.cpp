/*
 * Runs the pull reader over small documents and compares what comes out, event by event, as lines
 * of text. Creating a reader already checks the encoding and drops a byte-order mark; after that,
 * events are pulled one at a time until Eof or the first error. Most tests go through one helper
 * that collects these lines, so a table row is just an input and its expected list. Tests about
 * borrowed memory, depth or position drive the reader by hand. Warnings go to an optional sink and
 * do not change the events.
 */
#include "containers/src/xml/reader.h"

#include "core/src/values.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace zarn::containers {
namespace reader_test {

using namespace std::string_view_literals;

std::string qualified(std::string_view prefix, std::string_view name) {
    return prefix.empty() ? std::string(name) : std::string(prefix) + ":" + std::string(name);
}

// An unbound name gets no braces at all, so "<u:a>" in an expected list means that no namespace
// was found, while "<w:p{urn:x}>" shows the one that applied.
std::string namespaced(std::string_view uri) {
    return uri.empty() ? std::string() : "{" + std::string(uri) + "}";
}

// One line per event: <p:name{uri} a{uri}="v">, </p:name{uri}>, T[text],
// C[text], EOF.
std::string describe(const XmlEvent& event) {
    // There is no catch-all branch, so an event type added to the variant stops this from
    // compiling until it gets its own line format.
    return std::visit(core::Overloaded{
                          [](const XmlStartElement& e) {
                              std::string out = "<" + qualified(e.prefix, e.name) + namespaced(e.namespace_uri);
                              // Values are printed without escaping. A value that contains quotes
                              // therefore gives lines such as <a x="say "hi"">, and the expected
                              // lists are written the same way.
                              for (const XmlAttribute& a : e.attributes)
                                  out += " " + qualified(a.prefix, a.name) + namespaced(a.namespace_uri) + "=\"" +
                                         std::string(a.value) + "\"";
                              return out + ">";
                          },
                          [](const XmlEndElement& e) {
                              return "</" + qualified(e.prefix, e.name) + namespaced(e.namespace_uri) + ">";
                          },
                          [](const XmlText& e) { return "T[" + std::string(e.text) + "]"; },
                          [](const XmlCData& e) { return "C[" + std::string(e.text) + "]"; },
                          [](const XmlEof&) { return std::string("EOF"); },
                      },
                      event.value);
}

// Chooses between the call that yields each event and the one that leaves out blank text.
enum class Pull { Events, Elements };

// Every event up to Eof, or up to the error, whose display text ends the list.
std::vector<std::string> pull_all(std::string_view input, Pull pull = Pull::Events,
                                  std::shared_ptr<core::DiagnosticsSink> sink = nullptr) {
    std::vector<std::string> out;
    // Encoding errors surface here, before any event, and become a list of one line. Callers can
    // thus treat them like errors met later on.
    auto reader = xml_reader_new(input, std::move(sink));
    if (!reader.ok())
        return {reader.error().text()};
    for (;;) {
        auto event = pull == Pull::Events ? next_event(reader.value()) : next_element(reader.value());
        if (!event.ok()) {
            out.push_back(event.error().text());
            return out;
        }
        // The event is turned into an owned string before the next pull, so the list does not
        // depend on views into the reader or the input.
        out.push_back(describe(event.value()));
        // Checked after the push, so a complete run ends in the line "EOF" and a failed one in the
        // error text.
        if (std::holds_alternative<XmlEof>(event.value().value))
            return out;
    }
}

// The list has at least one line whichever way pulling ends, so back() is valid.
std::string last_of(std::string_view input) {
    return pull_all(input).back();
}

using Lines = std::vector<std::string>;

TEST(XmlReader, DocumentWithDeclarationAndPrefixedElements) {
    std::string_view input = "<?xml version='1.0'?>\n<w:doc xmlns:w='urn:x'><w:body><w:p/></w:body></w:doc>";
    // The declaration gives no event, but the line break after it is text outside the root and is
    // reported. A self-closing tag gives a start and an end, and the xmlns declaration is not
    // listed among the attributes.
    EXPECT_EQ(pull_all(input), (Lines{"T[\n]", "<w:doc{urn:x}>", "<w:body{urn:x}>", "<w:p{urn:x}>", "</w:p{urn:x}>",
                                      "</w:body{urn:x}>", "</w:doc{urn:x}>", "EOF"}));
    // The same input without the line break, since blank text is what next_element leaves out.
    EXPECT_EQ(pull_all(input, Pull::Elements), (Lines{"<w:doc{urn:x}>", "<w:body{urn:x}>", "<w:p{urn:x}>",
                                                      "</w:p{urn:x}>", "</w:body{urn:x}>", "</w:doc{urn:x}>", "EOF"}));
}

TEST(XmlReader, EventSequences) {
    struct Case {
        std::string_view input;
        Lines events;
    };
    // Some rows are easy to misread. In the CDATA row the text ends in one "]"; the second in the
    // expected line is added by describe. Entities declared in a DOCTYPE are not expanded, so
    // "&e;" stays as written. A reference such as "&#10;" becomes a line break in text but a space
    // in an attribute value, where literal tabs and line breaks turn into spaces too.
    const Case cases[] = {
        {"", {"EOF"}},
        {"<a/>x", {"<a>", "</a>", "T[x]", "EOF"}},
        {"<a></a >", {"<a>", "</a>", "EOF"}},
        {"</a>", {"</a>", "EOF"}},
        {"</>", {"</>", "EOF"}},
        {"<a>1 &lt; 2&#10;</a>", {"<a>", "T[1 < 2\n]", "</a>", "EOF"}},
        {"<a> \r\n </a>", {"<a>", "T[ \r\n ]", "</a>", "EOF"}},
        {"<a><![CDATA[x&amp;<b>]]]></a>", {"<a>", "C[x&amp;<b>]]", "</a>", "EOF"}},
        {"<a><![CDATA[]]></a>", {"<a>", "C[]", "</a>", "EOF"}},
        {"<!-- c --><a><!----></a><!--x-->", {"<a>", "</a>", "EOF"}},
        {"<?pi x?><a><?pi?></a>", {"<a>", "</a>", "EOF"}},
        {"<!DOCTYPE a [<!ENTITY e 'v'> [x] ]><a>&e;</a>", {"<a>", "T[&e;]", "</a>", "EOF"}},
        {"<!DOCTYPE a]]><a/>", {"<a>", "</a>", "EOF"}},
        // No error for text outside the root or several roots.
        {"x<a/>y<b/>", {"T[x]", "<a>", "</a>", "T[y]", "<b>", "</b>", "EOF"}},
        // A truncated document ends after its last complete token.
        {"<a><b>text", {"<a>", "<b>", "T[text]", "EOF"}},
        {"<a\tx = '1'\ny=\"2\"z='3'/>", {"<a x=\"1\" y=\"2\" z=\"3\">", "</a>", "EOF"}},
        {"<a x='1' x='2'/>", {"<a x=\"1\" x=\"2\">", "</a>", "EOF"}},
        {"<a x='say \"hi\"' y=\"it's\"/>", {"<a x=\"say \"hi\"\" y=\"it's\">", "</a>", "EOF"}},
        {"<a x='' />", {"<a x=\"\">", "</a>", "EOF"}},
        {"<a x='a&#10;b' y='c\td\re\nf' z='&#9;&amp;&#13;'/>",
         {"<a x=\"a b\" y=\"c d e f\" z=\" & \">", "</a>", "EOF"}},
        {"<a x='&amp;lt;' y='a&nbsp;b'/>", {"<a x=\"&lt;\" y=\"a&nbsp;b\">", "</a>", "EOF"}},
        {"<a.b-c_d:e-1/>", {"<a.b-c_d:e-1>", "</a.b-c_d:e-1>", "EOF"}},
        {"<a:b:c/>", {"<a:b:c>", "</a:b:c>", "EOF"}},  // split at the first ":"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(pull_all(c.input), c.events);
    }
}

TEST(XmlReader, Namespaces) {
    struct Case {
        std::string_view input;
        Lines events;
    };
    // Prefixes can only be resolved once the whole tag is read, as the row with q:x before its
    // declaration shows. An end tag is resolved while its own declarations still hold: after p was
    // rebound to urn:2 the row expects "</p:b{urn:2}>", and only the element after it is back at
    // urn:1.
    const Case cases[] = {
        // The default namespace applies to elements, never to attributes.
        {"<a xmlns='urn:d' x='1'><b/></a>", {"<a{urn:d} x=\"1\">", "<b{urn:d}>", "</b{urn:d}>", "</a{urn:d}>", "EOF"}},
        // xmlns='' and xmlns:='' undeclare the default namespace.
        {"<a xmlns='urn:d'><b xmlns=''/><c xmlns:=''/></a>",
         {"<a{urn:d}>", "<b>", "</b>", "<c>", "</c>", "</a{urn:d}>", "EOF"}},
        // A declaration holds only inside its element.
        {"<a><p:b xmlns:p='urn:1'/><p:c/></a>", {"<a>", "<p:b{urn:1}>", "</p:b{urn:1}>", "<p:c>", "</p:c>", "</a>", "EOF"}},
        {"<p:a xmlns:p='urn:1'><p:b xmlns:p='urn:2'/><p:c/></p:a>",
         {"<p:a{urn:1}>", "<p:b{urn:2}>", "</p:b{urn:2}>", "<p:c{urn:1}>", "</p:c{urn:1}>", "</p:a{urn:1}>", "EOF"}},
        // Declarations count wherever they stand in the tag.
        {"<p:a q:x='1' xmlns:q='urn:q' xmlns:p='urn:p'/>", {"<p:a{urn:p} q:x{urn:q}=\"1\">", "</p:a{urn:p}>", "EOF"}},
        // The last of two declarations of one prefix wins.
        {"<p:a xmlns:p='urn:1' xmlns:p='urn:2'/>", {"<p:a{urn:2}>", "</p:a{urn:2}>", "EOF"}},
        // xml is always bound; an unbound prefix is no error.
        {"<a xml:space='preserve' u:x='1'/>",
         {"<a xml:space{http://www.w3.org/XML/1998/namespace}=\"preserve\" u:x=\"1\">", "</a>", "EOF"}},
        {"<u:a></u:a>", {"<u:a>", "</u:a>", "EOF"}},
        // A URI with a reference is decoded.
        {"<p:a xmlns:p='urn:&amp;&#x41;'/>", {"<p:a{urn:&A}>", "</p:a{urn:&A}>", "EOF"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(pull_all(c.input), c.events);
    }
}

TEST(XmlReader, DecodedNamespaceOutlivesTheTagThatDeclaredIt) {
    // "urn:&1" does not occur in the input, so the reader has to store it somewhere. The inner tag
    // decodes a longer value of its own, which would overwrite the URI if both shared one buffer.
    auto reader = xml_reader_new("<p:a xmlns:p='urn:&amp;1' x='&lt;'><p:b y='&gt;&gt;&gt;&gt;&gt;&gt;'/></p:a>"sv);
    ASSERT_TRUE(reader.ok());
    std::vector<std::string> uris;
    for (;;) {
        auto event = next_event(reader.value());
        ASSERT_TRUE(event.ok());
        // With no text in this input, the first event that is neither a start nor an end is Eof,
        // and it ends the loop.
        if (auto* start = std::get_if<XmlStartElement>(&event.value().value))
            uris.emplace_back(start->namespace_uri);
        else if (auto* end = std::get_if<XmlEndElement>(&event.value().value))
            uris.emplace_back(end->namespace_uri);
        else
            break;
    }
    // The order is start and end of p:b between start and end of p:a; all four must carry the URI
    // declared on the outer tag.
    EXPECT_EQ(uris, (Lines{"urn:&1", "urn:&1", "urn:&1", "urn:&1"}));
}

TEST(XmlReader, PlainValuesAndTextViewTheInput) {
    // Held in a named string because the checks below compare addresses inside this very buffer.
    std::string input = "<a x='plain' y='a&amp;b' z='c&amp;d'>text</a>";
    auto reader = xml_reader_new(std::string_view(input));
    ASSERT_TRUE(reader.ok());
    auto start = next_event(reader.value());
    ASSERT_TRUE(start.ok());
    const auto* element = std::get_if<XmlStartElement>(&start.value().value);
    ASSERT_NE(element, nullptr);
    ASSERT_EQ(element->attributes.size(), 3u);
    // Equal addresses prove that the name was not copied, which also means that the input must
    // outlive the events taken from it.
    EXPECT_EQ(element->name.data(), input.data() + 1);
    EXPECT_EQ(element->attributes[0].value.data(), input.data() + input.find("plain"));
    // Two decoded values held at the same time.
    EXPECT_EQ(element->attributes[1].value, "a&b");
    EXPECT_EQ(element->attributes[2].value, "c&d");
    auto text = next_event(reader.value());
    ASSERT_TRUE(text.ok());
    const auto* run = std::get_if<XmlText>(&text.value().value);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->text.data(), input.data() + input.find("text"));
}

TEST(XmlReader, AttributeLookup) {
    // None of these prefixes is declared, and the lookups still work, because they go by the
    // prefix as written and not by its namespace.
    auto reader = xml_reader_new("<a r:id='rId1' id='plain' w:val='' w:id='w'/>"sv);
    ASSERT_TRUE(reader.ok());
    auto event = next_event(reader.value());
    ASSERT_TRUE(event.ok());
    const auto* start = std::get_if<XmlStartElement>(&event.value().value);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(attr_value(start->attributes, "id"), "rId1");  // first match, any prefix
    EXPECT_EQ(attr_value(start->attributes, "val"), "");      // present but empty
    // Names are case-sensitive, and an absent attribute gives nullopt, which callers can tell from
    // the empty string of a present one.
    EXPECT_EQ(attr_value(start->attributes, "ID"), std::nullopt);
    EXPECT_EQ(attr_value_ns(start->attributes, "r", "id"), "rId1");
    // An empty prefix asks for the attribute that has none, so this skips r:id although it comes
    // first in the tag.
    EXPECT_EQ(attr_value_ns(start->attributes, "", "id"), "plain");
    EXPECT_EQ(attr_value_ns(start->attributes, "w", "id"), "w");
    EXPECT_EQ(attr_value_ns(start->attributes, "x", "id"), std::nullopt);
}

TEST(XmlReader, NextElementSkipsBlankText) {
    struct Case {
        std::string_view input;
        Lines events;
    };
    // Blank is judged on the decoded text and covers Unicode white space, not just the four
    // characters XML itself counts. One other character keeps the whole run, spaces around it
    // included, as in "T[ x ]". CDATA is passed on even when it holds just a space.
    const Case cases[] = {
        {"<a> \n\t\r </a>", {"<a>", "</a>", "EOF"}},
        {"<a>&#32;&#x3000;</a>", {"<a>", "</a>", "EOF"}},  // blank after decoding
        {"<a>\xC2\xA0\xC2\x85\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8A\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F"
         "\xE3\x80\x80\x0B\x0C</a>",
         {"<a>", "</a>", "EOF"}},
        {"<a> x </a>", {"<a>", "T[ x ]", "</a>", "EOF"}},
        {"<a>\xE2\x80\x8B</a>", {"<a>", "T[\xE2\x80\x8B]", "</a>", "EOF"}},  // U+200B is not White_Space
        {"<a><![CDATA[ ]]></a>", {"<a>", "C[ ]", "</a>", "EOF"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(pull_all(c.input, Pull::Elements), c.events);
    }
}

TEST(XmlReader, ByteOrderMarkIsDroppedAndOffsetsCountAfterIt) {
    EXPECT_EQ(pull_all("\xEF\xBB\xBF<a/>"), (Lines{"<a>", "</a>", "EOF"}));
    EXPECT_EQ(pull_all("\xEF\xBB\xBF"), (Lines{"EOF"}));
    // The end tag stands at byte 6 of the raw input but at 3 once the three bytes of the mark are
    // left out.
    EXPECT_EQ(last_of("\xEF\xBB\xBF<a></a"), "XML error: at offset 3: expected '>' in end tag </a>");
    // The literal is split because a hex escape takes in all hex digits that follow it: written as
    // one, "\xBFab" would be read as a single escape.
    EXPECT_EQ(last_of("\xEF\xBB\xBF" "ab\xFF"),
              "XML error: invalid UTF-8: invalid utf-8 sequence of 1 bytes from index 2");
    // Two bytes are too few to be a byte-order mark.
    EXPECT_EQ(last_of("\xEF\xBB"), "XML error: invalid UTF-8: incomplete utf-8 byte sequence from index 0");
}

TEST(XmlReader, InvalidUtf8) {
    struct Case {
        std::string_view input;
        std::string_view detail;
    };
    // The length in the message covers the bytes that were still valid as the start of a sequence:
    // in "x\xE2\x82y" both E2 and 82 fit and "y" breaks it, hence 2 bytes from index 1.
    // "Incomplete" is used only where the input ends and more bytes could still have completed the
    // character. E0 80 can no longer become valid, so it is invalid even at the end.
    const Case cases[] = {
        {"<a>\x80</a>", "invalid utf-8 sequence of 1 bytes from index 3"},
        {"0123456789\xFF", "invalid utf-8 sequence of 1 bytes from index 10"},
        {"\xC0\xAF", "invalid utf-8 sequence of 1 bytes from index 0"},       // overlong
        {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},   // overlong
        {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},   // surrogate
        {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // past U+10FFFF
        {"\xF5\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
        {"x\xE2\x82y", "invalid utf-8 sequence of 2 bytes from index 1"},
        {"\xF0\x9F\x98z", "invalid utf-8 sequence of 3 bytes from index 0"},
        {"ab\xC3", "incomplete utf-8 byte sequence from index 2"},
        {"\xE2\x82", "incomplete utf-8 byte sequence from index 0"},
        {"\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 0"},
        // A bad second byte is reported even at the end.
        {"\xE0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto reader = xml_reader_new(c.input);
        // The whole input is checked when the reader is made, so a bad byte near the end is
        // reported before the first event.
        ASSERT_FALSE(reader.ok());
        EXPECT_EQ(reader.error().text(), "XML error: invalid UTF-8: " + std::string(c.detail));
    }
    // The counterpart to the table: sequences of two, three and four bytes are accepted, and so is
    // the noncharacter U+FFFF.
    EXPECT_TRUE(xml_reader_new("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBF"sv).ok());
}

TEST(XmlReader, MalformedMarkup) {
    struct Case {
        std::string_view input;
        std::string_view error;
    };
    // Offsets follow two patterns. A construct that is never closed is reported where it starts,
    // so "a<?x" gives 1; an unclosed attribute value counts from just after its opening quote. A
    // wrong character inside a tag is reported where it stands: in "<a x>" the ">" is at 4.
    // "<!-->" counts as unclosed because the dashes that open a comment cannot also close it. The
    // extra "while parsing" line appears for attribute errors and unclosed start tags.
    const Case cases[] = {
        {"<!-- x", "XML error: at offset 0: unclosed comment"},
        {"<!-->", "XML error: at offset 0: unclosed comment"},
        {"a<?x", "XML error: at offset 1: unclosed processing instruction"},
        {"<?", "XML error: at offset 0: unclosed processing instruction"},
        {"<!DOCTYPE a [ >", "XML error: at offset 0: unclosed DOCTYPE declaration"},
        {"<a><![CDATA[x]]", "XML error: at offset 3: unclosed CDATA section"},
        {"<a></a", "XML error: at offset 3: expected '>' in end tag </a>"},
        {"</p:a b>", "XML error: at offset 0: expected '>' in end tag </p:a>"},
        {"abc<", "XML error: at offset 3: empty element name"},
        {"< a>", "XML error: at offset 0: empty element name"},
        {"<!ELEMENT>", "XML error: at offset 0: empty element name"},
        {"<\xC3\xA9/>", "XML error: at offset 0: empty element name"},
        {"<a\xC3\xA9>", "XML error: at offset 2: expected attribute name\n  while parsing <a>"},
        {"<p:a", "XML error: at offset 0: unclosed start tag\n  while parsing <p:a>"},
        {"<a x='1'  ", "XML error: at offset 0: unclosed start tag\n  while parsing <a>"},
        {"<a/x>", "XML error: at offset 2: expected '>' after '/' in tag"},
        {"<a /", "XML error: at offset 3: expected '>' after '/' in tag"},
        {"<a x>", "XML error: at offset 4: expected '=' after attribute name 'x'\n  while parsing <a>"},
        {"<a x", "XML error: at offset 4: expected attribute value\n  while parsing <a>"},
        {"<a x  ", "XML error: at offset 6: expected attribute value\n  while parsing <a>"},
        {"<a x= ", "XML error: at offset 6: expected attribute value\n  while parsing <a>"},
        {"<a x=1>", "XML error: at offset 5: expected '\"' or '\\'', got '1'\n  while parsing <a>"},
        {"<a x=\xC3\xA9>", "XML error: at offset 5: expected '\"' or '\\'', got '\xC3\xA9'\n  while parsing <a>"},
        {"<a x=\"1>", "XML error: at offset 6: unclosed attribute value\n  while parsing <a>"},
        {"<a x='1\"/>", "XML error: at offset 6: unclosed attribute value\n  while parsing <a>"},
        {"<a x='1<'>", "XML error: at offset 7: illegal '<' in attribute value for 'x'\n  while parsing <a>"},
        {"<a x='1<", "XML error: at offset 7: illegal '<' in attribute value for 'x'\n  while parsing <a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // Only the last line is compared; events that come before the error, such as the text in
        // "abc<", are not checked here.
        EXPECT_EQ(last_of(c.input), c.error);
    }
}

TEST(XmlReader, EofRepeats) {
    auto reader = xml_reader_new("<a/>"sv);
    ASSERT_TRUE(reader.ok());
    // The single self-closing tag accounts for two events, its start and its end.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(next_event(reader.value()).ok());
    // Pulling past the end is allowed: it keeps yielding Eof and does not turn into an error.
    for (int i = 0; i < 3; ++i) {
        auto event = next_event(reader.value());
        ASSERT_TRUE(event.ok());
        EXPECT_TRUE(std::holds_alternative<XmlEof>(event.value().value));
    }
}

// Stores records as they arrive, with warnings and infos apart, so tests can count them and look
// at offsets. It is shared with the reader, and the test keeps its own pointer to read the lists
// afterwards.
class RecordingSink final : public core::DiagnosticsSink {
public:
    void warning(core::Warning record) override { warnings.push_back(std::move(record)); }
    void info(core::Warning record) override { infos.push_back(std::move(record)); }
    std::vector<core::Warning> warnings;
    std::vector<core::Warning> infos;
};

TEST(XmlReader, MismatchedEndTagWarnsAndClosesTheOpenElement) {
    struct Case {
        std::string_view input;
        Lines events;
        std::string_view message;
        std::uint64_t offset;
    };
    // Names are compared with their prefix, so "</a>" does not match "<w:a>" although the local
    // names agree. The end event carries the name found in the input, not the expected one. The
    // offset is where the end tag starts: in the second row 5 bytes of "<w:a>" and 6 of "<x:a/>"
    // give 11.
    const Case cases[] = {
        {"<a></b>", {"<a>", "</b>", "EOF"}, "expected </a>, got </b>", 3},
        {"<w:a><x:a/></w:b>", {"<w:a>", "<x:a>", "</x:a>", "</w:b>", "EOF"}, "expected </w:a>, got </w:b>", 11},
        {"<w:a></a>", {"<w:a>", "</a>", "EOF"}, "expected </w:a>, got </a>", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto sink = std::make_shared<RecordingSink>();
        EXPECT_EQ(pull_all(c.input, Pull::Events, sink), c.events);
        // Must hold before the first element is used, and it also shows that one mismatch is
        // reported once.
        ASSERT_EQ(sink->warnings.size(), 1u);
        EXPECT_TRUE(sink->infos.empty());
        const core::Warning& warning = sink->warnings[0];
        EXPECT_EQ(core::warning_kind_name(warning.kind), "XmlTagMismatch");
        // The warning has no code of its own: it uses the custom one, and the name tells it apart.
        EXPECT_EQ(warning.kind.code, core::WarningKindCode::Custom);
        EXPECT_EQ(warning.level, core::WarningLevel::Warning);
        EXPECT_EQ(warning.message, c.message);
        EXPECT_EQ(warning.offset, c.offset);
        // Without a sink the same events come silently.
        EXPECT_EQ(pull_all(c.input), c.events);
    }
}

TEST(XmlReader, MatchingAndUnopenedEndTagsDoNotWarn) {
    auto sink = std::make_shared<RecordingSink>();
    // The mismatch closed <b>; </a> then matches and the last </a> has
    // nothing open. URIs are never compared, only names as written.
    EXPECT_EQ(pull_all("<a><b></c></a></a><p:x xmlns:p='u'></p:x>", Pull::Events, sink),
              (Lines{"<a>", "<b>", "</c>", "</a>", "</a>", "<p:x{u}>", "</p:x{u}>", "EOF"}));
    ASSERT_EQ(sink->warnings.size(), 1u);
    EXPECT_EQ(sink->warnings[0].message, "expected </b>, got </c>");
}

// The elements are left open. That is fine for these tests, since input that simply ends still
// yields Eof.
std::string nested(std::size_t depth, std::string_view inner) {
    std::string out;
    for (std::size_t i = 0; i < depth; ++i)
        out += "<e>";
    out += inner;
    return out;
}

TEST(XmlReader, NestingLimit) {
    auto accepted = pull_all(nested(256, "<leaf/>"));
    EXPECT_EQ(accepted.back(), "EOF");  // a self-closing element does not count

    std::string too_deep = nested(257, "");
    // The 257th "<e>" is the one refused. The 256 tags before it take 3 bytes each, which puts it
    // at offset 768.
    EXPECT_EQ(last_of(too_deep), "XML error: at offset 768: element nesting depth exceeds limit of 256");

    // Closing elements frees room again.
    std::string reopened = nested(256, "") + "</e>" + "<e>";
    // One end tag brings the depth from 256 to 255, so the next start tag just fits again.
    EXPECT_EQ(pull_all(reopened).back(), "EOF");
}

TEST(XmlReader, DepthFollowsOpenElements) {
    auto reader = xml_reader_new("<a><b/><c>"sv);
    ASSERT_TRUE(reader.ok());
    std::vector<std::size_t> depths;
    // Five pulls cover the whole input: start of a, start and end of b, start of c, and Eof.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(next_event(reader.value()).ok());
        depths.push_back(reader.value().depth());
    }
    // The self-closing b does not raise the depth, not even between its start and end events. The
    // unclosed a and c still count at Eof, so the last value is 2.
    EXPECT_EQ(depths, (std::vector<std::size_t>{1, 1, 1, 2, 2}));
}

// The numbered names keep the plain attributes distinct. Anything in extra is appended as it
// stands and needs its own leading space.
std::string with_attributes(std::size_t plain, std::string_view extra) {
    std::string out = "<a";
    for (std::size_t i = 0; i < plain; ++i)
        out += " n" + std::to_string(i) + "='v'";
    out += extra;
    out += "/>";
    return out;
}

TEST(XmlReader, AttributeLimitCountsDeclarations) {
    EXPECT_EQ(last_of(with_attributes(1024, "")), "EOF");
    EXPECT_EQ(last_of(with_attributes(1025, "")), "XML error: at offset 0: element <a> exceeds attribute limit of 1024");
    // Two declarations and 1022 plain attributes make exactly 1024, the highest number allowed;
    // the next check has one more and fails, although only 1023 of them are plain attributes.
    EXPECT_EQ(last_of(with_attributes(1022, " xmlns='u' xmlns:p='v'")), "EOF");
    EXPECT_EQ(last_of(with_attributes(1023, " xmlns='u' xmlns:p='v'")),
              "XML error: at offset 0: element <a> exceeds attribute limit of 1024");
}

TEST(XmlReader, DoctypeBracketLimit) {
    // As many closing brackets as opening ones are needed here, or the declaration would count as
    // unclosed and fail for another reason.
    std::string ok = "<!DOCTYPE a " + std::string(256, '[') + std::string(256, ']') + "><a/>";
    EXPECT_EQ(pull_all(ok), (Lines{"<a>", "</a>", "EOF"}));
    // This DOCTYPE is not closed either, but the limit is hit at the 257th bracket, before the end
    // of input is reached. The leading x moves the start of the declaration to offset 1, which the
    // message reports.
    std::string deep = "x<!DOCTYPE a " + std::string(257, '[');
    EXPECT_EQ(last_of(deep), "XML error: at offset 1: DOCTYPE internal-subset bracket nesting exceeds limit of 256");
}

TEST(XmlReader, TextRunLimit) {
    // The limit is inclusive: a run of exactly 16,777,216 bytes passes, and one byte more fails
    // with the offset where the text starts.
    std::string exact = "<a>" + std::string(16'777'216, 'x') + "</a>";
    EXPECT_EQ(last_of(exact), "EOF");
    std::string over = "<a>" + std::string(16'777'217, 'x') + "</a>";
    EXPECT_EQ(last_of(over), "XML error: at offset 3: text node size (16777217 bytes) exceeds limit of 16777216");
}

TEST(XmlReader, TextAccounting) {
    // This equals 32 text runs of the largest size. Calling the accounting function directly tests
    // the limit without building input that large.
    constexpr std::uint64_t total_limit = 536'870'912;
    constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::uint64_t total;
        std::uint64_t run;
        std::string_view outcome;
    };
    // 536,870,902 plus 10 just reaches the limit, and plus 11 gives 536,870,913 and fails. The row
    // near the maximum checks that the sum saturates: in plain 64-bit arithmetic it would wrap
    // around to 3 and pass as a small total. The last row shows that the limit for one run applies
    // even when the total is low.
    const Case cases[] = {
        {0, 16'777'216, "16777216"},
        {total_limit - 10, 10, "536870912"},
        {total_limit - 10, 11,
         "XML error: at offset 7: cumulative text bytes (536870913) in this XML part exceed limit of 536870912 "
         "(triggered at node of 11 bytes)"},
        {max - 1, 5,
         "XML error: at offset 7: cumulative text bytes (18446744073709551615) in this XML part exceed limit of "
         "536870912 (triggered at node of 5 bytes)"},
        {0, 16'777'217, "XML error: at offset 7: text node size (16777217 bytes) exceeds limit of 16777216"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        // The 7 is an arbitrary offset that comes back only in the error messages.
        auto result = account_text_run(c.total, c.run, 7);
        // Success yields the new total, so a row can state either a number or an error text in the
        // same field.
        EXPECT_EQ(result.ok() ? std::to_string(result.value()) : result.error().text(), c.outcome);
    }
}

TEST(XmlReader, ReadsFromBytes) {
    const std::vector<std::uint8_t> bytes = {0xEF, 0xBB, 0xBF, '<', 'a', '/', '>'};
    auto reader = xml_reader_new(std::span<const std::uint8_t>(bytes));
    ASSERT_TRUE(reader.ok());
    auto event = next_event(reader.value());
    ASSERT_TRUE(event.ok());
    EXPECT_EQ(describe(event.value()), "<a>");
    // The position counts from after the three bytes of the mark. The whole tag of 4 bytes is
    // consumed by the start event, although its end event is still to come.
    EXPECT_EQ(reader.value().position(), 4u);
}

}  // namespace reader_test
}  // namespace zarn::containers
