// The files make_fixtures.py wrote into this directory, and what the script
// put into their properties. Shared by the container tests and the
// detection tests of the app.
#pragma once

#include "containers/src/xml/reader.h"
#include "core/tests/source_files.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::containers::testing {

inline constexpr std::string_view fixture_title = "Caf\u00E9 report \u2013 third quarter";
inline constexpr std::string_view fixture_subject = "Container fixtures";
inline constexpr std::string_view fixture_author = "Ada Lovelace";

// The whole file, or nothing when it cannot be read.
inline std::vector<std::uint8_t> read_fixture(std::string_view name) {
    return core::testing::read_source_bytes("containers/tests/data/" + std::string(name));
}

inline bool is_xml_part_name(std::string_view name) {
    return name.ends_with(".xml") || name.ends_with(".rels") || name.ends_with(".rdf");
}

// Pulls every event of one XML part to the end; the number of start tags.
inline ContainerResult<std::size_t> pull_xml_to_end(std::span<const std::uint8_t> bytes) {
    ZARN_TRY_ASSIGN(XmlReader reader, xml_reader_new(bytes));
    std::size_t elements = 0;
    for (;;) {
        ZARN_TRY_ASSIGN(XmlEvent event, next_event(reader));
        if (std::holds_alternative<XmlEof>(event.value))
            return elements;
        if (std::holds_alternative<XmlStartElement>(event.value))
            ++elements;
    }
}

}  // namespace zarn::containers::testing
