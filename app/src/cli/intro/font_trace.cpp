/*
 * Explains how one font name was routed, as a record that can be written as JSON or as indented
 * text. classify_font_name strips the subset tag, matches the lowercased name against a fixed
 * table of family prefixes, and looks at the sample's characters when no prefix fits. The
 * resolution passed in is put into words separately and has no influence on the table or the
 * sniff, so the trace can show a face that differs from the final resolution. The two writers read
 * the finished FontTrace and work nothing out about the font again.
 */
#include "app/src/cli/intro/font_trace.h"

#include "app/src/output/json_entries.h"
#include "core/src/format.h"
#include "core/src/unicode.h"
#include "font/src/subset_prefix.h"

#include <array>
#include <initializer_list>

namespace zarn::app {

namespace {

// Words are compared as prefixes in the list's order, and the key must already be lowercase
// because the words are.
bool starts_with_any(std::string_view key, std::initializer_list<std::string_view> words) {
    for (std::string_view word : words)
        if (key.starts_with(word))
            return true;
    return false;
}

bool contains(std::string_view key, std::string_view word) { return key.find(word) != std::string_view::npos; }

// Bytes outside A to Z pass through unchanged, so multi-byte UTF-8 characters in a font name stay
// intact and the result does not depend on the locale.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// Style words count anywhere in the key, and oblique counts as italic: "helvetica-boldoblique"
// gives SansBoldItalic. A key without style words gives SansRegular.
std::string sans_face(std::string_view key) {
    const bool bold = contains(key, "bold");
    const bool italic = contains(key, "italic") || contains(key, "oblique");
    if (bold && italic)
        return "SansBoldItalic";
    if (italic)
        return "SansItalic";
    return bold ? "SansBold" : "SansRegular";
}

// Serif families also mark italics with a bare "-It" or "BoldIt" ending.
std::string serif_face(std::string_view key) {
    // "minionpro-boldit" holds "bold" and ends in "boldit", so it becomes SerifBoldItalic. The
    // short forms are tested as endings because "-it" inside a longer name need not mean italic.
    const bool bold = contains(key, "bold");
    const bool italic = contains(key, "italic") || contains(key, "oblique") || key.ends_with("-it") ||
                        key.ends_with("boldit");
    if (bold && italic)
        return "SerifBoldItalic";
    if (italic)
        return "SerifItalic";
    return bold ? "SerifBold" : "SerifRegular";
}

// The groups are tried in order: the math prefixes come first because some
// of them (cmbsy) also start like a TeX roman (cmb).
std::optional<std::string> match_name(std::string_view key) {
    // Expects a lowercase key without its subset tag, since a leading "abcdef+" would defeat each
    // prefix test.
    if (starts_with_any(key, {"cmmi", "cmsy", "cmbsy", "cmex", "msam", "msbm", "lmmath", "latinmodernmath", "stix",
                              "xits", "asanamath", "euex", "eufm", "eufb", "eusm", "eusb", "eurm", "eurb", "mnsymbol",
                              "stmary", "wasy", "pzdr"}) ||
        contains(key, "mathematical") || contains(key, "cambria math"))
        return "LmMath";
    // Must stay ahead of the LmRoman group, whose "lmroman" and "lmserif" prefixes would otherwise
    // take the italic cuts too: "lmroman10-italic" stops here, "lmroman10-regular" falls through.
    if (starts_with_any(key, {"cmti", "cmsl"}) ||
        (starts_with_any(key, {"lmroman", "lmserif"}) && contains(key, "italic")))
        return "LmRomanItalic";
    if (starts_with_any(key, {"cmr", "cmbx", "cmb", "cmdunh", "cmfib", "cmu", "cmcsc", "lmroman", "lmserif",
                              "latinmodernroman", "sfrm"}))
        return "LmRoman";
    if (starts_with_any(key, {"cmtt", "lmmono", "lmtypewriter", "courier", "consolas", "monaco", "menlo",
                              "texgyrecursor", "nimbusmonl", "nimbusmono", "liberationmono", "freemono",
                              "sourcecodepro", "inconsolata"}))
        return "Mono";
    // The sans and serif groups choose among four faces by style words, whereas the groups above
    // return one fixed label whatever the weight.
    if (starts_with_any(key, {"helvetica", "arial", "verdana", "tahoma", "calibri", "segoeui", "lucida sans",
                              "lucidasans", "trebuchet", "lmsans", "cmss", "cmssbx", "texgyreheros", "nimbussan",
                              "nimbusl", "liberationsans"}))
        return sans_face(key);
    if (starts_with_any(key, {"times", "nimbusromno9l", "nimbusroman", "nimbusromno", "timesnewroman", "garamond",
                              "bookman", "palatino", "georgia", "century", "texgyretermes", "texgyrepagella",
                              "texgyreschola", "texgyrebonum", "texgyretermesx", "liberationserif", "minionpro",
                              "minion-", "minion_", "giovanni"}))
        return serif_face(key);
    return std::nullopt;
}

// The bounds are inclusive. U+2211, the summation sign, lies in 0x2200 to 0x22FF and counts, while
// U+2300 lies just past that range and does not.
bool in_math_block(char32_t c) {
    return (c >= 0x2190 && c <= 0x21FF) || (c >= 0x2200 && c <= 0x22FF) || (c >= 0x27C0 && c <= 0x27EF) ||
           (c >= 0x2980 && c <= 0x29FF) || (c >= 0x2A00 && c <= 0x2AFF) || (c >= 0x1D400 && c <= 0x1D7FF);
}

// The first character of a math block or of Greek decides.
std::optional<std::string> sniff_sample(std::string_view sample) {
    // next_code_point moves position forward, which is what ends the loop. Characters that decide
    // nothing are skipped, so a sample of "x", Greek alpha and a summation sign gives SansRegular,
    // because alpha comes before the sign. An empty sample gives no face.
    std::size_t position = 0;
    while (position < sample.size()) {
        const char32_t c = core::next_code_point(sample, position);
        if (in_math_block(c))
            return "LmMath";
        if (c >= 0x0370 && c <= 0x03FF)
            return "SansRegular";
    }
    return std::nullopt;
}

struct Outcome {
    std::optional<std::string> reason;
    std::string final_resolution;
};

// Whatever is neither substituted nor synthetic is reported as Exact without a reason. In the
// other two cases the reason appears twice, alone and inside the final text after the font that
// stands in.
Outcome describe(const core::FontResolution& resolution) {
    if (const auto* substituted = std::get_if<core::SubstitutedFont>(&resolution.value)) {
        const std::string reason(core::fallback_reason_name(substituted->reason));
        return {reason, core::format("{} (Substituted/{})", substituted->resolved, reason)};
    }
    if (const auto* synthetic = std::get_if<core::SyntheticFallbackFont>(&resolution.value)) {
        const std::string reason(core::fallback_reason_name(synthetic->reason));
        return {reason, core::format("{} (Synthetic/{})", synthetic->generic_family, reason)};
    }
    return {std::nullopt, "Exact"};
}

}  // namespace

// For "ABCDEF+CMR10" the stripped name is "CMR10", the key "cmr10" and the match LmRoman.
// Lowercasing touches just the temporary key, so subset_stripped keeps its case for display. The
// sample is read after a failed name match, which keeps tier1_match and unicode_sniff from both
// being set.
FontTrace classify_font_name(std::string_view name, const core::FontResolution& resolution, std::string_view sample) {
    FontTrace trace;
    trace.referenced = std::string(name);
    trace.subset_stripped = std::string(font::strip_subset_prefix(name));
    trace.tier1_match = match_name(ascii_lower(trace.subset_stripped));
    if (!trace.tier1_match)
        trace.unicode_sniff = sniff_sample(sample);
    Outcome outcome = describe(resolution);
    trace.fallback_reason = std::move(outcome.reason);
    trace.final_resolution = std::move(outcome.final_resolution);
    return trace;
}

void write_font_trace_json(JsonWriter& json, const FontTrace& trace) {
    json.begin_object();
    json_entry_string(json, "referenced", trace.referenced);
    json_entry_string(json, "subset_stripped", trace.subset_stripped);
    json_entry_opt_str(json, "tier1_match", trace.tier1_match);
    json_entry_opt_str(json, "unicode_sniff", trace.unicode_sniff);
    json_entry_opt_str(json, "fallback_reason", trace.fallback_reason);
    json_entry_string(json, "final_resolution", trace.final_resolution);
    json.end_object();
}

std::string font_trace_text(const FontTrace& trace) {
    // Equal names mean that no tag was removed, so the arrow form is kept for names that changed.
    const std::string strip = trace.referenced == trace.subset_stripped
                                  ? std::string("no subset prefix")
                                  : core::format("\"{}\" -> \"{}\"", trace.referenced, trace.subset_stripped);
    const std::string tier1 = trace.tier1_match
                                  ? core::format("{} routed to {}", trace.subset_stripped, *trace.tier1_match)
                                  : std::string("N/A (no name match)");
    // A missing sniff has two causes that must read differently: the name had already matched and
    // the sample was not looked at, or it was looked at and no character decided.
    const std::string sniff = trace.unicode_sniff ? core::format("{} (via Unicode block)", *trace.unicode_sniff)
                              : trace.tier1_match ? std::string("N/A (name-matched)")
                                                  : std::string("N/A (no block match)");
    return core::format(
        "    subset-prefix strip: {}\n"
        "    tier1 name match:    {}\n"
        "    unicode sniff:       {}\n"
        "    fallback chain:      {}\n"
        "    final:               {}\n",
        strip, tier1, sniff, trace.fallback_reason.value_or("N/A (Exact match)"), trace.final_resolution);
}

}  // namespace zarn::app
