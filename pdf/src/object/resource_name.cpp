#include "pdf/src/object/resource_name.h"

#include "core/src/unicode.h"

namespace zarn::pdf {

namespace {

bool is_ascii(std::string_view bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

}  // namespace

std::string resource_name_text(std::string_view bytes) {
    std::string out;
    assign_resource_name(out, bytes);
    return out;
}

void assign_resource_name(std::string& out, std::string_view bytes) {
    // Nearly every name in content is ASCII; copy those without decoding.
    if (is_ascii(bytes)) {
        out.assign(bytes);
        return;
    }
    out = core::to_valid_utf8(bytes);
}

}  // namespace zarn::pdf
