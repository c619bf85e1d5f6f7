/*
 * Loads a font dictionary in two stages: a loader chosen by subtype builds the decoding font, then
 * a decision step records how its glyphs will be found. Between the two, a font that is not Type 3
 * and came out without an embedded program is probed for the reason, and that finding feeds the
 * decision. The decision depends only on the loaded font, the finding and the requested name, and
 * its cases are tried in a fixed order of precedence. Its outcome is stored with the font and also
 * reported through the resolver's diagnostics.
 */
#include "pdf/src/font/loader/font_loader.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "font/src/standard14.h"
#include "font/src/subset_prefix.h"
#include "pdf/src/font/loader/composite_font.h"
#include "pdf/src/font/loader/load_messages.h"
#include "pdf/src/font/loader/simple_font.h"
#include "pdf/src/resolve/stream_data.h"
#include "pdf/src/resolve/typed_lookups.h"

#include <array>

namespace zarn::pdf {

namespace {

// Accepts nothing but a reference, because a PDF stream is always an indirect object and so a
// program written in place cannot be one.
std::optional<ObjRef> reference_entry(const PdfDictionary& dict, std::string_view key) {
    const PdfObject* value = dict.find(key);
    const auto* ref = value ? std::get_if<ObjRef>(&value->value) : nullptr;
    return ref ? std::optional<ObjRef>(*ref) : std::nullopt;
}

// A dictionary entry written in place or referenced; nothing for any other
// value or a reference that does not resolve to a dictionary.
std::optional<PdfDictionary> dictionary_value(PdfResolver& resolver, const PdfObject* value) {
    if (!value)
        return std::nullopt;
    if (const auto* dict = std::get_if<PdfDictionary>(&value->value))
        return *dict;
    const auto* ref = std::get_if<ObjRef>(&value->value);
    if (!ref)
        return std::nullopt;
    auto resolved = resolve_dict(resolver, *ref);
    // The error is dropped here: to the probe, a descriptor that does not resolve is the same as
    // no descriptor.
    return resolved.ok() ? std::optional<PdfDictionary>(std::move(resolved).value()) : std::nullopt;
}

// The descriptor a program probe looks at: the font's own, else that of its
// first descendant (a direct /DescendantFonts array), each written in place
// or referenced.
std::optional<PdfDictionary> probed_descriptor(PdfResolver& resolver, const PdfDictionary& font) {
    // The font's own entry settles the matter even when it cannot be read; the descendants are
    // consulted only when the key is absent.
    if (const PdfObject* own = font.find("FontDescriptor"))
        return dictionary_value(resolver, own);
    const PdfObject* descendants = font.find("DescendantFonts");
    const auto* array = descendants ? std::get_if<PdfArray>(&descendants->value) : nullptr;
    if (!array || array->items.empty())
        return std::nullopt;
    std::optional<PdfDictionary> descendant = dictionary_value(resolver, &array->items.front());
    return descendant ? dictionary_value(resolver, descendant->find("FontDescriptor")) : std::nullopt;
}

// Type 3 fonts report None too, as their glyphs are drawing procedures rather than a font program.
// A caller that takes None to mean "not embedded" has to rule out Type 3 itself, as both users
// below do.
font::ProgramKind program_kind(const font::PdfFont& font) {
    return std::visit(core::Overloaded{
                          [](const font::SimpleFont& simple) { return simple.program_kind; },
                          [](const font::CompositeFont& composite) { return composite.cid_font.program_kind; },
                          [](const font::Type3Font&) { return font::ProgramKind::None; },
                      },
                      font.value);
}

// The lambda's explicit return type matters: without it each branch would return a copy, and the
// function would hand back a reference to a dead temporary. The result points into `font` and
// lives no longer than it.
const std::optional<std::string>& base_font_of(const font::PdfFont& font) {
    return std::visit([](const auto& variant) -> const std::optional<std::string>& { return variant.base_font; },
                      font.value);
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
        if (text.find(part) != std::string_view::npos)
            return true;
    }
    return false;
}

// The leading space belongs to the result because the messages put it directly after the reason
// name; a reason without detail then leaves no stray blank before the closing bracket.
std::string reason_detail(const core::FallbackReason& reason) {
    const auto* corrupt = std::get_if<core::EmbeddedCorrupt>(&reason.value);
    if (!corrupt || corrupt->detail.empty())
        return {};
    return " (" + corrupt->detail + ")";
}

// Substitutions and synthetic fallbacks share one warning kind and differ only in their text; an
// exact font stays silent.
void report_resolution(PdfResolver& resolver, const font::FontResolution& resolution) {
    std::visit(core::Overloaded{
                   [](const core::ExactFont&) {},
                   [&](const core::SubstitutedFont& substituted) {
                       font_warning(resolver, PdfWarningKind::FallbackFontSubstitution,
                                    core::format("fallback font substitution: /{} -> {} (reason: {}{})",
                                                 substituted.requested, substituted.resolved,
                                                 core::fallback_reason_name(substituted.reason),
                                                 reason_detail(substituted.reason)));
                   },
                   [&](const core::SyntheticFallbackFont& synthetic) {
                       font_warning(resolver, PdfWarningKind::FallbackFontSubstitution,
                                    core::format("synthetic fallback: /{} -> {} (reason: {}{})", synthetic.requested,
                                                 synthetic.generic_family,
                                                 core::fallback_reason_name(synthetic.reason),
                                                 reason_detail(synthetic.reason)));
                   },
               },
               resolution.value);
}

}  // namespace

