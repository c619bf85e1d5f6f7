// Building the run context of a page or annotation appearance: its resource
// tables read from the resources dictionary, every other field at its
// initial value. Form XObjects and Type 3 glyph procedures reuse the table
// loading for their own resources.
#pragma once

#include "pdf/src/content/interpreter/content_interpreter.h"
#include "pdf/src/content/resource_tables.h"
#include "pdf/src/document/shared_maps.h"
#include "pdf/src/object/diagnostics.h"
#include "pdf/src/object/object.h"
#include "pdf/src/resolve/resolver.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace zarn::pdf {

// The name -> reference table of one resource category ("Font", "XObject",
// ...). Only indirect entries are usable by name; nothing is resolved but
// the category itself. Reports info records (InvalidState, no page): "failed
// to resolve /Resources /{}: {}" when the category fails to resolve or is no
// dictionary (the table is then empty), and "/Resources /{} /{} is a direct
// {} (expected indirect reference), skipping" for each direct entry, except
// in ColorSpace, whose direct entries are counted elsewhere. Never fails.
ResourceRefs load_resource_category(const PdfDictionary& resources, std::string_view category,
                                    PdfResolver& resolver, PdfDiagnosticsSink& sink);

// The Font, XObject, ExtGState and Properties tables of `resources`, loaded
// in that order with load_resource_category.
NamedResourceRefs load_named_resource_refs(const PdfDictionary& resources, PdfResolver& resolver,
                                           PdfDiagnosticsSink& sink);

// Every resource table of a run, in this order: the Font, XObject,
// ExtGState, Properties and ColorSpace references, the component counts of
// the direct colour spaces, the direct pattern colour spaces, and the
// shading entries (copies, unresolved). Damaged ColorSpace and Shading
// categories leave their extra tables empty without a further report.
ResourceTables load_resource_tables(const PdfDictionary& resources, PdfResolver& resolver, PdfDiagnosticsSink& sink);

// The document's maps a run shares; a null handle keeps the run's own.
struct SharedRunMaps {
    std::shared_ptr<LoadedFontCache> shared_fonts;
    std::shared_ptr<FontNameCache> font_name_cache;
    std::shared_ptr<EmptyFormXObjects> empty_form_xobjects{};  // Form XObjects known to draw nothing
};

// A run context over `resources` (read, not kept), borrowing `resolver`
// (which must outlive it), reporting to `sink` (a null sink drops the
// reports) with `page_index` on every record. Never fails.
ContentInterpreter new_content_interpreter(const PdfDictionary& resources, PdfResolver& resolver,
                                           std::shared_ptr<PdfDiagnosticsSink> sink,
                                           std::optional<std::uint64_t> page_index);

// The same, sharing the document's loaded fonts, interned font names and
// empty Form XObjects.
ContentInterpreter new_content_interpreter(const PdfDictionary& resources, PdfResolver& resolver,
                                           std::shared_ptr<PdfDiagnosticsSink> sink,
                                           std::optional<std::uint64_t> page_index, SharedRunMaps shared);

}  // namespace zarn::pdf
