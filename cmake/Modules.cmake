# The layers of the program as build targets. A module is a set of folders under src/;
# its target compiles their sources and sees, through an include folder of its own made of
# symbolic links, only its own paths and those of the modules it uses (and theirs, in turn). An
# include of anything else fails to compile, so the layering is a rule of the build:
#
#   vandrel_module(<name> [HEADERS_ONLY] [PATHS <folder under src> ...] [USES <module> ...]
#                  [LIBS <target> ...])
#
# PATHS defaults to the folder src/<name>. A HEADERS_ONLY module compiles none of its sources: the
# programs compile them in themselves (the build settings). A folder may hold the folder of an earlier module, whose
# files stay that module's. The target is vandrel_<name>.
#
# A platform seam is a header with two sources beside it, <name>_posix.cpp and <name>_win.cpp: a
# Windows build compiles the second, every other build the first. Tests of one platform's side
# are named the same way (<name>_posix_test.cpp).

set(VANDREL_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)
set_property(GLOBAL PROPERTY VANDREL_OWNED_SOURCES "")

# Drops from the list named `var` the seam sources of the other platform.
function(vandrel_platform_sources var)
  if(WIN32)
    set(other "_posix(_test)?\\.cpp$")
  else()
    set(other "_win(_test)?\\.cpp$")
  endif()
  list(FILTER ${var} EXCLUDE REGEX ${other})
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()

function(vandrel_module name)
  cmake_parse_arguments(M "HEADERS_ONLY" "" "PATHS;USES;LIBS" ${ARGN})
  if(NOT M_PATHS)
    set(M_PATHS ${name})
  endif()
  foreach(path IN LISTS M_PATHS)
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${path})
      message(FATAL_ERROR "module ${name}: ${path} is not a folder under src/")
    endif()
  endforeach()

  # What the module may include: its own paths and, transitively, those of the modules it uses.
  set(visible ${M_PATHS})
  foreach(used IN LISTS M_USES)
    get_property(used_paths GLOBAL PROPERTY VANDREL_PATHS_${used})
    list(APPEND visible ${used_paths})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY VANDREL_PATHS_${name} ${visible})

  # One link per visible path, except where a visible folder above it covers it already.
  set(include_dir ${VANDREL_LAYERS_DIR}/${name})
  file(REMOVE_RECURSE ${include_dir})
  foreach(path IN LISTS visible)
    set(covered FALSE)
    foreach(other IN LISTS visible)
      if(NOT other STREQUAL path AND path MATCHES "^${other}/")
        set(covered TRUE)
      endif()
    endforeach()
    if(NOT covered)
      get_filename_component(parent ${include_dir}/${path} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${path} ${include_dir}/${path} SYMBOLIC)
    endif()
  endforeach()

  # The sources of its own paths that no earlier module holds.
  get_property(owned GLOBAL PROPERTY VANDREL_OWNED_SOURCES)
  set(sources "")
  foreach(path IN LISTS M_PATHS)
    set(full ${CMAKE_SOURCE_DIR}/src/${path})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${full}/*.cpp)
    vandrel_platform_sources(found)
    foreach(source IN LISTS found)
      if(NOT source IN_LIST owned)
        list(APPEND sources ${source})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/main.cpp)
  set_property(GLOBAL APPEND PROPERTY VANDREL_OWNED_SOURCES ${sources})
  if(M_HEADERS_ONLY)
    set(sources "")
  endif()

  if(sources)
    add_library(vandrel_${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(vandrel_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  # Its own include folder only: a module that uses it gets its paths through its own folder.
  if(sources)
    target_include_directories(vandrel_${name} PRIVATE ${include_dir})
  endif()
  foreach(used IN LISTS M_USES)
    target_link_libraries(vandrel_${name} ${scope} vandrel_${used})
  endforeach()
  if(M_LIBS)
    target_link_libraries(vandrel_${name} ${scope} ${M_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY VANDREL_MODULES vandrel_${name})
endfunction()
