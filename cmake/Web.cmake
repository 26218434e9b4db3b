# The WebAssembly build: `cmake --preset wasm` (scripts/build-web.sh builds the libraries first).
# Debian's emscripten with the libraries built from Debian's sources into SPOTON_WEB_PREFIX; the
# page, the program and its data package go to <build>/web/.
set(SPOTON_WEB_PREFIX "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH "Libraries built for WebAssembly")
set(SPOTON_WEB_HOST_SPOTON "" CACHE FILEPATH "A desktop build of the game, to list the Chinese characters")
set(WP "${SPOTON_WEB_PREFIX}")
foreach(lib SDL2 BulletDynamics BulletCollision LinearMath sqlite3 freetype pcre2-8 pugixml png z)
  if(NOT EXISTS "${WP}/lib/lib${lib}.a")
    message(FATAL_ERROR "lib${lib}.a is missing in ${WP}/lib: run scripts/build-web.sh")
  endif()
endforeach()

# Small over fast: the program is most of what a phone downloads before the menu, and the
# physics (Bullet, built -O2 with the libraries) is where the time goes. SPOTON_WEB_OPT=-O3
# builds it for speed.
set(SPOTON_WEB_OPT "-Oz" CACHE STRING "Optimisation of the game's own code and the final link")
foreach(lang C CXX)
  string(REGEX REPLACE "-O[0-9sz]" "" CMAKE_${lang}_FLAGS_RELEASE "${CMAKE_${lang}_FLAGS_RELEASE}")
  string(APPEND CMAKE_${lang}_FLAGS_RELEASE " ${SPOTON_WEB_OPT}")
endforeach()
add_link_options(${SPOTON_WEB_OPT})

# Exceptions are on (emscripten ignores them otherwise); the GLES 3 shader header; the assets
# sit at /assets in the data package.
set(SPOTON_WEB_FLAGS -fexceptions)
add_compile_options(${SPOTON_WEB_FLAGS} -Wno-deprecated-experimental-coroutine)
# EM_ASM blocks name their arguments $0, $1 and may have none.
list(APPEND SPOTON_WARNINGS -Wno-dollar-in-identifier-extension -Wno-gnu-zero-variadic-macro-arguments)
add_link_options(${SPOTON_WEB_FLAGS})
add_compile_definitions(SPOTON_VERSION="${PROJECT_VERSION}" SPOTON_SOURCE_DIR="/" SPOTON_GLES
                        PCRE2_STATIC TOML_FLOAT_CHARCONV=0)
include_directories(SYSTEM "${WP}/include" "${WP}/include/bullet" "${WP}/include/freetype2"
                    "${CMAKE_SOURCE_DIR}/src/platform/render/web")

# ---- engine -------------------------------------------------------------------------------
file(GLOB_RECURSE SPOTON_PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
add_library(spoton_platform STATIC ${SPOTON_PLATFORM_SOURCES})
target_include_directories(spoton_platform PUBLIC ${SPOTON_ENGINE_INCLUDE} PRIVATE ${SPOTON_INTERNAL_INCLUDE})
target_compile_options(spoton_platform PRIVATE ${SPOTON_WARNINGS})
target_link_libraries(spoton_platform PUBLIC
  "${WP}/lib/libSDL2.a" "${WP}/lib/libBulletDynamics.a" "${WP}/lib/libBulletCollision.a" "${WP}/lib/libLinearMath.a"
  "${WP}/lib/libsqlite3.a" "${WP}/lib/libfreetype.a" "${WP}/lib/libpcre2-8.a" "${WP}/lib/libpugixml.a"
  "${WP}/lib/libpng.a" "${WP}/lib/libz.a")

# ---- game ---------------------------------------------------------------------------------
file(GLOB_RECURSE SPOTON_GAME_SOURCES CONFIGURE_DEPENDS ${SPOTON_GAME_GLOBS})
add_library(spoton_game STATIC ${SPOTON_GAME_SOURCES})
target_include_directories(spoton_game PUBLIC ${SPOTON_GAME_INCLUDE})
target_compile_options(spoton_game PRIVATE ${SPOTON_WARNINGS})
target_link_libraries(spoton_game PUBLIC spoton_platform)
include(cmake/EmbedText.cmake)
spoton_embed_text_dir(spoton_game ${CMAKE_SOURCE_DIR}/src/ads/holidays)

# ---- fonts: subsets of Debian's fonts with the characters the game's texts use ---------------
set(SPOTON_WEB_OUT "${CMAKE_BINARY_DIR}/web")
set(SPOTON_WEB_FONTS "${CMAKE_BINARY_DIR}/fonts")
# Every text the game can show: the content files, the page texts and the sources.
file(GLOB_RECURSE SPOTON_TEXT_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/* ${CMAKE_SOURCE_DIR}/src/*.cpp
     ${CMAKE_SOURCE_DIR}/src/*.h)
add_custom_command(
  OUTPUT "${SPOTON_WEB_FONTS}/NotoSansSC-subset.otf" "${SPOTON_WEB_FONTS}/DejaVuSans-subset.ttf"
  COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-fonts.sh" "${SPOTON_WEB_HOST_SPOTON}" "${SPOTON_WEB_FONTS}"
  DEPENDS "${CMAKE_SOURCE_DIR}/scripts/web-fonts.sh" ${SPOTON_TEXT_ASSETS}
  COMMENT "Subset fonts for the web build")
add_custom_target(spoton_web_fonts DEPENDS "${SPOTON_WEB_FONTS}/NotoSansSC-subset.otf")

# ---- program ------------------------------------------------------------------------------
# JavaScript helpers SDL's web audio calls from its inline scripts, which the linker cannot see
# (a file: the names start with "$", which a shell would expand).
set(SPOTON_WEB_JS_FUNCS "${CMAKE_BINARY_DIR}/web-js-functions.json")
file(WRITE "${SPOTON_WEB_JS_FUNCS}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
add_executable(spoton src/app/web/web_main.cpp src/app/game_startup.cpp src/app/headless_demo.cpp)
target_compile_options(spoton PRIVATE ${SPOTON_WARNINGS})
target_link_libraries(spoton PRIVATE spoton_game spoton_platform)
add_dependencies(spoton spoton_web_fonts)
set_target_properties(spoton PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${SPOTON_WEB_OUT}")
target_link_options(spoton PRIVATE
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sTOTAL_STACK=1048576 -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sMODULARIZE=0
  -sEXPORTED_RUNTIME_METHODS=[ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8]
  -sEXPORTED_FUNCTIONS=[_main,_malloc,_free,_spoton_web_page_hidden,_spoton_web_release_save,_spoton_web_query,_spoton_web_sync_state,_spoton_web_probe,_spoton_web_probe_result,_spoton_web_set_safe_area]
  -lidbfs.js "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${SPOTON_WEB_JS_FUNCS}"
  "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
  "--preload-file=${SPOTON_WEB_FONTS}@/fonts"
  "--exclude-file=*.sample.toml")
configure_file("${CMAKE_SOURCE_DIR}/web/index.html" "${SPOTON_WEB_OUT}/index.html" COPYONLY)
configure_file("${CMAKE_SOURCE_DIR}/web/manifest.webmanifest" "${SPOTON_WEB_OUT}/manifest.webmanifest" COPYONLY)
# The home-screen icons, painted by the desktop program from the game's own car picture.
add_custom_command(
  OUTPUT "${SPOTON_WEB_OUT}/icon-192.png" "${SPOTON_WEB_OUT}/icon-512.png"
  COMMAND "${SPOTON_WEB_HOST_SPOTON}" --write-icon 192 "${SPOTON_WEB_OUT}/icon-192.png"
  COMMAND "${SPOTON_WEB_HOST_SPOTON}" --write-icon 512 "${SPOTON_WEB_OUT}/icon-512.png"
  DEPENDS "${SPOTON_WEB_HOST_SPOTON}"
  COMMENT "Painting the home-screen icons")
add_custom_target(spoton_web_icons DEPENDS "${SPOTON_WEB_OUT}/icon-192.png" "${SPOTON_WEB_OUT}/icon-512.png")
# Compressed copies, files.json and the service worker, made again after every build (never stale).
add_custom_target(spoton_web_package ALL
  COMMAND "${CMAKE_SOURCE_DIR}/scripts/web-package.sh" "${SPOTON_WEB_OUT}" "${CMAKE_SOURCE_DIR}/web/sw.js"
  DEPENDS spoton spoton_web_icons "${CMAKE_SOURCE_DIR}/scripts/web-package.sh" "${CMAKE_SOURCE_DIR}/web/sw.js"
  COMMENT "Compressing the web build")
