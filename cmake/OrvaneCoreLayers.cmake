# The core library is built as one static library per folder of Sources/OrvaneCore, a layer.
# A layer's sources see only their own folder and the folders of the layers it depends on,
# directly or through another layer: each layer compiles against an include root of its own
# that links just those folders. An include of a folder further up therefore fails to
# compile, and a layer can only depend on layers declared before it, so the folders' include
# graph has no loop and no arrow up.
#
#   orvane_core_layer(Name DEPENDS Lower...)   one line per folder, lowest layer first
#   orvane_core_finish()                       after the last layer: the OrvaneCore target

set(ORVANE_CORE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/Sources/OrvaneCore)
set_property(GLOBAL PROPERTY ORVANE_CORE_LAYERS "")

function(orvane_core_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "DEPENDS")
  if(NOT IS_DIRECTORY ${ORVANE_CORE_DIR}/${name})
    message(FATAL_ERROR "orvane_core_layer(${name}): Sources/OrvaneCore/${name} does not exist")
  endif()
  set(visible ${name})
  foreach(dependency IN LISTS LAYER_DEPENDS)
    if(NOT TARGET OrvaneCore${dependency})
      message(FATAL_ERROR "orvane_core_layer(${name}): ${dependency} must be declared before "
                          "${name}, as a layer below it")
    endif()
    get_property(below GLOBAL PROPERTY ORVANE_CORE_VISIBLE_${dependency})
    list(APPEND visible ${below})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  list(SORT visible)
  set_property(GLOBAL PROPERTY ORVANE_CORE_VISIBLE_${name} ${visible})
  set_property(GLOBAL APPEND PROPERTY ORVANE_CORE_LAYERS ${name})

  set(root ${CMAKE_CURRENT_BINARY_DIR}/OrvaneCoreLayers/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS visible)
    file(CREATE_LINK ${ORVANE_CORE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS ${ORVANE_CORE_DIR}/${name}/*.cpp)
  list(TRANSFORM LAYER_DEPENDS PREPEND OrvaneCore)
  if(sources)
    add_library(OrvaneCore${name} STATIC ${sources})
    orvane_unity(OrvaneCore${name})
    target_include_directories(OrvaneCore${name} PRIVATE ${root})
    target_link_libraries(OrvaneCore${name} PUBLIC ${LAYER_DEPENDS})
  else()
    # A folder of headers alone compiles nowhere by itself; `./dev layers` checks its includes.
    add_library(OrvaneCore${name} INTERFACE)
    target_link_libraries(OrvaneCore${name} INTERFACE ${LAYER_DEPENDS})
  endif()
endfunction()

function(orvane_core_finish)
  get_property(layers GLOBAL PROPERTY ORVANE_CORE_LAYERS)
  file(GLOB entries RELATIVE ${ORVANE_CORE_DIR} ${ORVANE_CORE_DIR}/*)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${ORVANE_CORE_DIR}/${entry} AND NOT entry IN_LIST layers)
      message(FATAL_ERROR "Sources/OrvaneCore/${entry} is no layer: add "
                          "orvane_core_layer(${entry} DEPENDS ...) to CMakeLists.txt")
    endif()
  endforeach()
  # Everything above the core (tests, benchmarks, the daemon) sees every folder.
  add_library(OrvaneCore INTERFACE)
  target_include_directories(OrvaneCore INTERFACE ${ORVANE_CORE_DIR})
  list(TRANSFORM layers PREPEND OrvaneCore OUTPUT_VARIABLE targets)
  target_link_libraries(OrvaneCore INTERFACE ${targets})
endfunction()
