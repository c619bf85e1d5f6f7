/*
 * Nests the two texts: the line form puts the program name before the version with its
 * parenthesised commit.
 */
#include "app/src/version.h"

namespace zarn::app {

std::string version_text() {
    std::string text(program_version);
    text += " (commit ";
    text += build_commit();
    text += ')';
    return text;
}

std::string version_line() {
    std::string line(program_name);
    line += ' ';
    line += version_text();
    return line;
}

}  // namespace zarn::app
