# The layers_hold test: asks the preprocessor which game folders each library's sources
# reach with the include directories they are really compiled with, and fails on a folder
# reached above the library's own or one missing below it (the views would be wrong, or a
# dependency would bring src/ back in). The platform must reach no game folder.
# cmake -DCXX=<compiler> -DSRC=<src dir> -DWORK=<scratch dir> -DLAYERS=<a|b|...>
#       -DINC_<layer>=<dir|dir|...> (one per layer, and INC_platform) -P CheckLayers.cmake
string(REPLACE "|" ";" _layers "${LAYERS}")
file(MAKE_DIRECTORY "${WORK}")

# One header of each game folder, probed with __has_include, so nothing is compiled.
set(_probe "${WORK}/probe.cpp")
file(WRITE "${_probe}" "")
foreach(_l ${_layers})
  file(GLOB_RECURSE _h RELATIVE "${SRC}" "${SRC}/${_l}/*.h")
  list(SORT _h)
  list(GET _h 0 _first)
  file(APPEND "${_probe}" "#if __has_include(\"${_first}\")\nreaches ${_l}\n#endif\n")
endforeach()

function(reached out incs)
  string(REPLACE "|" ";" _dirs "${incs}")
  set(_args "")
  foreach(_d ${_dirs})
    list(APPEND _args "-I${_d}")
  endforeach()
  execute_process(COMMAND "${CXX}" -std=c++20 -E -P ${_args} "${_probe}"
                  OUTPUT_VARIABLE _pp RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "the preprocessor failed: ${_err}")
  endif()
  string(REGEX MATCHALL "reaches [a-z]+" _hits "${_pp}")
  string(REPLACE "reaches " "" _hits "${_hits}")
  set(${out} "${_hits}" PARENT_SCOPE)
endfunction()

set(_faults "")
reached(_hits "${INC_platform}")
if(_hits)
  list(JOIN _hits ", " _h)
  list(APPEND _faults "the platform reaches game folders: ${_h}")
endif()
set(_allowed "")
foreach(_l ${_layers})
  list(APPEND _allowed ${_l})
  reached(_hits "${INC_${_l}}")
  if(NOT _hits STREQUAL _allowed)
    list(JOIN _hits ", " _h)
    list(JOIN _allowed ", " _a)
    list(APPEND _faults "${_l} reaches [${_h}], must reach exactly [${_a}]")
  endif()
endforeach()
if(_faults)
  string(REPLACE ";" "\n  " _text "${_faults}")
  message(FATAL_ERROR "layers broken:\n  ${_text}")
endif()
message(STATUS "every game library reaches only itself and the folders before it")
