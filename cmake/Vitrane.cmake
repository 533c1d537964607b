# Build helpers for the layered layout: a layer is one library made of topic
# folders; each topic folder holds its sources and a tests/ folder.

# Build cost: most of a cold Debug + sanitizer build is spent compiling the same
# headers and inline code over and over. A unity build compiles the sources of a
# topic (and the tests of a topic) as a few large units; precompiled headers
# parse the headers most units of a layer (and of its tests) include once per
# layer (cmake/precompiled/). Both can be switched off (a build without them finds
# missing includes that a unit or a precompiled header would hide).
option(VITRANE_UNITY_BUILD "Compile each topic's sources as a few large units" ON)
# Test sources whose system headers (X11, ...) or file-local names would reach
# the next source of a unit are named in their layer's UNITY_EXCLUDE.
option(VITRANE_UNITY_TESTS "Compile each topic's tests as a few large units too" ON)
set(VITRANE_UNITY_SIZE 8 CACHE STRING "Most sources in one unit of the unity build")
# Precompiled headers serve the Debug build that CI pays for; in optimised
# builds GCC 12 then reports false array-bounds warnings on string concatenation.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(precompile_by_default ON)
else()
  set(precompile_by_default OFF)
endif()
# Debug test programs link the layers as shared libraries: linked statically,
# every topic's test program carries its own copy of all the layers below it
# (hundreds of megabytes each, and minutes of linking on a small CI machine).
option(VITRANE_SHARED_LIBRARIES "Build the layers as shared libraries" ${precompile_by_default})
option(VITRANE_PRECOMPILED_HEADERS "Precompile each layer's common headers, and its tests' with GoogleTest"
  ${precompile_by_default})

if(VITRANE_PRECOMPILED_HEADERS)
  # A precompiled header made with other settings is skipped silently and the
  # header parsed again: make that a warning, so the build stays at zero.
  # -pthread defines a macro the standard headers test; every target compiles
  # with it (they all run threads), so one header fits all.
  add_compile_options(-Winvalid-pch -pthread)
endif()

# vitrane_quiet_gcc12(<warning> <source>...)
# GCC 12 in optimised builds warns about the standard library's inline code, inlined into ours,
# where nothing is wrong, and GCC 13 no longer does: -Wrestrict on the copy inside std::string's
# concatenation with a leading literal ("[" + text, GCC bug 105651) and -Wmaybe-uninitialized on
# the state of a std::optional or std::function that a copy or move reads (GCC bug 80635). Turns
# that one warning off, for GCC before 13 alone, on the named sources of the current folder, which
# must be compiled on their own (a unity unit takes the options of the unit, not of its sources).
# Each call says which code of the source the warning is about.
function(vitrane_quiet_gcc12 warning)
  foreach(source IN LISTS ARGN)
    set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS
      $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-${warning}>)
  endforeach()
endfunction()

