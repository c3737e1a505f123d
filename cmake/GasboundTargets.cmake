# Shared compile settings and the two helpers every folder uses, so that adding a source
# or a test file never needs a CMake edit.

add_library(gb_settings INTERFACE)
target_compile_options(gb_settings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers>)
target_compile_definitions(gb_settings INTERFACE GLM_ENABLE_EXPERIMENTAL GLM_FORCE_XYZW_ONLY)
# Debug information stays whole but is stored compressed in what is linked: a test
# executable takes a third of the disk (a sanitizer build tree about 3 GB less).
target_link_options(gb_settings INTERFACE -Wl,--compress-debug-sections=zlib)
if(GASBOUND_SANITIZE)
  target_compile_options(gb_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(gb_settings INTERFACE -fsanitize=address,undefined)
endif()

# gb_include_view(<name> <folders...>)
# A folder under the build tree holding one link per named src/ folder and nothing else;
# GB_VIEW_<name> is its path. A library compiled against its view instead of src/ cannot
# include another folder: "No such file or directory" stops the build. Made again at each
# configure, so a folder taken off the list loses its link.
function(gb_include_view name)
  set(_view "${CMAKE_BINARY_DIR}/include-views/${name}")
  file(REMOVE_RECURSE "${_view}")
  file(MAKE_DIRECTORY "${_view}")
  foreach(_f ${ARGN})
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${_f}" "${_view}/${_f}" SYMBOLIC)
  endforeach()
  set(GB_VIEW_${name} "${_view}" PARENT_SCOPE)
endfunction()

# gb_add_library(<name> DIRS <folders...> [VIEW <include dirs...>] [PRIVATE_VIEW] [DEPS <targets...>])
# One static library from every .cpp below the folders; headers are included as
# "platform/engine/GameObject.h". Without VIEW the include root is src/ (and the project
# root, for "server/..."); with VIEW it is the given include views only. PRIVATE_VIEW keeps
# the view to the library's own sources: the libraries above it bring their own.
function(gb_add_library name)
  cmake_parse_arguments(ARG "PRIVATE_VIEW" "" "DIRS;DEPS;VIEW" ${ARGN})
  set(_src "")
  foreach(_d ${ARG_DIRS})
    file(GLOB_RECURSE _more CONFIGURE_DEPENDS "${_d}/*.cpp")
    list(APPEND _src ${_more})
  endforeach()
  set(_inc ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
  if(ARG_VIEW)
    set(_inc ${ARG_VIEW})
  endif()
  if(_src)
    set(_scope PUBLIC)
    if(ARG_PRIVATE_VIEW)
      set(_scope PRIVATE)
    endif()
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} ${_scope} ${_inc})
    target_link_libraries(${name} PUBLIC gb_settings ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    if(NOT ARG_PRIVATE_VIEW)
      target_include_directories(${name} INTERFACE ${_inc})
    endif()
    target_link_libraries(${name} INTERFACE gb_settings ${ARG_DEPS})
  endif()
endfunction()

# gb_add_test_dir(<name> DIR <folder> DEPS <targets...> [WHOLE])
# One GoogleTest executable from every .cpp in <folder>; each test is its own CTest case,
# or with WHOLE the executable is one case (its tests share a costly fixture, such as a
# database server, that starts once per process).
function(gb_add_test_dir name)
  cmake_parse_arguments(ARG "WHOLE" "DIR" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE gb_testsupport ${ARG_DEPS} GTest::gtest GTest::gmock)
  # A profile folder of the build's own: clients of the tests keep the keys of the test
  # servers they meet there, not in the user's profile.
  set(_env "GASBOUND_ASSETS=${PROJECT_SOURCE_DIR}/assets;SDL_AUDIODRIVER=dummy;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-profile")
  if(ARG_WHOLE)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 600)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ENVIRONMENT "${_env}")
  endif()
endfunction()

# gb_add_bench(<name> SOURCES <files...> DEPS <targets...>)
function(gb_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# gb_add_layer_test(): the layers_hold test (cmake/CheckLayers.cmake) over GB_GAME_LAYERS,
# with the include directories each game library and the platform are compiled with.
function(gb_add_layer_test)
  string(REPLACE ";" "|" _layers "${GB_GAME_LAYERS}")
  set(_args -DCXX=${CMAKE_CXX_COMPILER} -DSRC=${PROJECT_SOURCE_DIR}/src -DWORK=${CMAKE_BINARY_DIR}/layer-check
            "-DLAYERS=${_layers}")
  set(_platform "")
  foreach(_p gb_ui gb_level gb_anim)
    list(APPEND _platform "$<JOIN:$<TARGET_PROPERTY:${_p},INCLUDE_DIRECTORIES>,|>")
  endforeach()
  string(REPLACE ";" "|" _platform "${_platform}")
  list(APPEND _args "-DINC_platform=${_platform}")
  foreach(_l ${GB_GAME_LAYERS})
    list(APPEND _args "-DINC_${_l}=$<JOIN:$<TARGET_PROPERTY:gb_${_l},INCLUDE_DIRECTORIES>,|>")
  endforeach()
  add_test(NAME layers_hold COMMAND ${CMAKE_COMMAND} ${_args} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
endfunction()
