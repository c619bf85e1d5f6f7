#include "pdf/src/table/candidate_fold.h"

#include "pdf/src/text/numeric.h"

#include <cstddef>
#include <utility>

namespace zarn::pdf {

namespace {

double area_of(const TableBox& box) { return (box.x1 - box.x0) * (box.y1 - box.y0); }

// The candidate mostly lies inside the accepted table, or the two boxes
// mostly coincide (intersection over union above one half).
bool overlaps(const TableBox& candidate, const TableBox& accepted) {
    double width = fold_max(
        0.0, fold_min(candidate.x1, accepted.x1) - fold_max(candidate.x0, accepted.x0));
    double height = fold_max(
        0.0, fold_min(candidate.y1, accepted.y1) - fold_max(candidate.y0, accepted.y0));
    double intersection = width * height;
    double candidate_area = area_of(candidate);
    if (candidate_area > 0 && intersection / candidate_area > 0.5)
        return true;
    double union_area = area_of(accepted) + candidate_area - intersection;
    return intersection != 0 && union_area > 0 && intersection / union_area > 0.5;
}

// A candidate with at least three and at least twice the columns of a ruled
// table it overlaps reads the same grid more finely (rules drawn only
// around groups of columns, say).
bool refines(const PdfTable& candidate, const PdfTable& ruled) {
    return candidate.num_columns >= 3 && candidate.num_columns / 2 >= ruled.num_columns;
}

}  // namespace

void add_candidate_tables(std::vector<PdfTable>& accepted, std::vector<PdfTable> candidates) {
    for (PdfTable& candidate : candidates) {
        bool placed = false;
        for (std::size_t i = 0; i < accepted.size(); ++i) {
            if (!overlaps(candidate.bbox, accepted[i].bbox))
                continue;
            if (accepted[i].kind == PdfTableKind::Ruled && refines(candidate, accepted[i]))
                accepted[i] = std::move(candidate);
            placed = true;
            break;
        }
        if (!placed)
            accepted.push_back(std::move(candidate));
    }
}

}  // namespace zarn::pdf
