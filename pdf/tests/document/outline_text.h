// An outline written as "A(B C) D": titles in order, each item's children in
// brackets after it, for comparing outlines in one line.
#pragma once

#include "pdf/src/document/outline.h"

#include <string>
#include <vector>

namespace zarn::pdf::testing {

inline std::string outline_text(const std::vector<OutlineItem>& items) {
    std::string out;
    for (const OutlineItem& item : items) {
        if (&item != &items.front())
            out += ' ';
        out += item.title;
        if (!item.children.empty())
            out += "(" + outline_text(item.children) + ")";
    }
    return out;
}

}  // namespace zarn::pdf::testing
