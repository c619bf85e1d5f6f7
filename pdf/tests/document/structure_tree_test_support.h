// Tagged files for the structure tree tests, and the tree written as short
// text so that a whole tree is one expected string.
#pragma once

#include "pdf/src/document/structure_tree.h"
#include "pdf/tests/document/document_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::pdf::testing {

// Object 1 is the catalog, with "/StructTreeRoot `root`" unless `root` is
// empty; 2 is the page tree over the pages 3, 4 and 5; `objects` follow as
// 6, 7, ...
inline std::string tagged_file(std::string_view root, const std::vector<std::string>& objects) {
    MiniPdf pdf;
    std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
    if (!root.empty())
        catalog += " /StructTreeRoot " + std::string(root);
    pdf.object(catalog + " >>");
    pdf.object("<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
    for (int page = 0; page < 3; ++page)
        pdf.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>");
    for (const std::string& body : objects)
        pdf.object(body);
    pdf.xref_table();
    return pdf.bytes();
}

// An element as "Type@Pg'alt'(kids)": the page by object number, kids
// separated by spaces, a MarkedContent kid as its MCID and an ObjectRef kid
// as "N G R". Absent parts are left out; a wrapper has an empty type.
inline void append_tree_text(std::string& out, const StructElem& element) {
    out += element.struct_type;
    if (element.page)
        out += "@" + std::to_string(element.page->num);
    if (element.alt)
        out += "'" + *element.alt + "'";
    out += "(";
    for (std::size_t i = 0; i < element.kids.size(); ++i) {
        if (i > 0)
            out += " ";
        const auto& kid = element.kids[i].value;
        if (const auto* child = std::get_if<struct_kid::Element>(&kid))
            append_tree_text(out, child->element);
        else if (const auto* marked = std::get_if<struct_kid::MarkedContent>(&kid))
            out += std::to_string(marked->mcid);
        else if (const auto* ref = std::get_if<struct_kid::ObjectRef>(&kid))
            out += std::to_string(ref->ref.num) + " " + std::to_string(ref->ref.gen) + " R";
    }
    out += ")";
}

// The top-level elements separated by spaces; "none" for no tree.
inline std::string tree_text(const std::optional<std::vector<StructElem>>& tree) {
    if (!tree)
        return "none";
    std::string out;
    for (const StructElem& element : *tree) {
        if (!out.empty())
            out += " ";
        append_tree_text(out, element);
    }
    return out;
}

// The MCIDs of `page`, collected from every top-level element in order.
inline std::vector<std::uint32_t> page_mcids(const std::optional<std::vector<StructElem>>& tree, ObjRef page) {
    std::vector<std::uint32_t> mcids;
    if (tree)
        for (const StructElem& element : *tree)
            collect_page_mcids(element, page, mcids, 0);
    return mcids;
}

// A chain of `levels` elements, each holding its level as MCID and then the
// next element; built in memory, so deeper than the object parser nests.
inline StructElem element_chain(std::uint32_t levels, std::optional<std::string> top_alt = std::nullopt) {
    StructElem bottom;
    for (std::uint32_t level = levels; level-- > 0;) {
        StructElem element;
        element.struct_type = "Div";
        element.kids.emplace_back().value = struct_kid::MarkedContent{level};
        if (level + 1 < levels)
            element.kids.emplace_back().value = struct_kid::Element{std::move(bottom)};
        bottom = std::move(element);
    }
    bottom.alt = std::move(top_alt);
    return bottom;
}

}  // namespace zarn::pdf::testing
