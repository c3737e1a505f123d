# The platform_names_no_game_layer test: the platform must not name the game's physics
# layers. It takes the names from the game's own table (src/rules/GameLayers.cpp, the
# `{layers::kX, "Name"}` pairs) and fails on any platform source that holds one as a
# string ("Player") or as the game's constant (kPlayer, layers::...). The words alone
# are not searched: the room service's "player" and the level's wall pieces are the
# platform's own.
# cmake -DSRC=<src dir> -P CheckPlatformNames.cmake
file(READ "${SRC}/rules/GameLayers.cpp" _table)
string(REGEX MATCHALL "\\{layers::k[A-Za-z]+, \"[A-Za-z]+\"\\}" _pairs "${_table}")
set(_names "")
foreach(_p ${_pairs})
  string(REGEX REPLACE "^.*\"([A-Za-z]+)\".*$" "\\1" _n "${_p}")
  list(APPEND _names ${_n})
endforeach()
list(LENGTH _names _count)
if(_count LESS 2)
  message(FATAL_ERROR "found ${_count} layer names in rules/GameLayers.cpp: the table's form changed, "
                      "so this check would pass on nothing")
endif()

file(GLOB_RECURSE _sources "${SRC}/platform/*.h" "${SRC}/platform/*.cpp")
set(_faults "")
foreach(_f ${_sources})
  file(READ "${_f}" _text)
  file(RELATIVE_PATH _rel "${SRC}" "${_f}")
  if(_text MATCHES "layers::")
    list(APPEND _faults "${_rel}: the game's layers:: constants")
  endif()
  foreach(_n ${_names})
    if(_text MATCHES "\"${_n}\"")
      list(APPEND _faults "${_rel}: \"${_n}\"")
    endif()
    if(_text MATCHES "(^|[^A-Za-z0-9_])k${_n}([^A-Za-z0-9_]|$)")
      list(APPEND _faults "${_rel}: k${_n}")
    endif()
  endforeach()
endforeach()
if(_faults)
  string(REPLACE ";" "\n  " _text "${_faults}")
  message(FATAL_ERROR "the platform names the game's layers (they belong in rules/GameLayers):\n  ${_text}")
endif()
list(JOIN _names ", " _shown)
message(STATUS "no platform source names a game layer (${_shown})")
