# Build helpers for the layered layout: a layer is one library made of topic
# folders; each topic folder holds its sources and a tests/ folder.

# vitrane_library(<target> TOPICS <dir>... [PUBLIC_LIBS <lib>...] [SHARED])
# Sources are every .cpp of the listed topic folders (tests/ excluded).
function(vitrane_library target)
  cmake_parse_arguments(ARG "SHARED" "" "TOPICS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  set(sources)
  foreach(topic IN LISTS ARG_TOPICS)
    file(GLOB_RECURSE topic_sources CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/*.cpp)
    list(FILTER topic_sources EXCLUDE REGEX "/tests/")
    list(APPEND sources ${topic_sources})
  endforeach()
  if(ARG_SHARED)
    add_library(${target} SHARED ${sources})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  # Includes are written from the repository root: #include "platform/dispatch/DispatchQueue.h"
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# vitrane_topic_tests(<topic dir> LIBS <lib>... [LABELS <label>...])
# One test program per topic, made of the topic's tests/*.cpp; each GoogleTest
# case becomes its own CTest test so CTest runs them in parallel.
# Labels: "display" (needs the Xvfb display) and "dbus" (needs the private bus).
function(vitrane_topic_tests topic)
  if(NOT VITRANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/*.cpp)
  if(NOT test_sources)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${topic})
  string(REPLACE "/" "_" name "${rel}")
  set(exe ${name}_tests)
  add_executable(${exe} ${test_sources})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} testsupport GTest::gmock GTest::gtest_main)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/fixtures)
    target_compile_definitions(${exe} PRIVATE VITRANE_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/fixtures")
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
  gtest_discover_tests(${exe}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 120 ${environment})
endfunction()

# vitrane_layer(<target> [EXCLUDE <dir>...] [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [TEST_LIBS ...] [SHARED])
# A layer made of every topic folder beside this CMakeLists.txt (less the
# excluded ones, which belong to other targets): their sources form the
# library, and each topic's tests/ becomes a test program linked with the
# layer, its private libraries and TEST_LIBS. A topic whose tests need the
# display or the session bus says so in tests/labels.txt ("display", "dbus").
function(vitrane_layer target)
  cmake_parse_arguments(ARG "SHARED" "" "EXCLUDE;PUBLIC_LIBS;PRIVATE_LIBS;TEST_LIBS" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  set(topics)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND NOT child IN_LIST ARG_EXCLUDE)
      list(APPEND topics ${child})
    endif()
  endforeach()
  set(shared)
  if(ARG_SHARED)
    set(shared SHARED)
  endif()
  vitrane_library(${target} ${shared} TOPICS ${topics}
    PUBLIC_LIBS ${ARG_PUBLIC_LIBS} PRIVATE_LIBS ${ARG_PRIVATE_LIBS})
  foreach(topic IN LISTS topics)
    set(labels)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/labels.txt)
      file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${topic}/tests/labels.txt labels)
    endif()
    vitrane_topic_tests(${topic} LIBS ${target} ${ARG_PRIVATE_LIBS} ${ARG_TEST_LIBS} LABELS ${labels})
  endforeach()
endfunction()
