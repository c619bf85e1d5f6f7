#include "app/src/version.h"

namespace zarn::app {

std::string version_line() {
    std::string line(program_name);
    line += ' ';
    line += program_version;
    return line;
}

}  // namespace zarn::app
