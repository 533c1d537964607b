# Where an installation puts the program and everything it loads or reads. The program's folder is
# self-contained, so that the program finds all of it relative to itself, wherever the prefix is:
#
#   <prefix>/lib/vitrane/vitrane                       the program
#   <prefix>/lib/vitrane/Frameworks/                   TamselKit, Enveloq and the project's shared
#                                                      libraries (run path "$ORIGIN/Frameworks", and
#                                                      "$ORIGIN/../lib/vitrane/Frameworks" for the link)
#   <prefix>/lib/vitrane/VitraneApp_Resources/         the shipped configuration and translations
#   <prefix>/lib/vitrane/VitraneCore_VitraneCore.bundle/, SignKit_SignKit.bundle/,
#     Vendrel_SystemPermissions.bundle/                the resource bundles, found beside the program
#   <prefix>/bin/vitrane -> ../lib/vitrane/vitrane     on the PATH (the loader and the resource
#                                                      lookups see the program's real folder)
#   <prefix>/share/vitrane/examples/                   the example package and its preview settings
#   <prefix>/share/applications/vitrane.desktop, <prefix>/share/vitrane/autostart/vitrane.desktop
#
# Libraries and the program carry only run paths relative to themselves ($ORIGIN); the build
# folder's paths never reach an installation.
set(VITRANE_PROGRAM_DIR "lib/vitrane" CACHE STRING "The program's folder under the install prefix")
set(VITRANE_FRAMEWORKS_DIR "${VITRANE_PROGRAM_DIR}/Frameworks")
set(VITRANE_DATA_DIR "share/vitrane")

# vitrane_install_resource_folder(<source folder> <name>)
# Installs a resource folder beside the program under its name.
function(vitrane_install_resource_folder source name)
  install(DIRECTORY ${source}/ DESTINATION ${VITRANE_PROGRAM_DIR}/${name} COMPONENT program)
endfunction()

# The project's targets a target links, directly or through what they link, as far as the linker
# follows them: each name once.
function(vitrane_linked_targets out target)
  set(seen)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(type ${current} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link IN LISTS links)
      # $<LINK_ONLY:x> and $<LINK_LIBRARY:FEATURE,x> name a target too.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      string(REGEX REPLACE "^\\$<LINK_LIBRARY:[A-Z_]+,(.*)>$" "\\1" link "${link}")
      if(TARGET ${link} AND NOT link IN_LIST seen)
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          list(APPEND seen ${link})
          list(APPEND pending ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# vitrane_install_program(<program>)
# Installs the program into its folder, every shared library of the project it loads into the
# Frameworks folder beside it (each finding the others through "$ORIGIN"), and the link on the
# PATH. A Release build loads three (the platform library, TamselKit, Enveloq): the layers are
# linked into the program; a Debug build loads every layer as a library of its own.
function(vitrane_install_program program)
  # Started through the link, the loader takes $ORIGIN from the program's real folder; a loader
  # run by hand on the link (ldd, ld.so) takes the link's folder: both find the libraries.
  get_target_property(run_path ${program} INSTALL_RPATH)
  if(NOT run_path)
    set(run_path)
  endif()
  list(APPEND run_path "$ORIGIN/../${VITRANE_FRAMEWORKS_DIR}")
  set_target_properties(${program} PROPERTIES INSTALL_RPATH "${run_path}")
  install(TARGETS ${program} RUNTIME DESTINATION ${VITRANE_PROGRAM_DIR} COMPONENT program)
  vitrane_linked_targets(linked ${program})
  foreach(library IN LISTS linked)
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      set_target_properties(${library} PROPERTIES INSTALL_RPATH "$ORIGIN")
      # The file its SONAME names (and the versioned file it links to); no development link.
      install(TARGETS ${library} LIBRARY DESTINATION ${VITRANE_FRAMEWORKS_DIR} NAMELINK_SKIP COMPONENT program)
    endif()
  endforeach()
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"../${VITRANE_PROGRAM_DIR}/$<TARGET_FILE_NAME:${program}>\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ../${VITRANE_PROGRAM_DIR}/$<TARGET_FILE_NAME:${program}>\")
    " COMPONENT program)
endfunction()
