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

// The name -> reference table of one resource category ("XObject",
// "ExtGState", ...); with `direct`, the dictionaries written in place go
// there (a later entry of a name replaces an earlier one of either kind).
// Nothing is resolved but the category itself. Reports info records
// (InvalidState, no page): "failed to resolve /Resources /{}: {}" when the
// category fails to resolve or is no dictionary (the tables are then
// empty), and "/Resources /{} /{} is a direct {} (expected indirect
// reference), skipping" for each other entry, except in ColorSpace, whose
// direct entries are counted elsewhere. Never fails.
ResourceRefs load_resource_category(const PdfDictionary& resources, std::string_view category,
                                    PdfResolver& resolver, PdfDiagnosticsSink& sink,
                                    ResourceDictionaries* direct = nullptr);

// The Font, XObject, ExtGState and Properties tables of `resources`, in that
// order. Fonts written in place take their keys from `direct_fonts`; past
// its last key they are reported and skipped like any other direct entry.
// Graphics-state dictionaries and property lists written in place fill the
// direct tables.
NamedResourceRefs load_named_resource_refs(const PdfDictionary& resources, PdfResolver& resolver,
                                           PdfDiagnosticsSink& sink, DirectFontRegistry& direct_fonts);

// Every resource table of a run, in this order: the Font, XObject,
// ExtGState, Properties and ColorSpace references, the component counts of
// the direct colour spaces, the direct pattern colour spaces, the shading
// entries and the pattern entries (copies, unresolved). Damaged ColorSpace and Shading
// categories leave their extra tables empty without a further report.
ResourceTables load_resource_tables(const PdfDictionary& resources, PdfResolver& resolver, PdfDiagnosticsSink& sink,
                                    DirectFontRegistry& direct_fonts);

// The document's maps a run shares; a null handle keeps the run's own.
struct SharedRunMaps {
    std::shared_ptr<LoadedFontCache> shared_fonts;
    std::shared_ptr<FontNameCache> font_name_cache;
    std::shared_ptr<EmptyFormXObjects> empty_form_xobjects{};  // Form XObjects known to draw nothing
    std::shared_ptr<DirectFontRegistry> direct_fonts{};  // keys of the font dictionaries written in place
    std::shared_ptr<ContentBudget> content_budget{};  // what the document's runs spent in all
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
