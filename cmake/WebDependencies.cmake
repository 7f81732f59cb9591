# The browser build's libraries: built by scripts/web.sh from Debian's sources into prefixes named
# in BLASTARA_WEB_PREFIXES; the header-only ones are Debian's own, seen through a folder of links
# (the system's /usr/include itself would hide emscripten's C library).
set(BLASTARA_WEB_PREFIXES "" CACHE STRING "the library prefixes scripts/web.sh built")
if(NOT BLASTARA_WEB_PREFIXES)
  message(FATAL_ERROR "the browser build is made with scripts/web.sh, which builds its libraries first")
endif()

function(web_find_lib var name)
  find_library(${var} NAMES ${name} PATHS ${BLASTARA_WEB_PREFIXES} PATH_SUFFIXES lib
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endfunction()
function(web_find_include var file)
  find_path(${var} ${file} PATHS ${BLASTARA_WEB_PREFIXES} PATH_SUFFIXES include ${ARGN}
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endfunction()
function(web_library target)  # web_library(target INCLUDES dirs... LIBS files...)
  cmake_parse_arguments(A "" "" "INCLUDES;LIBS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${A_INCLUDES}"
                        INTERFACE_LINK_LIBRARIES "${A_LIBS}")
endfunction()

set(WEB_HEADERS ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${WEB_HEADERS})
foreach(h nlohmann glm tweeny stb)
  if(NOT EXISTS /usr/include/${h})
    message(FATAL_ERROR "/usr/include/${h} is missing: scripts/web.sh installs Debian's package for it")
  endif()
  file(CREATE_LINK /usr/include/${h} ${WEB_HEADERS}/${h} SYMBOLIC)
endforeach()

web_find_include(SDL2_INC SDL.h PATH_SUFFIXES include/SDL2)
web_find_lib(SDL2_LIB SDL2)
web_find_include(SDL2_MIXER_INC SDL2/SDL_mixer.h)
web_find_lib(SDL2_MIXER_LIB SDL2_mixer)
get_filename_component(SDL2_INC_PARENT ${SDL2_INC} DIRECTORY)
web_library(web::SDL2 INCLUDES ${SDL2_INC} ${SDL2_INC_PARENT} ${SDL2_MIXER_INC} LIBS ${SDL2_MIXER_LIB} ${SDL2_LIB})
# Searched as -I, ahead of the SDL 1 headers emscripten puts among the system ones.
set_target_properties(web::SDL2 PROPERTIES SYSTEM OFF)

web_find_include(BULLET_INC btBulletDynamicsCommon.h PATH_SUFFIXES include/bullet)
set(BULLET_LIBS)
foreach(l BulletDynamics BulletCollision LinearMath)
  web_find_lib(BULLET_${l} ${l})
  list(APPEND BULLET_LIBS ${BULLET_${l}})
endforeach()
web_library(web::Bullet INCLUDES ${BULLET_INC} LIBS ${BULLET_LIBS})

web_find_include(FMT_INC fmt/format.h)
web_find_lib(FMT_LIB fmt)
web_library(web::fmt INCLUDES ${FMT_INC} LIBS ${FMT_LIB})

web_find_include(SQLITE_INC sqlite3.h)
web_find_lib(SQLITE_LIB sqlite3)
web_library(web::SQLite3 INCLUDES ${SQLITE_INC} LIBS ${SQLITE_LIB})

web_find_include(IMGUI_INC imgui.h PATH_SUFFIXES include/imgui)
web_find_lib(IMGUI_LIB imgui)
web_library(web::imgui INCLUDES ${IMGUI_INC} LIBS ${IMGUI_LIB})

web_find_include(RECAST_INC Recast.h PATH_SUFFIXES include/recastnavigation)
set(RECAST_LIBS)
foreach(l DetourTileCache DetourCrowd Detour Recast)
  web_find_lib(RECAST_${l} ${l})
  list(APPEND RECAST_LIBS ${RECAST_${l}})
endforeach()
web_library(web::Recast INCLUDES ${RECAST_INC} LIBS ${RECAST_LIBS})

enable_language(C)
add_library(web_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/web/StbImplementation.c)
target_include_directories(web_stb SYSTEM PRIVATE ${WEB_HEADERS}/stb)

add_library(blastara_deps INTERFACE)
target_include_directories(blastara_deps SYSTEM INTERFACE ${WEB_HEADERS} ${WEB_HEADERS}/stb)
target_link_libraries(blastara_deps INTERFACE web::SDL2 web::Bullet web::fmt web::SQLite3 web::imgui web::Recast web_stb)
target_compile_definitions(blastara_deps INTERFACE GLM_FORCE_SILENT_WARNINGS GLM_ENABLE_EXPERIMENTAL)
# Exceptions are caught (bad data files, options). emscripten's JavaScript-based ones: WebAssembly's
# run C++ cleanups for the JavaScript exception that leaves main for the browser's frame loop,
# destroying what the frames still use.
target_compile_options(blastara_deps INTERFACE -fexceptions
  -Wno-deprecated-experimental-coroutine)  # libc++ 13 has them there only (engine/core/Compat.h)
target_link_options(blastara_deps INTERFACE -fexceptions)

# GoogleTest, when web.sh built it (--tests).
find_library(GTEST_LIB NAMES gtest PATHS ${BLASTARA_WEB_PREFIXES} PATH_SUFFIXES lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(GTEST_LIB)
  get_filename_component(GTEST_PREFIX ${GTEST_LIB} DIRECTORY)
  get_filename_component(GTEST_PREFIX ${GTEST_PREFIX} DIRECTORY)
  web_library(GTest::gtest INCLUDES ${GTEST_PREFIX}/include LIBS ${GTEST_PREFIX}/lib/libgtest.a)
  web_library(GTest::gmock INCLUDES ${GTEST_PREFIX}/include LIBS ${GTEST_PREFIX}/lib/libgmock.a GTest::gtest)
  web_library(GTest::gtest_main INCLUDES ${GTEST_PREFIX}/include LIBS ${GTEST_PREFIX}/lib/libgtest_main.a GTest::gtest)
endif()

# Link options of every program of the browser build (the game and the tests).
set(BLASTARA_WEB_LINK_OPTIONS
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=128MB -sTOTAL_STACK=16MB
  -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1 -lidbfs.js --profiling-funcs
  # What SDL's audio and timers call from their JavaScript, which the linker cannot see.
  # (read from a file: their names start with a $, which no shell would leave alone)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/web/LibraryFunctions.json
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/cmake/web/NodeFetch.pre.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/engine/storage/WebFs.pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")

# Debian's emcc runs node on its JavaScript, which needs Debian's node-acorn: also when the build
# is run by hand (cmake --build build-web) rather than through web.sh.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "env NODE_PATH=/usr/share/nodejs")
