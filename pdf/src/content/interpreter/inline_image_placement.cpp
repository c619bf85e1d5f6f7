#include "pdf/src/content/interpreter/inline_image.h"

namespace zarn::pdf {

// FIXME: inline images are read past but not placed yet: the run has no
// image list to append them to.
void place_inline_image(ContentInterpreter&, std::span<const InlineImageEntry>, std::string_view) {}

}  // namespace zarn::pdf
