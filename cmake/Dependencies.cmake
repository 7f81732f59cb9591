# Every third-party library comes from Debian's packages (see scripts/deps.sh).
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(Bullet REQUIRED)   # MODULE mode; the CONFIG files Debian ships are broken
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache DebugUtils)
  find_library(${lib}_LIB ${lib} REQUIRED)
  add_library(RecastNav::${lib} UNKNOWN IMPORTED)
  set_target_properties(RecastNav::${lib} PROPERTIES IMPORTED_LOCATION ${${lib}_LIB}
                        INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
endforeach()
find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h REQUIRED)
find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)

add_library(blastara_deps INTERFACE)
target_include_directories(blastara_deps SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS} ${TWEENY_INCLUDE_DIR} ${STB_INCLUDE_DIR})
target_link_libraries(blastara_deps INTERFACE
  nlohmann_json::nlohmann_json glm::glm fmt::fmt SQLite::SQLite3
  SDL2::SDL2 SDL2_mixer::SDL2_mixer ${BULLET_LIBRARIES}
  PkgConfig::IMGUI PkgConfig::EPOXY
  RecastNav::Recast RecastNav::Detour RecastNav::DetourCrowd RecastNav::DetourTileCache)
target_compile_definitions(blastara_deps INTERFACE GLM_FORCE_SILENT_WARNINGS GLM_ENABLE_EXPERIMENTAL)
