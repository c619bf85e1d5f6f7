// Typed lookups over the resolver: resolve a reference expecting a dictionary
// or a stream, or fetch a dictionary entry and follow it when it is a
// reference, with uniform messages. The rest of the PDF reader uses these
// rather than resolve_object directly.
#pragma once

#include "core/src/result.h"
#include "pdf/src/object/error.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <optional>
#include <string_view>
#include <vector>

namespace zarn::pdf {

// The Dictionary itself, a Stream's dictionary, or nullptr.
const PdfDictionary* dictionary_of(const PdfObject& object);

// The referenced dictionary (a stream's dictionary too). Fails as
// resolve_object does, or with "expected dictionary, got {}" under the context
// "resolving {} {} R as dictionary".
core::Result<PdfDictionary, PdfError> resolve_dict(PdfResolver& resolver, ObjRef ref);

// resolve_dict without the copy: the dictionary inside the cache's shared
// entry, which `held` keeps alive (until it is next assigned). For readers
// that only look at the dictionary. Fails as resolve_dict does.
core::Result<const PdfDictionary*, PdfError> resolve_dict_shared(PdfResolver& resolver, ObjRef ref,
                                                                 SharedObject& held);

// The referenced stream. Fails as resolve_object does, or with "expected
// stream, got {}" under the context "resolving {} {} R as stream".
core::Result<PdfStream, PdfError> resolve_stream(PdfResolver& resolver, ObjRef ref);

// The value of the first entry with `key`, one Reference followed; absent
// when there is no such entry. A failed resolution gets the context
// "resolving /{} reference".
core::Result<std::optional<PdfObject>, PdfError> dict_get_resolved(PdfResolver& resolver, const PdfDictionary& dict,
                                                                   std::string_view key);

// dict_get_resolved expecting a dictionary (a stream's dictionary too); any
// other value fails with "expected dictionary for key /{}, got {}".
core::Result<std::optional<PdfDictionary>, PdfError> dict_get_dict(PdfResolver& resolver, const PdfDictionary& dict,
                                                                   std::string_view key);

// dict_get_dict for optional entries whose damage the caller passes over:
// absent, unresolvable or not a dictionary all give none.
std::optional<PdfDictionary> dict_get_dict_or_none(PdfResolver& resolver, const PdfDictionary& dict,
                                                   std::string_view key);

// dict_get_resolved expecting an array, whose elements it returns; any other
// value fails with "expected array for key /{}, got {}".
core::Result<std::optional<std::vector<PdfObject>>, PdfError> dict_get_array(PdfResolver& resolver,
                                                                             const PdfDictionary& dict,
                                                                             std::string_view key);

}  // namespace zarn::pdf
