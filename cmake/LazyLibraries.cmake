# Libraries loaded on first use. WebKitGTK and GStreamer bring about eighty shared libraries
# between them (the web engine, the media framework, codecs, speech synthesis, ...) whose loading
# and relocation was half of the process's start, and a page without web or video content never
# calls them. The hosts that use them (platform/web, platform/media, the web bridge's loopback
# relay) link a lazy library instead: headers of the real one, and for each function the code calls
# a trampoline that loads the real libraries with dlopen on the first call (cmake/LazyLibrary.cpp.in).
#
# vitrane_lazy_library(<target> <imported target> MATCH <regex> SYMBOLS <file>
#                      [ON_LOAD <function> ARGUMENTS <text> INCLUDE <header>])
# Makes <target>: compiles with <imported target>'s headers and options; links its libraries whose
# file names match <regex> lazily (by their sonames) and the others as usual. <file> lists the
# functions called, one a line ('#' starts a comment): a call to one not listed fails to link
# (undefined reference), which is the sign to add it. ON_LOAD names a function of the libraries
# (declared by <header>) called with ARGUMENTS once they are loaded, before any slot is filled: no
# call of another thread reaches the libraries before it. Where trampolines cannot be made (not x86-64, or
# VITRANE_LAZY_LIBRARIES off) the libraries are linked as usual; where they are, the code that links
# <target> sees VITRANE_<TARGET> defined as 1 (VITRANE_LAZY_CRYPTO for lazy_crypto).
option(VITRANE_LAZY_LIBRARIES "Load WebKitGTK, GStreamer and the others listed when first called, not at start" ON)

function(vitrane_lazy_library target imported)
  cmake_parse_arguments(ARG "" "MATCH;SYMBOLS;ON_LOAD;ARGUMENTS;INCLUDE" "" ${ARGN})
  add_library(${target} INTERFACE)
  get_target_property(includes ${imported} INTERFACE_INCLUDE_DIRECTORIES)
  get_target_property(options ${imported} INTERFACE_COMPILE_OPTIONS)
  get_target_property(links ${imported} INTERFACE_LINK_LIBRARIES)
  if(includes)
    target_include_directories(${target} SYSTEM INTERFACE ${includes})
  endif()
  if(options)
    target_compile_options(${target} INTERFACE ${options})
  endif()
  if(NOT VITRANE_LAZY_LIBRARIES OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    target_link_libraries(${target} INTERFACE ${imported})
    return()
  endif()

  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_SYMBOLS})
  set(sonames)
  set(names)
  set(lazy_paths)
  set(usual)
  foreach(link IN LISTS links)
    get_filename_component(file_name "${link}" NAME)
    if(IS_ABSOLUTE "${link}" AND file_name MATCHES "${ARG_MATCH}")
      # The soname is what the program would have recorded as needed.
      execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${link} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
      if(failed OR NOT dynamic MATCHES "SONAME +([^\n ]+)")
        message(FATAL_ERROR "No soname found in ${link} for ${target}")
      endif()
      list(APPEND sonames "\"${CMAKE_MATCH_1}\"")
      list(APPEND names ${CMAKE_MATCH_1})
      list(APPEND lazy_paths ${link})
    elseif(link MATCHES "export-dynamic")
      # GModule's flag for programs that look their own symbols up; this one does not.
    else()
      list(APPEND usual ${link})
    endif()
  endforeach()
  if(NOT sonames)
    message(FATAL_ERROR "None of ${imported}'s libraries matches ${ARG_MATCH}")
  endif()
  # The program does not name them as needed: the package names their packages itself
  # (cmake/Packaging.cmake).
  set_property(GLOBAL APPEND PROPERTY VITRANE_LAZY_LIBRARY_FILES ${lazy_paths})

  file(STRINGS ${ARG_SYMBOLS} lines)
  set(id "vitrane_lazy_${target}")
  set(LAZY_ID ${id})
  set(LAZY_TARGET ${target})
  list(JOIN sonames ", " LAZY_SONAMES)
  list(JOIN names ", " LAZY_LIBRARY_NAMES)
  set(LAZY_NAME_LIST "")
  set(LAZY_TRAMPOLINES "")
  set(index 0)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" symbol)
    if(symbol STREQUAL "")
      continue()
    endif()
    if(NOT symbol MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "${ARG_SYMBOLS}: not a function name: ${symbol}")
    endif()
    math(EXPR offset "${index} * 8")
    string(APPEND LAZY_NAME_LIST "    \"${symbol}\",\n")
    string(APPEND LAZY_TRAMPOLINES
      "    .globl ${symbol}\n"
      "    .hidden ${symbol}\n"
      "    .type ${symbol}, @function\n"
      "    .p2align 4\n"
      "${symbol}:\n"
      "    endbr64\n"
      "    movq ${id}_slots+${offset}(%rip), %r11\n"
      "    testq %r11, %r11\n"
      "    jz 1f\n"
      "    jmp *%r11\n"
      "1:  movl $${index}, %r11d\n"
      "    jmp ${id}_resolve\n"
      "    .size ${symbol}, .-${symbol}\n")
    math(EXPR index "${index} + 1")
  endforeach()
  set(LAZY_COUNT ${index})
  set(LAZY_ON_LOAD "")
  set(LAZY_ON_LOAD_INCLUDE "")
  if(ARG_ON_LOAD)
    if(NOT ARG_ON_LOAD MATCHES "^[A-Za-z_][A-Za-z0-9_]*$" OR NOT ARG_INCLUDE)
      message(FATAL_ERROR "${target}: ON_LOAD takes a function's name, and INCLUDE its header")
    endif()
    set(LAZY_ON_LOAD "    reinterpret_cast<decltype(&${ARG_ON_LOAD})>(address(\"${ARG_ON_LOAD}\"))(${ARG_ARGUMENTS});")
    set(LAZY_ON_LOAD_INCLUDE "#include <${ARG_INCLUDE}>")
  endif()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/lazy/${target}.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/LazyLibrary.cpp.in ${source} @ONLY)

  add_library(${target}_trampolines STATIC ${source})
  set_target_properties(${target}_trampolines PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${target}_trampolines PRIVATE ${CMAKE_DL_LIBS} Threads::Threads)
  if(includes)
    target_include_directories(${target}_trampolines SYSTEM PRIVATE ${includes})
  endif()
  target_link_libraries(${target} INTERFACE ${target}_trampolines ${usual})
  string(TOUPPER "VITRANE_${target}" defined)
  target_compile_definitions(${target} INTERFACE ${defined}=1)
  if(VITRANE_SANITIZE)
    # LeakSanitizer's tracer (GCC 12) crashes on the thread-local storage of libraries loaded
    # with dlopen (WebKitGTK's), so sanitized builds also load them at start: the calls still go
    # through the trampolines (linked first, they define the names), whose dlopen then finds
    # the libraries loaded.
    target_link_libraries(${target} INTERFACE "-Wl,--push-state,--no-as-needed" ${lazy_paths}
      "-Wl,--pop-state")
  endif()
endfunction()
