// The package layer on any bytes: the input is opened as an OPC package and
// everything its relationships reach is walked. Starting from the package
// relationships, every internal target is resolved against its source, read,
// and its own relationships followed, each part once; the core-properties
// part is read into metadata. Along the way the layer's promises are checked:
// relationships keep an id and a type and stay under the per-part cap, a
// resolved target is an absolute, normalised part name, a relationship
// answers a query for its own type, a lookup by type gives back members of
// the list in list order, content-type keys are lower-cased, and core
// properties read from any part reached are trimmed, valid UTF-8. The walk
// aborts when it stops making progress.
#include "containers/src/limits.h"
#include "containers/src/opc/core_properties.h"
#include "containers/src/opc/package.h"
#include "containers/src/opc/part_name.h"
#include "containers/src/opc/rel_type.h"
#include "core/src/diagnostics.h"
#include "core/src/unicode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

using namespace zarn::containers;

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "contract broken: %s\n", what);
    std::abort();
}

// Types the readers ask for, in the families a package may write them in.
constexpr std::array<std::string_view, 6> wanted_types{
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide",
    core_properties_relationship_type,
};

void check_relationships(std::span<const Relationship> relationships) {
    if (relationships.size() > limits::max_relationships_per_part)
        broken("more relationships kept than the per-part cap");
    for (const Relationship& relationship : relationships) {
        if (relationship.id.empty() || relationship.rel_type.empty())
            broken("a relationship without an id or a type");
        bool found_itself = false;
        for (const Relationship* match : relationships_by_type(relationships, relationship.rel_type))
            found_itself = found_itself || match == &relationship;
        if (!found_itself)
            broken("a relationship does not answer a query for its own type");
    }
    for (std::string_view wanted : wanted_types) {
        const Relationship* previous = nullptr;
        for (const Relationship* match : relationships_by_type(relationships, wanted)) {
            if (match < relationships.data() || match >= relationships.data() + relationships.size())
                broken("a lookup by type points outside the list");
            if (previous && match <= previous)
                broken("a lookup by type out of list order");
            if (!rel_type_matches(match->rel_type, wanted))
                broken("a lookup by type gave a relationship whose type does not match");
            previous = match;
        }
    }
}

// Core properties from any part: every text kept is valid UTF-8, not empty,
// and trimmed of White_Space.
void check_core_properties(std::span<const std::uint8_t> bytes) {
    zarn::core::DocumentMetadata metadata = read_core_properties(bytes);
    auto check = [](const std::string& text) {
        if (text.empty() || zarn::core::trim_white_space(text).size() != text.size())
            broken("a core property empty or not trimmed");
        if (zarn::core::to_valid_utf8(text) != text)
            broken("a core property that is not valid UTF-8");
    };
    for (const auto* field : {&metadata.title, &metadata.author, &metadata.subject, &metadata.creator,
                              &metadata.creation_date, &metadata.modification_date}) {
        if (*field)
            check(**field);
    }
    for (const auto& [name, text] : metadata.properties)
        check(text);
}

// Content-type keys are stored ASCII-lower-cased.
void check_content_types(const ContentTypes& types) {
    auto lowered = [](const std::string& key) {
        return std::none_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    };
    for (const auto& [key, type] : types.defaults) {
        if (!lowered(key))
            broken("a content-type extension that is not lower-cased");
    }
    for (const auto& [key, type] : types.overrides) {
        if (!lowered(key))
            broken("a content-type part name that is not lower-cased");
    }
}

// A resolved target is "/" followed by segments none of which is empty, "."
// or "..", and normalising it again changes nothing.
void check_part_name(const std::string& name) {
    if (!name.starts_with('/'))
        broken("a resolved part name without a leading slash");
    if (normalize_part_path(name) != name)
        broken("a resolved part name that normalising changes");
    std::string_view rest = std::string_view(name).substr(1);
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        if (segment.empty() || segment == "." || segment == "..")
            broken("a resolved part name with an empty, '.' or '..' segment");
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto sink = std::make_shared<zarn::core::NullDiagnostics>();
    auto opened = opc_open(std::span<const std::uint8_t>(data, size), sink);
    if (!opened.ok()) {
        (void)opened.error().text();
        return 0;
    }
    const OpcPackage& package = opened.value();

    check_content_types(package.content_types);
    std::size_t all_relationships = package.root_relationships.size();
    check_relationships(package.root_relationships);
    for (const auto& [key, relationships] : package.rels_by_part) {
        if (source_part_key(key) != key)
            broken("a relationships key that is not its own lookup key");
        if (part_relationships(package, key).data() != relationships.data())
            broken("a part's relationships not found under their own key");
        check_relationships(relationships);
        all_relationships += relationships.size();
    }
    for (const ZipEntry& entry : package.archive.entries()) {
        if (auto key = relationships_source_key(entry.name); key && !package.rels_by_part.contains(*key))
            broken("a relationships part that the package did not parse");
    }

    // The core properties, by the package relationship that names them.
    for (const Relationship* relationship :
         relationships_by_type(package.root_relationships, core_properties_relationship_type)) {
        if (relationship->external)
            continue;
        if (auto bytes = read_part(package, resolve_part_target("/", relationship->target)); bytes.ok())
            check_core_properties(bytes.value());
    }

    // Breadth first from the package relationships, each part once (by its
    // lookup key). Every part taken from the queue was put there by a
    // distinct relationship, so more steps than relationships means the walk
    // is going round.
    std::vector<std::string> queue;
    std::unordered_set<std::string> seen;
    auto follow = [&](std::string_view source, std::span<const Relationship> relationships) {
        for (const Relationship& relationship : relationships) {
            std::string target = resolve_part_target(source, relationship.target);
            check_part_name(target);
            if (relationship.external)
                continue;
            if (seen.insert(source_part_key(target)).second)
                queue.push_back(std::move(target));
        }
    };
    follow("/", package.root_relationships);
    std::size_t steps = 0;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        if (++steps > all_relationships)
            broken("the walk took more steps than there are relationships");
        const std::string part = queue[next];
        auto bytes = read_part(package, part);
        if (bytes.ok())
            check_core_properties(bytes.value());
        else
            (void)bytes.error().text();
        follow(part, part_relationships(package, part));
    }
    return 0;
}