std::optional<std::string> probe_embedded_program(PdfResolver& resolver, const PdfDictionary& font) {
    std::optional<PdfDictionary> descriptor = probed_descriptor(resolver, font);
    if (!descriptor)
        return std::nullopt;
    std::optional<std::string> finding;
    // The same order as in load_embedded_program, so the first failure reported is the first one
    // that loader met.
    for (std::string_view key : {"FontFile2", "FontFile3", "FontFile"}) {
        std::optional<ObjRef> ref = reference_entry(*descriptor, key);
        if (!ref)
            continue;
        std::optional<std::string> problem;
        auto stream = resolve_stream(resolver, *ref);
        if (!stream.ok()) {
            problem = core::format("{} stream unresolvable: {}", key, stream.error().text());
        } else {
            // Shared: a small program the loader already decoded comes out
            // of the decoded-stream cache with no copy.
            auto data = decode_stream_shared(resolver, stream.value(), *ref);
            if (!data.ok())
                problem = core::format("{} decode failed: {}", key, data.error().text());
            else if (data.value()->empty())
                problem = core::format("{} stream decoded to empty bytes", key);
            else
                return std::nullopt;  // a usable program clears every earlier finding
        }
        // Later failures are ignored: if /FontFile2 does not decode and /FontFile3 is empty, the
        // finding names /FontFile2.
        if (!finding)
            finding = std::move(problem);
    }
    // Still empty when the descriptor refers to no program stream at all. That is what lets the
    // decision tell a font that was not embedded from one whose program is broken.
    return finding;
}

std::string_view generic_family(std::string_view requested) {
    std::string lower(requested);
    // Folds ASCII letters by hand, so the result does not depend on the locale and other bytes
    // pass through unchanged.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    // Tested before the sans-serif names because many names match both: "DejaVuSansMono" contains
    // "sans" as well as "mono" and has to come out monospaced.
    if (contains_any(lower, {"mono", "courier", "consolas", "typewriter"}))
        return "monospace";
    // "cmss" counts only at the start of the name, so a subset tag in front would hide it;
    // load_pdf_font strips the tag before the name gets here.
    if (contains_any(lower, {"sans", "helvetica", "arial", "verdana"}) || lower.starts_with("cmss"))
        return "sans-serif";
    return "serif";
}

// The first matching case wins: broken program, composite font without any character map, exact,
// standard-14 name, generic family. Moving a case changes the reason users see, since a font can
// satisfy several of them at once.
font::FontResolution decide_font_resolution(const font::PdfFont& font, const std::optional<std::string>& finding,
                                            std::string_view requested) {
    const font::ProgramKind kind = program_kind(font);
    const bool type3 = std::holds_alternative<font::Type3Font>(font.value);
    const std::string_view name = font::strip_subset_prefix(requested);
    const bool standard = font::standard14_widths(name) != nullptr;
    // A finding counts only if the font really ended up without a program. Helvetica with an
    // undecodable /FontFile2 becomes "standard-14 Helvetica", another name becomes "encoding-only"
    // plus that name, and both carry the finding as detail.
    if (finding && kind == font::ProgramKind::None && !type3) {
        std::string resolved = core::format(standard ? "standard-14 {}" : "encoding-only {}", name);
        return {core::SubstitutedFont{std::string(requested), std::move(resolved),
                                      core::FallbackReason{core::EmbeddedCorrupt{*finding}}}};
    }
    // Comes before the exact case on purpose: even with its program embedded, a composite font
    // that has neither a ToUnicode map nor a CMap is reported as substituted.
    if (const auto* composite = std::get_if<font::CompositeFont>(&font.value);
        composite && !composite->to_unicode && !composite->cmap)
        return {core::SubstitutedFont{std::string(requested), "identity CMap",
                                      core::FallbackReason{core::CidNoToUnicode{}}}};
    if (kind != font::ProgramKind::None || type3)
        return {core::ExactFont{}};
    // From here on no program was loaded and no failure was found, so the name alone decides.
    if (standard)
        return {core::SubstitutedFont{std::string(requested), core::format("standard-14 {}", name),
                                      core::FallbackReason{core::NameRouted{}}}};
    return {core::SyntheticFallbackFont{std::string(requested), std::string(generic_family(requested)),
                                        core::FallbackReason{core::NotEmbedded{}}}};
}

