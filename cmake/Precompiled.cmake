# Precompiled headers: the standard and third-party headers nearly every file of a target parses,
# compiled once for the target instead of once per file. Only headers that never change with our
# own code go here, so an edit of ours never rebuilds a precompiled header. (A test program's own
# fixture header was tried as well: the precompiling cost more than it saved.)
set(SPOTON_PCH_STD
  <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <filesystem> <functional> <limits> <map>
  <memory> <optional> <set> <sstream> <stdexcept> <string> <string_view> <unordered_map> <utility>
  <variant> <vector>)
set(SPOTON_PCH_ENGINE ${SPOTON_PCH_STD} <glm/glm.hpp> <glm/gtc/quaternion.hpp>)
set(SPOTON_PCH_TESTS ${SPOTON_PCH_ENGINE} <fstream> <thread> <gtest/gtest.h>)

# spoton_precompile(<target> <list>) gives the target its own precompiled header;
# spoton_precompile_reuse(<target> <from>) shares one already made for a target built alike.
function(spoton_precompile target)
  if(SPOTON_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
function(spoton_precompile_reuse target from)
  if(SPOTON_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
