# Precompiled headers for the test programs and the benchmarks, whose files all parse the same
# heavy headers: GoogleTest, the standard library, the model and its commands. A build without
# them (ORVANE_PCH=OFF) is how a file that leans on them for an include it lacks is found.
#
#   orvane_precompile(Target [MODEL] [TESTS] [header ...])
#     MODEL adds the model and the command set, TESTS GoogleTest; further headers are
#     absolute paths of the project's own.
option(ORVANE_PCH "Precompile the heaviest headers of the tests and the benchmarks" ON)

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
  if(PCH_MODEL)
    list(APPEND headers ${PROJECT_SOURCE_DIR}/Sources/OrvaneCore/Model/OrvaneState.h
         ${PROJECT_SOURCE_DIR}/Sources/OrvaneCore/Protocol/OrvaneCommand.h)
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
