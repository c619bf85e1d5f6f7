/*
 * Builds shared link targets and compares the nodes holding them by URL text, because a defaulted
 * comparison of shared pointers would only tell whether both point at the same string.
 */
#include "markdown/src/document.h"

namespace zarn::markdown {

namespace {

bool same_url(const SharedUrl& a, const SharedUrl& b) {
    // The same stored string, or two nulls, needs no text comparison.
    if (a == b)
        return true;
    return a && b && *a == *b;
}

}  // namespace

SharedUrl make_url(std::string url) { return std::make_shared<const std::string>(std::move(url)); }

bool LinkInline::operator==(const LinkInline& other) const {
    return same_url(url, other.url) && children == other.children;
}

bool ImageInline::operator==(const ImageInline& other) const {
    return alt == other.alt && same_url(url, other.url);
}

bool ImageBlock::operator==(const ImageBlock& other) const {
    return alt == other.alt && same_url(url, other.url);
}

}  // namespace zarn::markdown
