// Entry point of the zarn program. Until the command line is built it only
// answers --version and --help.
#include "app/src/version.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    using namespace zarn::app;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-V" || arg == "--version") {
            std::printf("%s\n", version_line().c_str());
            return 0;
        }
        if (arg == "-h" || arg == "--help") {
            std::printf("%.*s\n\nUsage: zarn [OPTIONS] [FILES]...\n", int(program_about.size()), program_about.data());
            return 0;
        }
    }
    std::fprintf(stderr, "zarn: extraction is not available in this build yet\n");
    return 1;
}
