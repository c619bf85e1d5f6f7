/*
 * Turns a reference or a dictionary entry into a value of the wanted type by resolving first and
 * then testing which alternative the object holds. The entry lookups are layered:
 * dict_get_resolved finds the value and follows a reference, and the dictionary and array forms
 * check its type on top of that. An absent entry is a success holding an empty optional, so
 * callers can tell it from a failed resolution or a wrong type, both of which are errors.
 */
#include "pdf/src/resolve/typed_lookups.h"

#include "core/src/format.h"
#include "core/src/unicode.h"

#include <utility>

namespace zarn::pdf {

namespace {

// Keys are raw name bytes; messages must stay valid UTF-8.
std::string key_text(std::string_view key) { return core::to_valid_utf8(key); }

}  // namespace

// The result points into `object`, so it is good only as long as that object lives unchanged.
const PdfDictionary* dictionary_of(const PdfObject& object) {
    if (const auto* dict = std::get_if<PdfDictionary>(&object.value))
        return dict;
    if (const auto* stream = std::get_if<PdfStream>(&object.value))
        return &stream->dict;
    return nullptr;
}

core::Result<PdfDictionary, PdfError> resolve_dict(PdfResolver& resolver, ObjRef ref) {
    ZARN_TRY_ASSIGN(PdfObject object, resolve_object(resolver, ref));
    // `object` belongs to this call, so its dictionary can be moved out rather than copied.
    if (auto* dict = std::get_if<PdfDictionary>(&object.value))
        return std::move(*dict);
    if (auto* stream = std::get_if<PdfStream>(&object.value))
        return std::move(stream->dict);
    return PdfError::structure(std::nullopt, core::format("expected dictionary, got {}", object_type_name(object)))
        .with_context(core::format("resolving {} {} R as dictionary", ref.num, ref.gen));
}

core::Result<const PdfDictionary*, PdfError> resolve_dict_shared(PdfResolver& resolver, ObjRef ref,
                                                                 SharedObject& held) {
    // Stored in the caller's `held` before the type test, because the returned pointer reaches
    // into that object. On a wrong type `held` still keeps it.
    ZARN_TRY_ASSIGN(held, resolve_shared(resolver, ref));
    if (const PdfDictionary* dict = dictionary_of(*held))
        return dict;
    return PdfError::structure(std::nullopt, core::format("expected dictionary, got {}", object_type_name(*held)))
        .with_context(core::format("resolving {} {} R as dictionary", ref.num, ref.gen));
}

core::Result<PdfStream, PdfError> resolve_stream(PdfResolver& resolver, ObjRef ref) {
    ZARN_TRY_ASSIGN(PdfObject object, resolve_object(resolver, ref));
    // Stricter than resolve_dict: a plain dictionary fails here, while a stream passes there.
    if (auto* stream = std::get_if<PdfStream>(&object.value))
        return std::move(*stream);
    return PdfError::structure(std::nullopt, core::format("expected stream, got {}", object_type_name(object)))
        .with_context(core::format("resolving {} {} R as stream", ref.num, ref.gen));
}

core::Result<std::optional<PdfObject>, PdfError> dict_get_resolved(PdfResolver& resolver, const PdfDictionary& dict,
                                                                   std::string_view key) {
    const PdfObject* value = dict.find(key);
    if (!value)
        return std::optional<PdfObject>();
    const auto* ref = std::get_if<ObjRef>(&value->value);
    // A direct value is copied, since `dict` is the caller's and const; an entry such as /Count 3
    // comes back as 3 without touching the resolver.
    if (!ref)
        return std::optional<PdfObject>(*value);
    auto resolved = resolve_object(resolver, *ref);
    if (!resolved.ok())
        return std::move(resolved).error().with_context(core::format("resolving /{} reference", key_text(key)));
    return std::optional<PdfObject>(std::move(resolved).value());
}

core::Result<std::optional<PdfDictionary>, PdfError> dict_get_dict(PdfResolver& resolver, const PdfDictionary& dict,
                                                                   std::string_view key) {
    // A failed resolution returns from here with the context it already has.
    ZARN_TRY_ASSIGN(std::optional<PdfObject> value, dict_get_resolved(resolver, dict, key));
    if (!value)
        return std::optional<PdfDictionary>();
    if (auto* found = std::get_if<PdfDictionary>(&value->value))
        return std::optional<PdfDictionary>(std::move(*found));
    if (auto* stream = std::get_if<PdfStream>(&value->value))
        return std::optional<PdfDictionary>(std::move(stream->dict));
    // Names the key and not an object number, as the value may have been written directly in
    // `dict`.
    return PdfError::structure(std::nullopt, core::format("expected dictionary for key /{}, got {}", key_text(key),
                                                          object_type_name(*value)));
}

std::optional<PdfDictionary> dict_get_dict_or_none(PdfResolver& resolver, const PdfDictionary& dict,
                                                   std::string_view key) {
    auto found = dict_get_dict(resolver, dict, key);
    if (!found.ok())
        return std::nullopt;
    // This can be empty too, when the key is absent.
    return std::move(found).value();
}

core::Result<std::optional<std::vector<PdfObject>>, PdfError> dict_get_array(PdfResolver& resolver,
                                                                             const PdfDictionary& dict,
                                                                             std::string_view key) {
    ZARN_TRY_ASSIGN(std::optional<PdfObject> value, dict_get_resolved(resolver, dict, key));
    if (!value)
        return std::optional<std::vector<PdfObject>>();
    // The items are handed over as they stand: from a direct array [5 0 R 7] the caller gets two
    // items, the first still a reference to resolve.
    if (auto* array = std::get_if<PdfArray>(&value->value))
        return std::optional<std::vector<PdfObject>>(std::move(array->items));
    return PdfError::structure(std::nullopt, core::format("expected array for key /{}, got {}", key_text(key),
                                                          object_type_name(*value)));
}

}  // namespace zarn::pdf
