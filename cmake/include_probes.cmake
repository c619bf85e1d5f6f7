# Tests that a target's include path admits what it links and nothing more:
# each case compiles a single include line with the include path of a target
# and expects the header either to be reached or to be missing. Putting the
# repository root back on an include path, or a component root that holds
# more than its own directory, turns a "missing" case into a clean compile.
#
# name | target whose include path is used | header | reached or missing
set(zarn_include_probes
    "rtf_reaches_core|zarn_rtf|core/src/result.h|reached"
    "rtf_misses_pdf|zarn_rtf|pdf/src/object/object.h|missing"
    "markdown_misses_rtf|zarn_markdown|rtf/src/lexer.h|missing"
    "core_misses_font|zarn_core|font/src/font_widths.h|missing"
    "font_misses_pdf|zarn_font|pdf/src/object/object.h|missing"
    "image_misses_pdf|zarn_image|pdf/src/object/object.h|missing"
    "render_misses_pdf|zarn_render|pdf/src/object/object.h|missing"
    "pdf_reaches_image|zarn_pdf|image/src/ccitt.h|reached"
    "pdf_reaches_font|zarn_pdf|font/src/pdf_font.h|reached"
    "pdf_misses_containers|zarn_pdf|containers/src/zip/archive.h|missing"
    "pdf_misses_app|zarn_pdf|app/src/format/open.h|missing"
    "pdf_misses_own_tests|zarn_pdf|pdf/tests/support/mini_pdf.h|missing"
    "pdf_tests_reach_own_support|zarn_pdf_tests|pdf/tests/support/mini_pdf.h|reached"
    "pdf_tests_miss_containers_support|zarn_pdf_tests|containers/tests/zip/zip_builder.h|missing"
    "app_tests_reach_pdf_support|zarn_app_tests|pdf/tests/support/mini_pdf.h|reached"
)

foreach(probe IN LISTS zarn_include_probes)
    string(REPLACE "|" ";" fields "${probe}")
    list(GET fields 0 name)
    list(GET fields 1 target)
    list(GET fields 2 header)
    list(GET fields 3 expected)
    set(source ${PROJECT_BINARY_DIR}/include_probes/${name}.cpp)
    file(WRITE ${source} "#include \"${header}\"\n")
    add_test(NAME include_path.${name}
        COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
            "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,;-I>"
            ${source}
        COMMAND_EXPAND_LISTS)
    if(expected STREQUAL "missing")
        string(REPLACE "." "\\." header_pattern "${header}")
        set_tests_properties(include_path.${name} PROPERTIES
            PASS_REGULAR_EXPRESSION "${header_pattern}(: No such file or directory|' file not found)")
    endif()
endforeach()
