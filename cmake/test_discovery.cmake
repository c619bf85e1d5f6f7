# zarn_discover_tests(TARGET [gtest_discover_tests options...]) registers the
# GoogleTest cases of a test program with CTest; every test program goes
# through it.
#
# Discovery runs the program with --gtest_list_tests when ctest starts
# (PRE_TEST), so a build never waits on it and a program that fails to list
# shows up as a test failure. GoogleTest gives the listing 5 s by default: the
# sanitizer build of the larger test programs needs several seconds of CPU
# just to start, more on a slow or busy machine, so the listing gets a
# generous limit instead.
set(ZARN_TEST_DISCOVERY_TIMEOUT 120 CACHE STRING
    "Seconds a test program may take to list its tests when ctest starts")

function(zarn_discover_tests target)
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT ${ZARN_TEST_DISCOVERY_TIMEOUT}
        ${ARGN})
endfunction()
