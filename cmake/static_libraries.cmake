# Start-up time: a program that loads shared libraries spends most of a small
# run in the dynamic loader, looking up thousands of symbols and relocating
# each library. Unless asked otherwise, the libraries zarn always uses (the
# C++ runtime, zlib, ICU with its data, libjpeg-turbo and OpenJPEG) are linked
# into the program from Debian's static archives, which leaves only libc and
# libm to load; relative relocations are packed (DT_RELR) so that the few
# left cost little. The program stays position independent.
#
# Sanitizer and fuzzing builds keep the shared libraries: their runtimes
# expect them, and start-up time does not matter there.
option(ZARN_STATIC_LIBRARIES "Link the libraries zarn uses into the program" ON)
set(zarn_link_static OFF)
if(ZARN_STATIC_LIBRARIES AND NOT ZARN_SANITIZE AND NOT ZARN_FUZZ)
    set(zarn_link_static ON)
endif()

# The OpenJPEG target the render component links, and the link options of
# the zarn program.
set(ZARN_OPENJPEG_TARGET openjp2)
set(ZARN_PROGRAM_LINK_OPTIONS)

# Points an imported library target at the static archive `archive`, in
# every configuration it was imported for.
function(zarn_use_static_archive target archive)
    find_library(zarn_${archive}_path NAMES ${archive} REQUIRED)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${zarn_${archive}_path})
    get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
    if(configurations)
        foreach(configuration IN LISTS configurations)
            set_target_properties(${target} PROPERTIES IMPORTED_LOCATION_${configuration} ${zarn_${archive}_path})
        endforeach()
    endif()
endfunction()

if(zarn_link_static)
    find_package(Threads REQUIRED)
    find_package(ZLIB REQUIRED)
    find_package(JPEG REQUIRED)
    find_package(ICU REQUIRED COMPONENTS uc data)
    find_package(OpenJPEG REQUIRED)
    zarn_use_static_archive(ZLIB::ZLIB libz.a)
    zarn_use_static_archive(JPEG::JPEG libjpeg.a)
    zarn_use_static_archive(ICU::uc libicuuc.a)
    zarn_use_static_archive(ICU::data libicudata.a)
    # ICU's code lives in libicuuc, its tables in libicudata; the static
    # archive needs both, and threads and dlopen of its own.
    set_property(TARGET ICU::uc APPEND PROPERTY INTERFACE_LINK_LIBRARIES ICU::data Threads::Threads ${CMAKE_DL_LIBS})
    set(ZARN_OPENJPEG_TARGET openjp2_static)

    # For the program only: test and benchmark programs link libraries
    # built against the shared C++ runtime.
    set(ZARN_PROGRAM_LINK_OPTIONS -static-libstdc++ -static-libgcc)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" zarn_linker_packs_relocations)
    if(zarn_linker_packs_relocations)
        list(APPEND ZARN_PROGRAM_LINK_OPTIONS -Wl,-z,pack-relative-relocs)
    endif()
endif()