# vitrane_unity_sources(<out-var> <unit-name> <source>... [EXCLUDE <source>...] [TESTS])
# The sources to compile for the given ones: with the unity build, the sources
# in name order, cut into units of at most VITRANE_UNITY_SIZE sources of about
# equal size (generated files that include them, by path from the repository
# root, so the compiler cache is shared between checkouts); without, the
# sources themselves. Nothing is planned: the sources of a topic keep their
# file-local names (anonymous namespaces, statics, macros) distinct, and a
# source that cannot share a unit (its macros or system headers would reach
# the next source) is named in UNITY_EXCLUDE and compiled on its own.
function(vitrane_unity_sources out name)
  cmake_parse_arguments(ARG "TESTS" "" "EXCLUDE" ${ARGN})
  set(sources ${ARG_UNPARSED_ARGUMENTS})
  if(NOT VITRANE_UNITY_BUILD OR (ARG_TESTS AND NOT VITRANE_UNITY_TESTS))
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  list(SORT sources)
  set(result)
  set(planned)
  foreach(source IN LISTS sources)
    if(source IN_LIST ARG_EXCLUDE)
      list(APPEND result ${source})
    else()
      list(APPEND planned ${source})
    endif()
  endforeach()
  list(LENGTH planned count)
  if(count LESS 2)
    set(${out} ${sources} PARENT_SCOPE)
    return()
  endif()
  # ceil(count / size) units; the first `count % units` of them take one more.
  math(EXPR units "(${count} + ${VITRANE_UNITY_SIZE} - 1) / ${VITRANE_UNITY_SIZE}")
  math(EXPR base "${count} / ${units}")
  math(EXPR larger "${count} % ${units}")
  math(EXPR last "${units} - 1")
  set(position 0)
  foreach(index RANGE ${last})
    set(length ${base})
    if(index LESS larger)
      math(EXPR length "${length} + 1")
    endif()
    list(SUBLIST planned ${position} ${length} members)
    math(EXPR position "${position} + ${length}")
    if(length EQUAL 1)
      list(APPEND result ${members})
      continue()
    endif()
    set(content "// Generated by the build: these sources compile as one unit.\n")
    foreach(member IN LISTS members)
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${member})
      string(APPEND content "#include \"${relative}\"\n")
    endforeach()
    set(unit ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${index}.cpp)
    # Written only when it changes, so a configure run rebuilds nothing.
    file(CONFIGURE OUTPUT ${unit} CONTENT "${content}" @ONLY)
    # GCC takes the included sources for headers and warns that their test
    # fixtures (in anonymous namespaces) are bases of types with linkage.
    set_source_files_properties(${unit} PROPERTIES COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    list(APPEND result ${unit})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# vitrane_owns_folders(<target> <dir>...)
# Records that the headers and sources under these folders (relative to the
# current source folder) belong to the target; the source-rule check holds
# their includes to what the target links (scripts/check-layers.sh).
function(vitrane_owns_folders target)
  set(folders)
  foreach(dir IN LISTS ARGN)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    list(APPEND folders ${rel})
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY VITRANE_FOLDERS ${folders})
endfunction()

