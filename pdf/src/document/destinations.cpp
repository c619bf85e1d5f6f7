/*
 * Turns a link's destination value into a target text by following names and references until an
 * explicit array or a dead end is reached. resolve_link_target and named_target call each other,
 * each step one level deeper, and the shared depth limit ends loops. Names are looked up by
 * named_destination, which keeps its results in the resolver's named_destinations, misses
 * included, so repeated links skip the tree walk. The catalog has to be found before any kept
 * result is used.
 */
#include "pdf/src/document/destinations.h"

#include "core/src/format.h"
#include "core/src/unicode.h"
#include "pdf/src/document/name_tree.h"
#include "pdf/src/limits.h"
#include "pdf/src/object/text_string.h"
#include "pdf/src/resolve/typed_lookups.h"

namespace zarn::pdf {

namespace {

// A Dictionary entry as stored, or the dictionary a Reference there
// resolves to, which `held` keeps alive; null otherwise, failures included.
// Shared rather than copied: every link to a named destination reads these.
const PdfDictionary* dictionary_entry(PdfResolver& resolver, const PdfDictionary& dict, std::string_view key,
                                      SharedObject& held) {
    // A direct dictionary is returned as a pointer into `dict` and leaves `held` untouched, so the
    // caller has to keep both `dict` and `held` alive while it uses the result.
    const PdfObject* value = dict.find(key);
    if (!value)
        return nullptr;
    if (const auto* direct = std::get_if<PdfDictionary>(&value->value))
        return direct;
    const auto* ref = std::get_if<ObjRef>(&value->value);
    if (!ref)
        return nullptr;
    auto resolved = resolve_shared(resolver, *ref);
    if (!resolved.ok())
        return nullptr;
    held = std::move(resolved).value();
    return dictionary_of(*held);
}

// The cached catalog, or one resolved into `storage` for this lookup only.
const PdfDictionary* catalog_for_lookup(PdfResolver& resolver, PdfDiagnosticsSink& sink,
                                        const std::optional<PdfDictionary>& cached,
                                        std::optional<PdfDictionary>& storage) {
    // The result points into `cached` or `storage`, so it is valid only as long as those are. A
    // /Root that is absent or not a Reference gives null without a warning; only a failed
    // resolution warns.
    if (cached)
        return &*cached;
    const PdfObject* root = resolver.trailer.find("Root");
    const auto* ref = root ? std::get_if<ObjRef>(&root->value) : nullptr;
    if (!ref)
        return nullptr;
    auto resolved = resolve_dict(resolver, *ref);
    if (!resolved.ok()) {
        sink.warning(PdfWarning{std::nullopt, std::nullopt,
                                core::format("failed to resolve catalog for named dest: {}", resolved.error().text()),
                                PdfWarningKind::InvalidState, core::WarningLevel::Warning});
        return nullptr;
    }
    storage = std::move(resolved).value();
    return &*storage;
}

// The catalog's /Dests dictionary: the value of the key equal to `name`, an
// Array as it is, a dictionary's /D as stored.
std::optional<PdfObject> catalog_dests_value(PdfResolver& resolver, const PdfDictionary& catalog,
                                             std::string_view name) {
    SharedObject held;
    const PdfDictionary* dests = dictionary_entry(resolver, catalog, "Dests", held);
    if (!dests)
        return std::nullopt;
    const PdfObject* stored = dests->find(name);
    if (!stored)
        return std::nullopt;
    // Copied out because `held` may be the last owner of the dictionary and lets go of it on
    // return.
    PdfObject value = *stored;
    if (const auto* ref = std::get_if<ObjRef>(&value.value)) {
        auto resolved = resolve_object(resolver, *ref);
        if (!resolved.ok())
            return std::nullopt;
        value = std::move(resolved).value();
    }
    // An Array is already the explicit destination. For a dictionary the /D value is handed back
    // unresolved; if it is a Reference, resolve_link_target follows it.
    if (std::holds_alternative<PdfArray>(value.value))
        return value;
    if (const auto* dict = std::get_if<PdfDictionary>(&value.value)) {
        if (const PdfObject* d = dict->find("D"))
            return *d;
    }
    return std::nullopt;
}

// The target a name leads to, or "#" and `fallback` when it leads nowhere.
std::string named_target(const PdfPage& page, std::string_view name, std::string_view fallback,
                         std::uint32_t depth) {
    // Stands in when the page has no catalog pointer: the empty optional makes named_destination
    // resolve /Root itself.
    static const std::optional<PdfDictionary> no_catalog;
    // A name looked up before under the catalog the document keeps leads
    // where named_destination would say, read in place rather than copied:
    // a long document's links name the same destinations over and over.
    const std::optional<PdfObject>* kept = nullptr;
    // Kept results are read only when the catalog is cached, in step with named_destination, which
    // gives nothing when it has no catalog, whatever was kept.
    if (page.resolver && page.catalog && page.catalog->has_value())
        kept = page.resolver->named_destinations.find(name);
    // Two levels of absence: a null `kept` means the name was not found among the kept results and
    // must be looked up, while an empty `*kept` means an earlier lookup found nothing, so the code
    // goes straight to the fallback.
    if (kept) {
        if (*kept) {
            if (std::optional<std::string> target = resolve_link_target(page, **kept, depth + 1))
                return std::move(*target);
        }
    } else if (page.resolver) {
        std::optional<PdfObject> found =
            named_destination(*page.resolver, name, *page.diagnostics, page.catalog ? *page.catalog : no_catalog);
        if (found) {
            if (std::optional<std::string> target = resolve_link_target(page, *found, depth + 1))
                return std::move(*target);
        }
    }
    // Also reached when a destination was found but gave no target, for instance an empty array.
    // `fallback` is readable text, whereas the lookup above used the raw bytes of the name.
    std::string target;
    target.reserve(fallback.size() + 1);
    target += '#';
    target += fallback;
    return target;
}

// Only the second item is read: [5 0 R /Fit] gives "#page/Fit", while [5 0 R] alone, or a second
// item that is not a Name, gives "#page". The page reference and the coordinates do not appear in
// the result.
std::string explicit_target(const std::vector<PdfObject>& items) {
    if (items.size() < 2)
        return "#page";
    const auto* fit = std::get_if<PdfName>(&items[1].value);
    if (!fit || fit->bytes.empty())
        return "#page";
    return "#page/" + core::to_valid_utf8(fit->bytes);
}

}  // namespace

std::optional<PdfObject> named_destination(PdfResolver& resolver, std::string_view name, PdfDiagnosticsSink& sink,
                                           const std::optional<PdfDictionary>& catalog) {
    std::optional<PdfDictionary> storage;
    const PdfDictionary* root = catalog_for_lookup(resolver, sink, catalog, storage);
    if (!root)
        return std::nullopt;
    // Kept results are keyed by the name's bytes alone, and are consulted after the catalog so
    // that a failing catalog gives nothing on each call.
    if (const std::optional<PdfObject>* kept = resolver.named_destinations.find(name))
        return *kept;
    std::optional<PdfObject> found;
    // Both holders must outlive the walk: `tree` may point into the dictionary that `names_held`
    // keeps alive.
    SharedObject names_held;
    SharedObject tree_held;
    if (const PdfDictionary* names = dictionary_entry(resolver, *root, "Names", names_held)) {
        if (const PdfDictionary* tree = dictionary_entry(resolver, *names, "Dests", tree_held)) {
            NameTreeWalk walk;
            found = walk_name_tree(resolver, *tree, name, 0, walk, sink);
        }
    }
    // The tree wins when both places define the name; the catalog's /Dests is searched only if the
    // tree gave nothing.
    if (!found)
        found = catalog_dests_value(resolver, *root, name);
    // An empty result is passed on too, so that a later find can tell a name known to be missing
    // from one not yet looked up.
    resolver.named_destinations.remember(name, found);
    return found;
}

std::optional<std::string> resolve_link_target(const PdfPage& page, const PdfObject& destination,
                                               std::uint32_t depth) {
    // Names and references each add a level. With a limit of ten, a name leading to itself is
    // refused at depth 10, and the named_target call at depth 9 then returns "#" and the name,
    // which passes back up unchanged.
    if (depth >= limits::max_link_target_depth)
        return std::nullopt;
    if (const auto* name = std::get_if<PdfName>(&destination.value))
        return named_target(page, name->bytes, core::to_valid_utf8(name->bytes), depth);
    if (const auto* string = std::get_if<PdfString>(&destination.value))
        return named_target(page, string->bytes, decode_text_string(string->bytes), depth);
    if (const auto* array = std::get_if<PdfArray>(&destination.value)) {
        if (array->items.empty())
            return std::nullopt;
        return explicit_target(array->items);
    }
    // A reference that fails to resolve gives nothing after the warning. If a name led here,
    // named_target still writes its fallback.
    if (const auto* ref = std::get_if<ObjRef>(&destination.value)) {
        if (!page.resolver)
            return std::nullopt;
        auto resolved = resolve_object(*page.resolver, *ref);
        if (!resolved.ok()) {
            page.diagnostics->warning(PdfWarning{
                std::nullopt, std::nullopt,
                core::format("failed to resolve link dest {}: {}", reference_text(*ref), resolved.error().text()),
                PdfWarningKind::InvalidState, core::WarningLevel::Warning});
            return std::nullopt;
        }
        return resolve_link_target(page, resolved.value(), depth + 1);
    }
    return std::nullopt;
}

}  // namespace zarn::pdf
