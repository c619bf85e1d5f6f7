#include "render/src/lib.h"

namespace zarn::render {

core::Result<RenderedPage> render_page(const core::Document&, std::uint64_t, std::uint32_t, FontCache&, bool) {
    return core::Error("rendering is not available in this build");
}

}  // namespace zarn::render
