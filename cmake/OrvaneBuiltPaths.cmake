# Paths of the build tree that a test program needs (the programs it starts, folders of the
# tree), passed to its compile line relative to the folder it runs from: no compile line names
# the clone's own folder, so a clone at any path hits the compiler cache of another.
# `test::builtPath` (Tests/TestSupport) makes them absolute again at run time.
#
#   orvane_built_paths(Target NAME program-target-or-path [NAME program-target-or-path ...])
function(orvane_built_paths target)
  set(definitions)
  set(rest ${ARGN})
  while(rest)
    list(POP_FRONT rest name what)
    if(TARGET ${what})
      set(what "$<TARGET_FILE:${what}>")
    endif()
    list(APPEND definitions
         "${name}=\"$<PATH:RELATIVE_PATH,${what},$<TARGET_FILE_DIR:${target}>>\"")
  endwhile()
  target_compile_definitions(${target} PRIVATE ${definitions})
endfunction()
