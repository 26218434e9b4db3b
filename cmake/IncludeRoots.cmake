# The include roots, which let the compiler keep the layer rule.
#
# Nothing is compiled with src/ itself on its include path. Each part of the program gets a
# generated root holding one forwarding header for each header that part may use, so a name
# outside its roots is "No such file or directory" at once:
#   include/engine    the engine's public headers: src/platform/ but its internal/ folders
#                     (spoton_platform PUBLIC: whatever links the engine);
#   include/internal  the engine's internal/ headers (spoton_platform PRIVATE: the engine's own
#                     sources, and the tests of an internal piece);
#   include/game      the headers of the game's folders, SPOTON_GAME_FOLDERS (spoton_game PUBLIC).
# So game code cannot name an internal header, nor the engine a game header. What a path
# relative to the including file can still reach, or a backend header in a system folder, the
# layer test finds in the dependencies the compiler wrote (tests/core/layer_rule_test.cpp).
#
# The forwarders are made when CMake runs, and again when a header comes or goes (the globs are
# CONFIGURE_DEPENDS); each is written only when its text changes, so making them rebuilds nothing.
set(SPOTON_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set(SPOTON_ENGINE_INCLUDE ${SPOTON_INCLUDE_ROOT}/engine)
set(SPOTON_INTERNAL_INCLUDE ${SPOTON_INCLUDE_ROOT}/internal)
set(SPOTON_GAME_INCLUDE ${SPOTON_INCLUDE_ROOT}/game)

# spoton_forwarding_root(<root> <header>...): headers named relative to src/.
function(spoton_forwarding_root root)
  set(keep)
  foreach(h ${ARGN})
    set(fwd ${root}/${h})
    get_filename_component(dir ${fwd} DIRECTORY)
    file(RELATIVE_PATH rel ${dir} ${CMAKE_SOURCE_DIR}/src/${h})
    file(CONFIGURE OUTPUT ${fwd} CONTENT "#pragma once\n#include \"${rel}\"\n")
    list(APPEND keep ${fwd})
  endforeach()
  file(GLOB_RECURSE present ${root}/*)
  foreach(f ${present})
    if(NOT f IN_LIST keep)
      file(REMOVE ${f})
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE SPOTON_ENGINE_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
     ${CMAKE_SOURCE_DIR}/src/platform/*.h)
set(SPOTON_INTERNAL_HEADERS ${SPOTON_ENGINE_HEADERS})
list(FILTER SPOTON_ENGINE_HEADERS EXCLUDE REGEX "/internal/")
list(FILTER SPOTON_INTERNAL_HEADERS INCLUDE REGEX "/internal/")
list(TRANSFORM SPOTON_GAME_FOLDERS REPLACE "(.+)" "${CMAKE_SOURCE_DIR}/src/\\1/*.h" OUTPUT_VARIABLE SPOTON_GAME_HEADER_GLOBS)
file(GLOB_RECURSE SPOTON_GAME_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${SPOTON_GAME_HEADER_GLOBS})
spoton_forwarding_root(${SPOTON_ENGINE_INCLUDE} ${SPOTON_ENGINE_HEADERS})
spoton_forwarding_root(${SPOTON_INTERNAL_INCLUDE} ${SPOTON_INTERNAL_HEADERS})
spoton_forwarding_root(${SPOTON_GAME_INCLUDE} ${SPOTON_GAME_HEADERS})
