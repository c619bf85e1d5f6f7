# zarn_add_test_shards(TARGET WORKING_DIRECTORY DIR [SLOW case...]) registers
# a GoogleTest program with CTest as a few shards: each shard is one run of
# the program over its share of the cases (GoogleTest's own sharding: case k
# of the program goes to shard k mod the shard count).
#
# A process per case paid the sanitizer build's start-up (a third of a
# second of CPU) thousands of times over; a shard pays it once. Shards are
# many enough that the slower cases of a program spread over several of them
# and ctest keeps every core busy. A failing shard's output names the
# failing cases: only failures are printed (--gtest_brief=1).
#
# Each SLOW case (a full name, Suite.Case) runs as a test of its own,
# started before everything else: a case of minutes started last would
# leave every other core idle while it ends.
#
# The shard count grows with the program's test files, one shard for every
# ZARN_TEST_FILES_PER_SHARD of them.
set(ZARN_TEST_FILES_PER_SHARD 3 CACHE STRING "Test source files per CTest shard of a test program")

function(zarn_add_test_shards target)
    cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "SLOW" ${ARGN})
    foreach(slow IN LISTS ARG_SLOW)
        add_test(NAME ${target}.${slow} COMMAND ${target} --gtest_brief=1 --gtest_filter=${slow}
                 WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
        set_tests_properties(${target}.${slow} PROPERTIES COST 1000)
    endforeach()
    set(filter)
    if(ARG_SLOW)
        list(JOIN ARG_SLOW ":" slow_cases)
        set(filter --gtest_filter=-${slow_cases})
    endif()

    get_target_property(sources ${target} SOURCES)
    list(LENGTH sources files)
    math(EXPR shards "(${files} + ${ZARN_TEST_FILES_PER_SHARD} - 1) / ${ZARN_TEST_FILES_PER_SHARD}")
    if(shards LESS 1)
        set(shards 1)
    endif()
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
        set(name ${target}.shard${index}of${shards})
        add_test(NAME ${name} COMMAND ${target} --gtest_brief=1 ${filter} WORKING_DIRECTORY ${ARG_WORKING_DIRECTORY})
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    endforeach()
endfunction()
