/*
 * Flattens a structure tree into texts keyed by page and MCID, then merges them for one page on
 * request. The depth-first walk hands the current page and text down as arguments, so a nested
 * element can override them without affecting its siblings. All roots share one running byte count
 * and one stop flag.
 */
#include "pdf/src/document/alt_text_index.h"

#include "core/src/format.h"
#include "pdf/src/limits.h"

#include <utility>

namespace zarn::pdf {

namespace {

class Indexer {
public:
    Indexer(AltTextIndex& index, PdfDiagnosticsSink& sink) : m_index(index), m_sink(sink) {}

    // `text` is the alternate text in force from above, or null.
    void index(const StructElem& element, std::optional<ObjRef> page, const std::string* text, std::uint32_t depth) {
        if (depth >= limits::max_structure_depth || m_full)
            return;
        if (element.page)
            page = element.page;
        // The pointer refers into the tree, which must outlive the walk. An alternate text that is
        // present but empty still replaces the inherited one.
        if (element.alt)
            text = &*element.alt;
        for (const StructKid& kid : element.kids) {
            if (const auto* child = std::get_if<struct_kid::Element>(&kid.value))
                index(child->element, page, text, depth + 1);
            else if (const auto* marked = std::get_if<struct_kid::MarkedContent>(&kid.value); marked && text)
                store(page, marked->mcid, *text);
            // ObjectRef kids name nothing readable.
            if (m_full)
                return;
        }
    }

private:
    void store(std::optional<ObjRef> page, std::uint32_t mcid, const std::string& text) {
        // m_bytes never passes the limit, so the subtraction cannot wrap: with 10 bytes of room a
        // 10-byte text fits and an 11-byte one ends the indexing.
        if (text.size() > limits::max_alt_text_index_bytes - m_bytes) {
            // Every level of the recursion tests this flag, so the warning is sent once.
            m_full = true;
            m_sink.warning(PdfWarning{
                std::nullopt, std::nullopt,
                core::format("alternate texts exceed {} bytes, ignoring the rest", limits::max_alt_text_index_bytes),
                PdfWarningKind::ResourceLimit, core::WarningLevel::Warning});
            return;
        }
        m_bytes += text.size();
        McidTexts& texts = page ? m_index.by_page[*page] : m_index.unpaged;
        texts.insert_or_assign(mcid, text);
    }

    AltTextIndex& m_index;
    PdfDiagnosticsSink& m_sink;
    std::uint64_t m_bytes = 0;  // stored so far, replaced entries included
    bool m_full = false;
};

}  // namespace

AltTextIndex index_structure_tree(const std::optional<std::vector<StructElem>>& tree, PdfDiagnosticsSink& sink) {
    AltTextIndex index;
    if (!tree)
        return index;
    Indexer indexer(index, sink);
    for (const StructElem& element : *tree)
        indexer.index(element, std::nullopt, nullptr, 0);
    return index;
}

McidTexts page_alt_texts(const AltTextIndex& index, ObjRef page) {
    // Copied because the page's own entries overwrite it below; the shared index stays as it was.
    McidTexts texts = index.unpaged;
    auto found = index.by_page.find(page);
    if (found == index.by_page.end())
        return texts;
    for (const auto& [mcid, text] : found->second)
        texts.insert_or_assign(mcid, text);
    return texts;
}

}  // namespace zarn::pdf
