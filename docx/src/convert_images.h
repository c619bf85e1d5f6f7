// The pictures of a DOCX file in conversion: each image part that a run of
// the body places becomes one image asset of the document, read from the
// package the first time it is placed; a part placed twice is one asset.
#pragma once

#include "containers/src/opc/package.h"
#include "core/src/document/document.h"
#include "docx/src/document.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarn::docx {

// Where a run stands: relationship ids resolve against the main part's
// relationships only, so a picture of a header, footer or note part is not
// looked up there.
enum class DocxImageSource : std::uint8_t { MainPart, OtherPart };

class DocxImageAssets {
public:
    explicit DocxImageAssets(const DocxDocument& source) : m_source(source) {}

    // The asset of the picture with this relationship id, appended to
    // `out.images` when the id is first met. None, with a warning, when the
    // picture cannot be had: DocxImageRelMissing for an id that names no
    // image relationship of the main part, DocxImageReopenFailed when the
    // package does not open again (once), DocxImageMissing for a part that
    // cannot be read, DocxImageBytesLimit when the document's pictures would
    // pass core::limits::max_document_image_bytes. From another part:
    // DocxImageOutsideBody once, and none.
    std::optional<std::uint64_t> asset_for(core::Document& out, std::string_view relationship_id,
                                           DocxImageSource source);

    // Appends the main part's image parts that no run placed, in
    // relationship order, then the other pictures of the package's
    // "word/media/" folder (those of headers, footers and notes), with the
    // same warnings, so every picture of the package is listed; at most
    // limits::max_image_parts of the latter (DocxMaxImages).
    void add_unplaced(core::Document& out);

private:
    bool open_package();
    std::optional<std::uint64_t> asset_of_part(core::Document& out, const std::string& part_name);

    const DocxDocument& m_source;
    std::optional<containers::OpcPackage> m_package;
    bool m_package_failed = false;
    bool m_outside_warned = false;
    // Part name to asset, or to none when the part could not be had.
    std::unordered_map<std::string, std::optional<std::uint64_t>> m_assets;
};

}  // namespace zarn::docx