namespace {

// What stands in for a font dictionary that cannot be read: most text is
// set in a Latin font with single-byte codes, so a standard sans-serif font
// with the common Windows encoding decodes it, where no font at all would
// turn every glyph into a replacement character.
PdfDictionary stand_in_font_dictionary() {
    PdfDictionary dict;
    dict.insert("Type", PdfName{"Font"});
    dict.insert("Subtype", PdfName{"Type1"});
    dict.insert("BaseFont", PdfName{"Helvetica"});
    dict.insert("Encoding", PdfName{"WinAnsiEncoding"});
    return dict;
}

}  // namespace

core::Result<LoadedFont, PdfError> load_pdf_font(PdfResolver& resolver, ObjRef ref) {
    auto resolved = resolve_dict(resolver, ref);
    if (!resolved.ok()) {
        font_warning(resolver, PdfWarningKind::FontError,
                     core::format("font dictionary {} cannot be read, using Helvetica with WinAnsiEncoding: {}",
                                  reference_text(ref), resolved.error().text()));
        resolved = stand_in_font_dictionary();
    }
    return load_pdf_font(resolver, resolved.value());
}

core::Result<LoadedFont, PdfError> load_pdf_font(PdfResolver& resolver, const PdfDictionary& dict) {
    const PdfObject* subtype_value = dict.find("Subtype");
    const auto* subtype_name = subtype_value ? std::get_if<PdfName>(&subtype_value->value) : nullptr;
    // A missing subtype, or one that is not a name, becomes an empty string. Such a font is loaded
    // as a simple Type 1 font and its info message shows empty brackets.
    const std::string subtype = subtype_name ? core::to_valid_utf8(subtype_name->bytes) : std::string();

    LoadedFont loaded;
    if (subtype == "Type0") {
        ZARN_TRY_ASSIGN(font::CompositeFont composite, load_composite_font(resolver, dict));
        loaded.font.value = std::move(composite);
    } else if (subtype == "Type3") {
        ZARN_TRY_ASSIGN(LoadedType3Font type3, load_type3_font(resolver, dict));
        loaded.font.value = std::move(type3.font);
        // Kept beside the font rather than inside it; the other two branches leave this field
        // empty.
        loaded.type3_procedures = std::move(type3.procedures);
    } else {
        font::SimpleFontKind kind = subtype == "TrueType" ? font::SimpleFontKind::TrueType
                                    : subtype == "MMType1" ? font::SimpleFontKind::MMType1
                                                           : font::SimpleFontKind::Type1;
        ZARN_TRY_ASSIGN(font::SimpleFont simple, load_simple_font(resolver, dict, kind));
        loaded.font.value = std::move(simple);
    }

    // The loader decodes the embedded program once and keeps it; only a font
    // left without one is probed, to say which of its streams failed. Probing
    // first would decode every program twice when it is too large to be kept
    // in the decoded-stream cache.
    std::optional<std::string> finding;
    if (program_kind(loaded.font) == font::ProgramKind::None &&
        !std::holds_alternative<font::Type3Font>(loaded.font.value))
        finding = probe_embedded_program(resolver, dict);

    // A reference into `loaded`, so the name is copied into `requested` before anything else is
    // done with the font. A font without a base name goes by "unknown" in the decision and the
    // messages.
    const std::optional<std::string>& base_font = base_font_of(loaded.font);
    const std::string requested(font::strip_subset_prefix(base_font ? *base_font : std::string_view("unknown")));
    // Needs the finished font and the finding, so it has to follow both the loader and the probe.
    loaded.resolution = core::SharedValue(decide_font_resolution(loaded.font, finding, requested));
    font_info(resolver, core::format("loaded font {} ({})", requested, subtype));
    report_resolution(resolver, *loaded.resolution);
    return loaded;
}

}  // namespace zarn::pdf
