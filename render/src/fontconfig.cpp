#include "render/src/fontconfig.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace zarn::render {
namespace {

// The few entry points used, with the library's types reduced to what
// crosses the calls: patterns and configurations stay opaque, strings are
// unsigned bytes and the result and match kinds are plain ints.
using Pattern = void;
using Config = void;
using FcChar8 = unsigned char;
constexpr int fc_match_pattern = 0;
constexpr int fc_result_match = 0;

struct FontconfigFunctions {
    int (*init)() = nullptr;
    Pattern* (*name_parse)(const FcChar8*) = nullptr;
    int (*config_substitute)(Config*, Pattern*, int) = nullptr;
    void (*default_substitute)(Pattern*) = nullptr;
    Pattern* (*font_match)(Config*, Pattern*, int*) = nullptr;
    int (*get_string)(const Pattern*, const char*, int, FcChar8**) = nullptr;
    int (*get_integer)(const Pattern*, const char*, int, int*) = nullptr;
    void (*destroy)(Pattern*) = nullptr;
    void (*fini)() = nullptr;
};

template <class Function>
bool bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

const FontconfigFunctions* load() {
    // Never closed: the configuration it builds lives as long as the process.
    void* library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    static FontconfigFunctions functions;
    const bool bound = bind(library, "FcInit", functions.init) &&
                       bind(library, "FcNameParse", functions.name_parse) &&
                       bind(library, "FcConfigSubstitute", functions.config_substitute) &&
                       bind(library, "FcDefaultSubstitute", functions.default_substitute) &&
                       bind(library, "FcFontMatch", functions.font_match) &&
                       bind(library, "FcPatternGetString", functions.get_string) &&
                       bind(library, "FcPatternGetInteger", functions.get_integer) &&
                       bind(library, "FcPatternDestroy", functions.destroy);
    if (!bound || !functions.init())
        return nullptr;
    // The library's configuration is released when the program ends, so
    // that leak checkers see none of it left behind.
    if (bind(library, "FcFini", functions.fini))
        std::atexit([] { functions.fini(); });
    return &functions;
}

// Whether one of the match's family names is the one asked for.
bool names_family(const FontconfigFunctions& fc, const Pattern* match, std::string_view family) {
    constexpr int max_family_names = 16;
    FcChar8* name = nullptr;
    for (int i = 0; i < max_family_names && fc.get_string(match, "family", i, &name) == fc_result_match; ++i)
        if (std::string_view(reinterpret_cast<const char*>(name)) == family)
            return true;
    return false;
}

}  // namespace

std::optional<FontFileMatch> installed_font_family(std::string_view family) {
    static const FontconfigFunctions* const fc = load();
    if (!fc)
        return std::nullopt;
    // The library's default configuration is shared state; one query at a
    // time keeps it out of the question whether its build is thread-safe.
    static std::mutex queries;
    const std::lock_guard lock(queries);
    const std::string name(family);
    Pattern* pattern = fc->name_parse(reinterpret_cast<const FcChar8*>(name.c_str()));
    if (!pattern)
        return std::nullopt;
    fc->config_substitute(nullptr, pattern, fc_match_pattern);
    fc->default_substitute(pattern);
    int result = 0;
    Pattern* match = fc->font_match(nullptr, pattern, &result);
    fc->destroy(pattern);
    if (!match)
        return std::nullopt;
    std::optional<FontFileMatch> found;
    FcChar8* path = nullptr;
    int index = 0;
    if (names_family(*fc, match, family) && fc->get_string(match, "file", 0, &path) == fc_result_match) {
        if (fc->get_integer(match, "index", 0, &index) != fc_result_match || index < 0)
            index = 0;
        found = FontFileMatch{reinterpret_cast<const char*>(path), std::uint32_t(index), name};
    }
    fc->destroy(match);
    return found;
}

}  // namespace zarn::render