# vitrane_write_target_graph(<file>)
# Writes, for every target of the project, the folders and files it owns and
# the project targets it links (all, and those it passes on to its users), one
# target a line: name TAB owned paths TAB links TAB public links. The
# source-rule check reads it, so an include is allowed exactly where the
# linker would find what it declares.
function(vitrane_write_target_graph file)
  set(targets)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${here})
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
  endwhile()
  set(content "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE|INTERFACE_LIBRARY)$")
      continue()
    endif()
    get_target_property(owned ${target} VITRANE_FOLDERS)
    if(NOT owned)
      # Plain targets own the files they compile.
      set(owned)
      get_target_property(source_dir ${target} SOURCE_DIR)
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        set(sources) # an interface library compiles nothing
      endif()
      foreach(source IN LISTS sources)
        if(NOT IS_ABSOLUTE ${source})
          set(source ${source_dir}/${source})
        endif()
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${source})
        if(NOT rel MATCHES "^\\.\\.")
          list(APPEND owned ${rel})
        endif()
      endforeach()
    endif()
    set(links)
    set(public)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(all ${target} LINK_LIBRARIES)
      foreach(lib IN LISTS all)
        if(TARGET ${lib})
          list(APPEND links ${lib})
        endif()
      endforeach()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS interface)
      # $<LINK_ONLY:x> marks a private dependency of a static library.
      if(TARGET ${lib})
        list(APPEND public ${lib})
      endif()
    endforeach()
    list(JOIN owned " " owned)
    list(JOIN links " " links)
    list(JOIN public " " public)
    string(APPEND content "${target}\t${owned}\t${links}\t${public}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
endfunction()

# vitrane_library(<target> TOPICS <dir>... [PUBLIC_LIBS <lib>...] [PRIVATE_LIBS <lib>...]
#                 [UNITY_EXCLUDE <file>...] [PRECOMPILE_FROM <target>] [SHARED])
# Sources are every .cpp of the listed topic folders (tests/ excluded), built
# as units per topic. The library precompiles the headers of
# cmake/precompiled/<target>.txt when there is one; PRECOMPILE_FROM otherwise
# reuses another library's precompiled header.
function(vitrane_library target)
  cmake_parse_arguments(ARG "SHARED" "PRECOMPILE_FROM" "TOPICS;PUBLIC_LIBS;PRIVATE_LIBS;UNITY_EXCLUDE"
    ${ARGN})
  set(sources)
  foreach(topic IN LISTS ARG_TOPICS)
    file(GLOB_RECURSE topic_sources CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/*.cpp)
    list(FILTER topic_sources EXCLUDE REGEX "/tests/")
    string(REPLACE "/" "_" unit_name "${target}_${topic}")
    vitrane_unity_sources(topic_sources ${unit_name} ${topic_sources} EXCLUDE ${ARG_UNITY_EXCLUDE})
    list(APPEND sources ${topic_sources})
  endforeach()
  if(ARG_SHARED OR VITRANE_SHARED_LIBRARIES)
    add_library(${target} SHARED ${sources})
    # No <target>_EXPORTS macro (nothing uses it): a library compiled with a
    # macro of its own could not reuse another library's precompiled header.
    set_target_properties(${target} PROPERTIES DEFINE_SYMBOL "")
  else()
    add_library(${target} STATIC ${sources})
  endif()
  # Includes are written from the repository root: #include "platform/dispatch/DispatchQueue.h"
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  vitrane_owns_folders(${target} ${ARG_TOPICS})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  vitrane_precompiled_list(listed ${target})
  if(VITRANE_PRECOMPILED_HEADERS AND listed)
    target_precompile_headers(${target} PRIVATE ${listed})
  elseif(VITRANE_PRECOMPILED_HEADERS AND ARG_PRECOMPILE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_PRECOMPILE_FROM})
  endif()
endfunction()

# vitrane_precompiled_list(<out-var> <name>)
# The headers listed in cmake/precompiled/<name>.txt (one a line, as an
# include names it, <...>; "#" starts a comment), or nothing when there is no
# such file. A layer precompiles the headers most of its sources include
# (<layer>.txt), and its test programs share a header of their own
# (<layer>_tests.txt): the project's headers cost a unit more to parse than the
# standard library's, and about a fifth of a heavy unit's time went to them.
# scripts/precompiled-headers.py suggests the lists from a build's dependencies.
function(vitrane_precompiled_list out name)
  set(file ${PROJECT_SOURCE_DIR}/cmake/precompiled/${name}.txt)
  set(result)
  if(EXISTS ${file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    file(STRINGS ${file} lines REGEX "^<")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "^<[^>]+>" line "${line}")
      list(APPEND result "${line}")
    endforeach()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# vitrane_layer_test_precompiled_header(<layer> <lib>...)
# The precompiled header the test programs of a layer share, when the layer
# lists one: made, as the shared one below, by a target compiled like the
# layer's test programs (the same libraries, so the same definitions).
function(vitrane_layer_test_precompiled_header layer)
  set(donor ${layer}_test_pch)
  if(TARGET ${donor} OR NOT VITRANE_PRECOMPILED_HEADERS)
    return()
  endif()
  vitrane_precompiled_list(listed ${layer}_tests)
  if(NOT listed)
    return()
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${donor}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n" @ONLY)
  add_executable(${donor} EXCLUDE_FROM_ALL ${source})
  target_link_libraries(${donor} PRIVATE ${ARGN} testsupport GTest::gmock GTest::gtest)
  target_precompile_headers(${donor} PRIVATE ${listed})
endfunction()

# The precompiled header every test program shares: GoogleTest and the standard
# headers tests use most. It is made once, by a target compiled with the
# settings of a test program (a header made for a library, compiled for
# position-independent code, would not fit an executable).
function(vitrane_test_precompiled_header)
  if(TARGET vitrane_test_pch OR NOT VITRANE_PRECOMPILED_HEADERS)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/vitrane_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n" @ONLY)
  add_executable(vitrane_test_pch EXCLUDE_FROM_ALL ${source})
  target_link_libraries(vitrane_test_pch PRIVATE GTest::gtest)
  target_precompile_headers(vitrane_test_pch PRIVATE
    <gtest/gtest.h> <atomic> <chrono> <functional> <map> <memory> <optional> <string> <thread> <vector>)
endfunction()

# vitrane_topic_tests(<topic dir> LIBS <lib>... [LABELS <label>...] [UNITY_EXCLUDE <file>...])
# One test program per topic, made of the topic's tests/*.cpp; each GoogleTest
# suite becomes its own CTest test "<layer>_<topic>:<Suite>" so CTest runs them
# in parallel.
# Labels: "display" (needs the Xvfb display) and "dbus" (needs the private bus).
function(vitrane_topic_tests topic)
  if(NOT VITRANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PRECOMPILE_FROM" "LIBS;LABELS;UNITY_EXCLUDE" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${topic})
  string(REPLACE "/" "_" name "${rel}")
  set(exe ${name}_tests)
  vitrane_unity_sources(test_sources ${exe} ${test_sources} EXCLUDE ${ARG_UNITY_EXCLUDE} TESTS)
  add_executable(${exe} ${test_sources})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} testsupport GTest::gmock GTest::gtest_main)
  vitrane_owns_folders(${exe} ${topic}/tests)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/fixtures)
    target_compile_definitions(${exe} PRIVATE VITRANE_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/fixtures")
  endif()
  if(VITRANE_PRECOMPILED_HEADERS AND ARG_PRECOMPILE_FROM AND TARGET ${ARG_PRECOMPILE_FROM})
    target_precompile_headers(${exe} REUSE_FROM ${ARG_PRECOMPILE_FROM})
  elseif(VITRANE_PRECOMPILED_HEADERS)
    vitrane_test_precompiled_header()
    target_precompile_headers(${exe} REUSE_FROM vitrane_test_pch)
  endif()
  # Discovered tests take one label: the environment they need (display,
  # dbus) when they need one, else the topic. A list would not survive the
  # discovery script.
  if(ARG_LABELS)
    list(JOIN ARG_LABELS "_" labels)
  else()
    set(labels ${name})
  endif()
  # A topic whose tests need one environment setting of their own names it in
  # tests/environment.txt (one NAME=value line).
  set(environment)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/environment.txt)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/environment.txt setting LIMIT_COUNT 1)
    set(environment ENVIRONMENT "${setting}")
  endif()
  # Suites whose cases each need a process of their own are listed in
  # tests/isolated.txt, one name a line, optionally followed by its cases' time limit in
  # seconds ("Suite 900").
  set(isolated)
  foreach(setting_file environment.txt isolated.txt)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/${setting_file})
      # An edit reaches the generated test list at the next build.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/${setting_file})
    endif()
  endforeach()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/isolated.txt)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/isolated.txt isolated REGEX "^[A-Za-z0-9_/]+( [0-9]+)?$")
    list(TRANSFORM isolated REPLACE " " "=")
    set(isolated ISOLATED ${isolated})
  endif()
  vitrane_test_suites(${exe} LABELS "${labels}" ${environment} ${isolated})
  # Window suites that run again under a headless Wayland compositor of their own are named in
  # tests/wayland.txt, one GoogleTest filter a line ("Suite.*-Suite.CaseThatNeedsX11"): the test
  # "<topic>:Wayland/<Suite>" runs them with VITRANE_TEST_DISPLAY=wayland (testsupport/gtk).
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/wayland.txt)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/wayland.txt)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/wayland.txt wayland REGEX "^[A-Za-z0-9_/]+\\.[^ ]*$")
    string(REGEX REPLACE "_tests$" "" prefix ${exe})
    set(named)
    foreach(filter IN LISTS wayland)
      string(REGEX MATCH "^[A-Za-z0-9_/]+" suite "${filter}")
      # A suite split over several lines (cases that run in a process of their own) names its
      # further tests by their first case.
      if(suite IN_LIST named)
        string(REGEX MATCH "^[A-Za-z0-9_/]+\\.[A-Za-z0-9_/*]+" suite "${filter}")
      endif()
      list(APPEND named ${suite})
      add_test(NAME "${prefix}:Wayland/${suite}"
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-test-program.sh $<TARGET_FILE:${exe}> --gtest_filter=${filter}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set(wayland_environment "VITRANE_TEST_DISPLAY=wayland")
      if(environment)
        list(APPEND wayland_environment "${setting}")
      endif()
      set_tests_properties("${prefix}:Wayland/${suite}" PROPERTIES LABELS "${labels}" TIMEOUT 900
        ENVIRONMENT "${wayland_environment}")
    endforeach()
  endif()
endfunction()

# vitrane_layer(<target> [EXCLUDE <dir>...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [TEST_LIBS ...]
#               [UNITY_EXCLUDE <file>...] [PRECOMPILE_FROM <target>] [SHARED])
# A layer made of every topic folder beside this CMakeLists.txt (less the
# excluded ones, which belong to other targets): their sources form the
# library, and each topic's tests/ becomes a test program linked with the
# layer, its private libraries and TEST_LIBS. A topic whose tests need the
# display or the session bus says so in tests/labels.txt ("display", "dbus").
# UNITY_EXCLUDE names sources (from this folder) that compile on their own.
function(vitrane_layer target)
  cmake_parse_arguments(ARG "SHARED" "PRECOMPILE_FROM"
    "EXCLUDE;PUBLIC_LIBS;PRIVATE_LIBS;TEST_LIBS;UNITY_EXCLUDE" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  set(topics)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND NOT child IN_LIST ARG_EXCLUDE)
      list(APPEND topics ${child})
    endif()
  endforeach()
  set(excluded)
  foreach(file IN LISTS ARG_UNITY_EXCLUDE)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
      message(FATAL_ERROR "UNITY_EXCLUDE of ${target} names ${file}, which does not exist")
    endif()
    list(APPEND excluded ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  set(shared)
  if(ARG_SHARED)
    set(shared SHARED)
  endif()
  vitrane_library(${target} ${shared} TOPICS ${topics}
    PUBLIC_LIBS ${ARG_PUBLIC_LIBS} PRIVATE_LIBS ${ARG_PRIVATE_LIBS}
    UNITY_EXCLUDE ${excluded} PRECOMPILE_FROM ${ARG_PRECOMPILE_FROM})
  if(VITRANE_TESTS)
    vitrane_layer_test_precompiled_header(${target} ${target} ${ARG_PRIVATE_LIBS} ${ARG_TEST_LIBS})
  endif()
  foreach(topic IN LISTS topics)
    set(labels)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/labels.txt)
      file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/labels.txt labels)
    endif()
    vitrane_topic_tests(${topic} LIBS ${target} ${ARG_PRIVATE_LIBS} ${ARG_TEST_LIBS} LABELS ${labels}
      UNITY_EXCLUDE ${excluded} PRECOMPILE_FROM ${target}_test_pch)
  endforeach()
endfunction()

# vitrane_test_suites(<test program> LABELS <label> [ENVIRONMENT <NAME=value>] [ISOLATED <suite>...])
# Adds one CTest test per GoogleTest suite of the program, found when CTest
# starts (cmake/DiscoverTestSuites.cmake). A suite, not a case, is the unit:
# every test process pays the loading of the sanitized libraries (about a
# second), and cases of one suite share their set-up code anyway. An ISOLATED
# suite adds a test per case instead.
set(VITRANE_SUITE_DISCOVERY ${CMAKE_CURRENT_LIST_DIR}/DiscoverTestSuites.cmake)
function(vitrane_test_suites exe)
  cmake_parse_arguments(ARG "" "LABELS;ENVIRONMENT" "ISOLATED" ${ARGN})
  string(REGEX REPLACE "_tests$" "" prefix ${exe})
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(program [==[$<TARGET_FILE:${exe}>]==])
set(launcher [==[${PROJECT_SOURCE_DIR}/scripts/run-test-program.sh]==])
set(list_file [==[${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake]==])
set(prefix [==[${prefix}]==])
set(working_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(labels [==[${ARG_LABELS}]==])
set(environment [==[${ARG_ENVIRONMENT}]==])
set(isolated [==[${ARG_ISOLATED}]==])
set(settings_file [==[${include_file}]==])
include([==[${VITRANE_SUITE_DISCOVERY}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
