# The program's folders of Sources/OrvaneApp are layers, as the core's are: a layer's files
# see their own folder and the folders of the layers it depends on, directly or through
# another layer, and nothing else of the program. Each layer gets an include root of its own
# that links just those folders, and every source file of the program compiles against the
# root of its folder's layer: an include of a folder further up fails to compile. The
# declarations are read by the build and by `./dev layers` (cmake/CheckAppLayers.cmake),
# which also checks the headers that no file of their own layer compiles.
#
#   orvane_app_layer(Path [FOLDERS Sub...] DEPENDS Lower...)
#       one per folder, lowest layer first; Path is relative to Sources/OrvaneApp: a folder
#       ("Windows", "Settings/Store") or a file at the top ("AppServices.h"). FOLDERS names
#       subfolders that belong to the layer ("AppPins" of Settings). A layer inside another
#       one's folder must be one of that layer's dependencies (the outer folder's root shows
#       it whole).
#   orvane_app_exception(File SEES Layer BECAUSE "why")
#       a file that may still include one layer above its own, and why; each is a debt
#       with a reason, listed where the layers are.
#   orvane_app_top(File...)
#       the files at the top that see every layer (the program's entry)
#   orvane_app_finish()
#       after the program's last target: every folder is checked to be declared and every
#       source file of the program's targets gets its layer's root

set(ORVANE_APP_DIR ${PROJECT_SOURCE_DIR}/Sources/OrvaneApp)
set_property(GLOBAL PROPERTY ORVANE_APP_LAYERS "")
set_property(GLOBAL PROPERTY ORVANE_APP_EXCEPTIONS "")
set_property(GLOBAL PROPERTY ORVANE_APP_TOP "")

# Where a new folder is declared, for every error about one.
string(CONCAT ORVANE_APP_DECLARE_HINT
    "declare it in Sources/OrvaneApp/Layers.cmake: orvane_app_layer(@FOLDER@ DEPENDS <the "
    "folders it includes>), after every layer it includes and before every layer that "
    "includes it (or name it in its parent layer's FOLDERS when it belongs to that layer)")

function(orvane_app_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "" "DEPENDS;FOLDERS")
  if(NOT EXISTS ${ORVANE_APP_DIR}/${name})
    message(FATAL_ERROR "orvane_app_layer(${name}): Sources/OrvaneApp/${name} does not exist")
  endif()
  get_property(declared GLOBAL PROPERTY ORVANE_APP_LAYERS)
  if(name IN_LIST declared)
    message(FATAL_ERROR "orvane_app_layer(${name}): declared twice")
  endif()
  set(visible ${name})
  foreach(dependency IN LISTS LAYER_DEPENDS)
    if(NOT dependency IN_LIST declared)
      message(FATAL_ERROR "orvane_app_layer(${name}): ${dependency} must be declared before "
                          "${name}, as a layer below it")
    endif()
    get_property(below GLOBAL PROPERTY ORVANE_APP_VISIBLE_${dependency})
    list(APPEND visible ${below})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  list(SORT visible)
  set(folders ${name})
  foreach(folder IN LISTS LAYER_FOLDERS)
    if(NOT IS_DIRECTORY ${ORVANE_APP_DIR}/${name}/${folder})
      message(FATAL_ERROR "orvane_app_layer(${name}): Sources/OrvaneApp/${name}/${folder} "
                          "does not exist")
    endif()
    list(APPEND folders ${name}/${folder})
  endforeach()
  # A layer inside a declared folder is seen by everything that sees the folder.
  foreach(outer IN LISTS declared)
    if(name MATCHES "^${outer}/")
      message(FATAL_ERROR "orvane_app_layer(${name}): it lies inside ${outer}, declared "
                          "before it; declare ${name} first and let ${outer} depend on it")
    endif()
    if(outer MATCHES "^${name}/" AND NOT outer IN_LIST visible)
      message(FATAL_ERROR "orvane_app_layer(${name}): ${outer} lies inside it, so ${name} "
                          "must depend on ${outer}")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ORVANE_APP_VISIBLE_${name} ${visible})
  set_property(GLOBAL PROPERTY ORVANE_APP_FOLDERS_${name} ${folders})
  set_property(GLOBAL APPEND PROPERTY ORVANE_APP_LAYERS ${name})
endfunction()

