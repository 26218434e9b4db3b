# Precompiled headers: the standard and third-party headers nearly every file of a target parses,
# compiled once for the target instead of once per file. Only headers that never change with our
# own code go here, so an edit of ours never rebuilds a precompiled header.
set(SPOTON_PCH_STD
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory> <optional> <set>
  <string> <string_view> <unordered_map> <utility> <variant> <vector>)
set(SPOTON_PCH_ENGINE ${SPOTON_PCH_STD} <glm/glm.hpp> <glm/gtc/quaternion.hpp>)
set(SPOTON_PCH_TESTS ${SPOTON_PCH_ENGINE} <chrono> <filesystem> <fstream> <thread> <gtest/gtest.h>)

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
