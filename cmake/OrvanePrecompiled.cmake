# Precompiled headers for the test programs, the benchmarks and the program's libraries, whose
# files all parse the same heavy headers: GoogleTest, the standard library, the model and its
# commands. A build without them (ORVANE_PCH=OFF) is how a file that leans on them for an
# include it lacks is found.
#
#   orvane_precompile(Target [MODEL] [TESTS] [header ...])
#     MODEL adds the model and the command set, TESTS GoogleTest; further headers go by
#     their include path (<...>), never an absolute one.
#   orvane_precompile_libraries()   after the last library: every library of the tree
option(ORVANE_PCH "Precompile the heaviest headers of the tests, benchmarks and libraries" ON)

set(ORVANE_PCH_STANDARD <algorithm> <chrono> <cstdint> <functional> <map> <memory> <mutex>
    <optional> <set> <string> <string_view> <thread> <variant> <vector>)

function(orvane_precompile target)
  if(NOT ORVANE_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 PCH "MODEL;TESTS" "" "")
  set(headers ${ORVANE_PCH_STANDARD})
  if(PCH_TESTS)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  # The model by its include path, never an absolute one: ccache shares a precompiled header
  # between clones, and one that named another clone's files would hold that clone's copies, so
  # a file that includes the same header again here would define everything twice.
  if(PCH_MODEL)
    list(APPEND headers <Model/OrvaneState.h> <Protocol/OrvaneCommand.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers} ${PCH_UNPARSED_ARGUMENTS})
  # With <string> from a precompiled header, g++ 12 reports the inlined copies of a string
  # concatenation as out of bounds, overflowing or overread (the same file compiled without it is
  # clean); the sanitizer build checks the bounds of these programs for real.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
                           -Wno-stringop-overread)
  endif()
endfunction()

# Every target defined in `dir` and the folders below it.
function(orvane_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    orvane_targets_below(${folder} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The libraries' files parse the standard library again and again: every library reuses one
# precompiled header of it, built with the lowest layer (one file on the disk, not one a
# library). The model stays out of it: in a core layer's header it would let a layer below the
# model use it without an include the build refuses. g++ alone: clang refuses a header built
# under other macro definitions than the file's, and the libraries' definitions differ.
function(orvane_precompile_libraries)
  if(NOT ORVANE_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(host OrvaneCoreSupport)
  orvane_precompile(${host})
  # The libraries that draw or talk to the session bus get -pthread (so _REENTRANT) from
  # pkg-config; a header built without it would be refused there, so all of them build with it.
  target_compile_options(${host} PRIVATE -pthread)
  orvane_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    if(NOT type STREQUAL "STATIC_LIBRARY" OR own OR target STREQUAL host)
      continue()
    endif()
    set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${host})
    target_compile_options(${target} PRIVATE -pthread -Wno-array-bounds -Wno-stringop-overflow
                           -Wno-stringop-overread)
  endforeach()
endfunction()
