# The libraries and the test programs compile their files in batches (CMake's unity build): a
# batch parses the headers its files share once and instantiates their templates once. The files are taken in
# the order of their folders, so a batch holds neighbours. ORVANE_UNITY=OFF compiles them one
# by one: how a file that leans on an include or a name of its batch-mates is found.
#
#   orvane_unity(Target)
option(ORVANE_UNITY "Compile the libraries' and test programs' files in batches" ON)
set(ORVANE_UNITY_BATCH 8 CACHE STRING "How many files of a library or test program are compiled as one")

function(orvane_unity target)
  if(ORVANE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
                                               UNITY_BUILD_BATCH_SIZE ${ORVANE_UNITY_BATCH})
  endif()
endfunction()
