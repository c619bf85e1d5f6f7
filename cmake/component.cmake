# zarn_component(NAME DEPENDS dep...) builds NAME/src into the static library
# zarn_NAME and NAME/tests into the test program zarn_NAME_tests. Sources are
# found by glob so that adding a file needs no edit here.
function(zarn_component name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;LIBRARIES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
    # A component's main.cpp is its program's entry point, never library code.
    list(FILTER sources EXCLUDE REGEX "/src/main\\.cpp$")
    add_library(zarn_${name} STATIC ${sources})
    target_include_directories(zarn_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    set(deps)
    foreach(dep IN LISTS ARG_DEPENDS)
        list(APPEND deps zarn_${dep})
    endforeach()
    target_link_libraries(zarn_${name} PUBLIC ${deps} ${ARG_LIBRARIES})

    if(ZARN_TESTS)
        file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
        if(tests)
            add_executable(zarn_${name}_tests ${tests})
            target_link_libraries(zarn_${name}_tests PRIVATE zarn_${name} GTest::gtest GTest::gtest_main)
            # GoogleTest's header dominates the compile time of a test file;
            # compile it once per test program.
            target_precompile_headers(zarn_${name}_tests PRIVATE <gtest/gtest.h> <string> <vector>)
            target_compile_definitions(zarn_${name}_tests PRIVATE
                ZARN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
            gtest_discover_tests(zarn_${name}_tests DISCOVERY_MODE PRE_TEST
                WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
        endif()
    endif()
endfunction()
