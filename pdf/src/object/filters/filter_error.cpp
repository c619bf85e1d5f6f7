/*
 * Turns the stored error alternative into its text, leaving the contexts for the caller to add.
 */
#include "pdf/src/object/filters/filter_error.h"

#include "core/src/format.h"
#include "core/src/values.h"

namespace zarn::pdf {

namespace {
using core::Overloaded;
}  // namespace

// Each alternative needs its own lambda here, or the visit does not compile.
std::string FilterError::message() const {
    return std::visit(Overloaded{
                          [](const FilterDataError& error) { return error.message; },
                          [](const FilterSizeLimit& error) {
                              return core::format("decompressed size limit ({} bytes) exceeded", error.limit);
                          },
                          [](const FilterRatioLimit& error) {
                              // A ratio of 1500 against a limit of 1000 reads "decompression ratio
                              // 1500:1 exceeds limit 1000:1".
                              return core::format("decompression ratio {}:1 exceeds limit {}:1", error.ratio,
                                                  error.limit);
                          },
                      },
                      value);
}

}  // namespace zarn::pdf
