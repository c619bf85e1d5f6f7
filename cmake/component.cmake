# zarn_include_root(VAR NAME PATH...) makes ${PROJECT_BINARY_DIR}/include/NAME
# a directory in which each PATH, relative to the repository root, is a
# symbolic link to that source directory, and sets VAR to it. Includes are
# spelled from the repository root ("pdf/src/..."), so a target whose include
# path holds such roots reaches the directories they list and no others: an
# include of anything else fails to compile.
function(zarn_include_root var name)
    set(root ${PROJECT_BINARY_DIR}/include/${name})
    foreach(path IN LISTS ARGN)
        get_filename_component(parent ${root}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
    endforeach()
    set(${var} ${root} PARENT_SCOPE)
endfunction()

# zarn_component(NAME DEPENDS dep... [LIBRARIES lib...] [SLOW_TESTS case...])
# builds NAME/src into the static library zarn_NAME and NAME/tests into the
# test program zarn_NAME_tests. Sources are found by glob so that adding a
# file needs no edit here. SLOW_TESTS names the cases that take minutes in
# the sanitizer build: each runs as a CTest test of its own, started first.
#
# zarn_NAME sees its own src/ and, through linking, the src/ of the components
# it depends on. zarn_NAME_test_support adds NAME/tests and the test support
# of those components, for test programs, tools and benchmarks.
function(zarn_component name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;LIBRARIES;SLOW_TESTS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
    # A component's main.cpp is its program's entry point, never library code.
    list(FILTER sources EXCLUDE REGEX "/src/main\\.cpp$")
    add_library(zarn_${name} STATIC ${sources})
    zarn_include_root(library_root zarn_${name} ${name}/src)
    target_include_directories(zarn_${name} PUBLIC ${library_root})
    set(deps)
    foreach(dep IN LISTS ARG_DEPENDS)
        list(APPEND deps zarn_${dep})
    endforeach()
    target_link_libraries(zarn_${name} PUBLIC ${deps} ${ARG_LIBRARIES})

    # Test support is headers under tests/; benchmarks and fuzz targets use
    # it too, so it exists whether or not the tests are built.
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests)
        add_library(zarn_${name}_test_support INTERFACE)
        zarn_include_root(tests_root zarn_${name}_test_support ${name}/tests)
        target_include_directories(zarn_${name}_test_support INTERFACE ${tests_root})
        set(dep_support)
        foreach(dep IN LISTS ARG_DEPENDS)
            if(TARGET zarn_${dep}_test_support)
                list(APPEND dep_support zarn_${dep}_test_support)
            endif()
        endforeach()
        target_link_libraries(zarn_${name}_test_support INTERFACE zarn_${name} ${dep_support})
    endif()

    if(ZARN_TESTS)
        file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
        if(tests)
            add_executable(zarn_${name}_tests ${tests})
            target_link_libraries(zarn_${name}_tests PRIVATE zarn_${name}_test_support GTest::gtest GTest::gtest_main)
            # GoogleTest's header dominates the compile time of a test file;
            # compile it once per test program.
            target_precompile_headers(zarn_${name}_tests PRIVATE <gtest/gtest.h> <string> <vector>)
            # Test files compile in batches: a batch parses the component's
            # headers, instantiates their templates and emits their inline
            # code once where single files did it once each, which more than
            # halves a test program's build. So the file-local names of one
            # component's test files must differ from file to file.
            set_target_properties(zarn_${name}_tests PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
            target_compile_definitions(zarn_${name}_tests PRIVATE
                ZARN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
            # GCC 12 at -O2 warns of memcpy bounds, overlaps, over-reads
            # and pointer overflows inside libstdc++'s string concatenation
            # ("x" + std::string), where none can arise; tests build strings
            # that way throughout. Across a batch of test files it also takes
            # the members of variants and optionals built in tables of cases
            # for uninitialised. Later releases no longer warn there.
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
                target_compile_options(zarn_${name}_tests PRIVATE -Wno-stringop-overflow -Wno-array-bounds
                                       -Wno-restrict -Wno-stringop-overread -Wno-maybe-uninitialized)
            endif()
            zarn_add_test_shards(zarn_${name}_tests WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                                 SLOW ${ARG_SLOW_TESTS})
        endif()
    endif()
endfunction()
