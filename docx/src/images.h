// The images of a DOCX file: their part names, found while the package is
// open, and their bytes, read only when first asked for.
#pragma once

#include "containers/src/opc/relationship.h"
#include "core/src/diagnostics.h"
#include "docx/src/document.h"

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarn::docx {

// The part names of the image relationships among `relationships` (the main
// part's), resolved against `main_part_name`, without the leading "/", in
// order; the target mode is not consulted. When limits::max_image_parts
// names are held and another relationship of any type follows, warns
// DocxMaxImages once and stops.
std::vector<std::string> docx_image_parts(std::span<const containers::Relationship> relationships,
                                          std::string_view main_part_name, core::DiagnosticsSink& sink);

// The image relationships among `relationships` by Id (a later Id wins),
// each with its part name as docx_image_parts gives it.
std::unordered_map<std::string, std::string> docx_image_targets(std::span<const containers::Relationship> relationships,
                                                                std::string_view main_part_name);

// The bytes of each part of `image_parts` that can be read from `package`
// (re-opened here), in order. Never fails: a package that does not open
// warns DocxImageReopenFailed and gives nothing, a missing part warns
// DocxImageMissing and is left out. No names, no re-opening.
std::vector<DocxSharedBytes> docx_read_image_parts(const DocxSharedBytes& package,
                                                   std::span<const std::string> image_parts,
                                                   const std::shared_ptr<core::DiagnosticsSink>& sink);

// The document's images, read through its `images` cell: the first call
// reads them (docx_read_image_parts with the document's bytes, names and
// sink), every call gets that list. Safe from several threads.
const std::vector<DocxSharedBytes>& docx_load_images(const DocxDocument& document);

}  // namespace zarn::docx
