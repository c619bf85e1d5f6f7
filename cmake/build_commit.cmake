# Run at build time (cmake -P) to write OUTPUT, the C++ source of
# zarn::app::build_commit(): the short hash of the commit checked out at
# SOURCE_DIR, with "-dirty" when tracked files differ from it, or "unknown"
# when SOURCE_DIR is not the top of a git work tree (a release tarball, say)
# or git is missing. OUTPUT is rewritten only when its text changes, so a
# build on the same commit recompiles and relinks nothing.
if(NOT SOURCE_DIR OR NOT OUTPUT)
    message(FATAL_ERROR "build_commit.cmake needs -DSOURCE_DIR=... and -DOUTPUT=...")
endif()

set(commit unknown)
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM)
    execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} rev-parse --show-toplevel
                    RESULT_VARIABLE status OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A tarball unpacked inside some other checkout must not take its commit.
    if(status EQUAL 0)
        file(REAL_PATH "${top}" top)
        file(REAL_PATH "${SOURCE_DIR}" source)
    endif()
    if(status EQUAL 0 AND top STREQUAL source)
        execute_process(COMMAND ${GIT_PROGRAM} -C ${SOURCE_DIR} rev-parse --short HEAD
                        RESULT_VARIABLE status OUTPUT_VARIABLE hash OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(status EQUAL 0 AND hash MATCHES "^[0-9a-f]+$")
            set(commit ${hash})
            # --no-optional-locks: the status must not take the index lock,
            # which a commit made while the build runs would then miss.
            execute_process(COMMAND ${GIT_PROGRAM} --no-optional-locks -C ${SOURCE_DIR} status --porcelain
                                    --untracked-files=no
                            RESULT_VARIABLE status OUTPUT_VARIABLE changes ERROR_QUIET)
            if(NOT status EQUAL 0 OR NOT changes STREQUAL "")
                string(APPEND commit -dirty)
            endif()
        endif()
    endif()
endif()

set(text "// Written by cmake/build_commit.cmake at build time; do not edit.
#include \"app/src/version.h\"

namespace zarn::app {

std::string_view build_commit() { return \"${commit}\"; }

}  // namespace zarn::app
")
set(old "")
if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
    file(WRITE ${OUTPUT} "${text}")
endif()