function(orvane_app_exception file)
  cmake_parse_arguments(PARSE_ARGV 1 EXCEPTION "" "SEES;BECAUSE" "")
  if(NOT EXISTS ${ORVANE_APP_DIR}/${file})
    message(FATAL_ERROR "orvane_app_exception(${file}): Sources/OrvaneApp/${file} does not "
                        "exist; remove the exception")
  endif()
  get_property(declared GLOBAL PROPERTY ORVANE_APP_LAYERS)
  if(NOT EXCEPTION_SEES IN_LIST declared OR NOT EXCEPTION_BECAUSE)
    message(FATAL_ERROR "orvane_app_exception(${file}): SEES names a declared layer, and "
                        "BECAUSE says why")
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVANE_APP_EXCEPTIONS ${file})
  set_property(GLOBAL PROPERTY ORVANE_APP_EXCEPTION_${file} ${EXCEPTION_SEES})
endfunction()

# The layer a file of Sources/OrvaneApp belongs to ("" for none, "*" for a top file).
function(orvane_app_layer_of relative out)
  get_property(top GLOBAL PROPERTY ORVANE_APP_TOP)
  get_property(layers GLOBAL PROPERTY ORVANE_APP_LAYERS)
  if(relative IN_LIST top)
    set(${out} "*" PARENT_SCOPE)
    return()
  endif()
  if(relative IN_LIST layers)
    set(${out} ${relative} PARENT_SCOPE)
    return()
  endif()
  get_filename_component(folder ${relative} DIRECTORY)
  foreach(layer IN LISTS layers)
    get_property(folders GLOBAL PROPERTY ORVANE_APP_FOLDERS_${layer})
    if(folder IN_LIST folders)
      set(${out} ${layer} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Every file of Sources/OrvaneApp belongs to a layer or is a top file; stops on the first
# folder or top file that is neither.
function(orvane_app_check_declared)
  file(GLOB_RECURSE files RELATIVE ${ORVANE_APP_DIR} ${ORVANE_APP_DIR}/*.h ${ORVANE_APP_DIR}/*.cpp)
  foreach(file IN LISTS files)
    orvane_app_layer_of(${file} layer)
    if(layer STREQUAL "")
      get_filename_component(folder ${file} DIRECTORY)
      if(folder STREQUAL "")
        string(REPLACE "@FOLDER@" ${file} hint "${ORVANE_APP_DECLARE_HINT}")
        message(FATAL_ERROR "Sources/OrvaneApp/${file} is in no layer: name it in "
                            "orvane_app_top, or ${hint}")
      endif()
      string(REPLACE "@FOLDER@" ${folder} hint "${ORVANE_APP_DECLARE_HINT}")
      message(FATAL_ERROR "Sources/OrvaneApp/${folder} is no layer of the program: ${hint}")
    endif()
  endforeach()
endfunction()

# The include root of a layer: links to the folders (and top files) it sees.
function(orvane_app_root layer out)
  string(REPLACE "/" "_" stem ${layer})
  set(root ${PROJECT_BINARY_DIR}/OrvaneAppLayers/${stem})
  get_property(made GLOBAL PROPERTY ORVANE_APP_ROOT_MADE_${stem})
  if(NOT made)
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    get_property(visible GLOBAL PROPERTY ORVANE_APP_VISIBLE_${layer})
    foreach(entry IN LISTS visible)
      # A layer inside a visible folder is already shown by the folder's link.
      set(shown FALSE)
      foreach(outer IN LISTS visible)
        if(entry MATCHES "^${outer}/")
          set(shown TRUE)
        endif()
      endforeach()
      if(NOT shown)
        get_filename_component(parent ${root}/${entry} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${ORVANE_APP_DIR}/${entry} ${root}/${entry} SYMBOLIC)
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY ORVANE_APP_ROOT_MADE_${stem} TRUE)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

function(orvane_app_top)
  set_property(GLOBAL APPEND PROPERTY ORVANE_APP_TOP ${ARGN})
endfunction()

function(orvane_app_finish)
  orvane_app_check_declared()
  orvane_targets_below(${ORVANE_APP_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
      file(RELATIVE_PATH relative ${ORVANE_APP_DIR} ${path})
      if(relative MATCHES "^\\.\\./" OR NOT relative MATCHES "\\.cpp$")
        continue()
      endif()
      orvane_app_layer_of(${relative} layer)
      if(layer STREQUAL "*")
        set(roots ${ORVANE_APP_DIR})
      else()
        orvane_app_root(${layer} roots)
        get_property(seen GLOBAL PROPERTY ORVANE_APP_EXCEPTION_${relative})
        if(seen)
          orvane_app_root(${seen} extra)
          list(APPEND roots ${extra})
        endif()
      endif()
      set_property(SOURCE ${path} TARGET_DIRECTORY ${target} APPEND PROPERTY
                   INCLUDE_DIRECTORIES ${roots})
    endforeach()
  endforeach()
  # The tests and benchmarks see every folder of the program.
  add_library(OrvaneAppTree INTERFACE)
  target_include_directories(OrvaneAppTree INTERFACE ${ORVANE_APP_DIR})
endfunction()
