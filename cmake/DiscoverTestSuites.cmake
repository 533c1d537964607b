# Run by CTest before testing (see vitrane_test_suites in Vitrane.cmake): lists
# the GoogleTest suites of one test program and adds one CTest test per suite.
# The list is made again only when the program, these settings or this script
# are newer than it.
# A suite named in `isolated` (its cases need a process each: they set what a
# process reads once, such as the home folder) adds one CTest test per case;
# "Suite=SECONDS" there gives its cases that time limit instead of five minutes.
# Every test runs through `launcher` (scripts/run-test-program.sh), which runs a
# program again (at most twice) only when the sanitizer's own leak-check tracer
# crashed after all its tests passed.
# Expects: program, launcher, list_file, prefix, working_dir, labels, environment,
# isolated, settings_file (the file that set these).


if(NOT EXISTS "${program}")
  add_test("${prefix}:NOT_BUILT" "${prefix}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${list_file}" OR "${program}" IS_NEWER_THAN "${list_file}"
    OR "${settings_file}" IS_NEWER_THAN "${list_file}" OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${list_file}")
  execute_process(COMMAND "${program}" --gtest_list_tests
    WORKING_DIRECTORY "${working_dir}"
    TIMEOUT 60
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    # A program that cannot list its tests fails as one test that runs the
    # listing again and shows why; the list is tried again next time.
    add_test("${prefix}:LISTING" "${program}" --gtest_list_tests)
    set_tests_properties("${prefix}:LISTING" PROPERTIES WORKING_DIRECTORY "${working_dir}" TIMEOUT 60)
    return()
  else()
    # Suites are the lines without indentation that end in a full stop (typed
    # and parameterised suites carry a comment after it); their cases follow,
    # indented. Value comments may hold anything, semicolons included.
    string(REPLACE ";" "," output "${output}")
    string(REPLACE "\n" ";" lines "${output}")
    set(content "")
    set(suite "")
    set(cases "")
    foreach(line IN LISTS lines ITEMS "")
      if(line MATCHES "^  ([^ ]+)")
        list(APPEND cases "${CMAKE_MATCH_1}")
        continue()
      endif()
      if(NOT suite STREQUAL "" AND NOT cases STREQUAL "")
        # CTest reads this with its oldest policies, which know no IN_LIST. An isolated suite may
        # name its cases' time limit ("Suite=SECONDS").
        set(position -1)
        set(case_timeout 300)
        foreach(entry IN LISTS isolated)
          if(entry MATCHES "^([^=]+)=([0-9]+)$")
            if(CMAKE_MATCH_1 STREQUAL suite)
              set(position 0)
              set(case_timeout ${CMAKE_MATCH_2})
            endif()
          elseif(entry STREQUAL suite)
            set(position 0)
          endif()
        endforeach()
        if(position GREATER -1)
          set(tests "")
          foreach(case IN LISTS cases)
            list(APPEND tests "${suite}.${case}")
          endforeach()
          # A case that needs a process of its own often starts programs of its own (the
          # application under the sanitizers): five minutes, as CTest's default, unless the suite
          # names a longer time.
          set(timeout ${case_timeout})
        else()
          set(tests "${suite}")
          # Each case has two minutes, as when every case was its own test;
          # a suite has at most fifteen.
          list(LENGTH cases count)
          math(EXPR timeout "${count} * 120")
          if(timeout GREATER 900)
            set(timeout 900)
          endif()
        endif()
        foreach(test IN LISTS tests)
          set(name "${prefix}:${test}")
          set(filter "${test}")
          if(test STREQUAL suite)
            set(filter "${suite}.*")
          endif()
          string(APPEND content
            "add_test([==[${name}]==] \"${launcher}\" \"${program}\" [==[--gtest_filter=${filter}]==])\n"
            "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY \"${working_dir}\""
            " LABELS \"${labels}\" TIMEOUT ${timeout}")
          if(NOT environment STREQUAL "")
            string(APPEND content " ENVIRONMENT [==[${environment}]==]")
          endif()
          string(APPEND content ")\n")
        endforeach()
      endif()
      set(suite "")
      set(cases "")
      if(line MATCHES "^([A-Za-z0-9_/]+)\\.( +#.*)?$")
        set(suite "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    file(WRITE "${list_file}" "${content}")
  endif()
endif()
include("${list_file}")
