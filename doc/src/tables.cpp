#include "doc/src/tables.h"

namespace zarn::doc {

// FIXME: tables are not rebuilt yet; every piece stays a paragraph.
DocTables build_doc_tables(std::vector<DocParagraph> paragraphs, std::span<const DocParaRun>) {
    DocTables out;
    for (DocParagraph& paragraph : paragraphs)
        if (!paragraph.text.empty())
            out.paragraphs.push_back(std::move(paragraph));
    return out;
}

}  // namespace zarn::doc
