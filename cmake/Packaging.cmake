# The files of an installation besides the program's folder (cmake/Install.cmake), and the Debian
# package CPack makes of a Release build: `cpack -G DEB` in the build folder, configured with
# CMAKE_INSTALL_PREFIX=/usr (scripts/package-test.sh builds and tries it in a fresh Debian 12 root).

# The example package, for builder preview.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/Example.qvpkg DESTINATION ${VITRANE_DATA_DIR}/examples
  COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/examples/Example.rtps DESTINATION ${VITRANE_DATA_DIR}/examples
  COMPONENT program)
# The desktop entry, its icon, and the autostart entry a kiosk session enables by linking it into
# /etc/xdg/autostart (every user) or ~/.config/autostart (one user): installed off, since a
# desktop computer that has the package installed must not start the program at every login.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vitrane.desktop DESTINATION share/applications COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/app/resources/Icon.png DESTINATION share/icons/hicolor/144x144/apps
  RENAME vitrane.png COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vitrane-autostart.desktop DESTINATION ${VITRANE_DATA_DIR}/autostart
  RENAME vitrane.desktop COMPONENT program)
# The user service that keeps the program running in a graphical session (started again when it
# ends or its main loop stops pinging the watchdog), installed off like the autostart entry; and the
# Wayland kiosk session display managers offer at their login screen: the program alone in cage.
set(VITRANE_SERVICE_PROGRAM ${CMAKE_INSTALL_PREFIX}/bin/vitrane)
configure_file(${PROJECT_SOURCE_DIR}/packaging/vitrane.service.in ${CMAKE_BINARY_DIR}/packaging/vitrane.service @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/vitrane.service DESTINATION lib/systemd/user COMPONENT program)
# The session's one client of cage hands the display to the user's service manager and runs the
# program as the user service (restarted like any other start of it).
set(VITRANE_KIOSK_SESSION ${CMAKE_INSTALL_PREFIX}/${VITRANE_PROGRAM_DIR}/vitrane-kiosk-session)
configure_file(${PROJECT_SOURCE_DIR}/packaging/vitrane-kiosk-session.in ${CMAKE_BINARY_DIR}/packaging/vitrane-kiosk-session
  @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/vitrane-kiosk.desktop.in ${CMAKE_BINARY_DIR}/packaging/vitrane-kiosk.desktop
  @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/vitrane-kiosk-session DESTINATION ${VITRANE_PROGRAM_DIR} COMPONENT program)
install(FILES ${CMAKE_BINARY_DIR}/packaging/vitrane-kiosk.desktop DESTINATION share/wayland-sessions COMPONENT program)
if(VITRANE_TESTS)
  # The unit as the user's service manager loads it, run on the program built here; the check must
  # fail on a unit with faults.
  add_test(NAME Packaging.ServiceUnitVerifies
    COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/check-service.sh ${PROJECT_SOURCE_DIR}/packaging/vitrane.service.in
      $<TARGET_FILE:vitrane>)
  add_test(NAME Packaging.ServiceCheckFindsFaults
    COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/check-service.sh --self-test)
  set_tests_properties(Packaging.ServiceUnitVerifies Packaging.ServiceCheckFindsFaults PROPERTIES LABELS packaging)
endif()

# The udev rule that lets the program's group read the machine's serial number (the device facts
# report "UNKNOWN" without it), with the group the package makes in its postinst and removes at a
# purge while it has no member (packaging/postinst.in, postrm.in). The rule goes where Debian's
# packages put theirs, /lib/udev/rules.d, when installing into /usr; an installation into another
# prefix keeps it inside that prefix, where udev does not read it.
set(VITRANE_SERIAL_GROUP vitrane CACHE STRING "The system group that may read the machine's serial number")
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(VITRANE_UDEV_RULES_DIR /lib/udev/rules.d)
else()
  set(VITRANE_UDEV_RULES_DIR lib/udev/rules.d)
endif()
if(NOT VITRANE_SERIAL_GROUP MATCHES "^[a-z_][a-z0-9_-]*$")
  message(FATAL_ERROR "VITRANE_SERIAL_GROUP is no group name: ${VITRANE_SERIAL_GROUP}")
endif()
set(package_scripts ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/70-vitrane-serial.rules.in ${package_scripts}/70-vitrane-serial.rules @ONLY)
foreach(script postinst postrm)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${script}.in ${package_scripts}/${script} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
install(FILES ${package_scripts}/70-vitrane-serial.rules DESTINATION ${VITRANE_UDEV_RULES_DIR} COMPONENT program)

set(CPACK_PACKAGE_NAME vitrane)
set(CPACK_PACKAGE_VENDOR "VitraneApp")
set(CPACK_PACKAGE_CONTACT "VitraneApp developers <vitrane@vastel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-running store demonstration")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "VitraneApp registers a store computer with the retailer's content server,"
  "downloads the content package chosen for it and shows it full screen as an"
  "interactive interface described by data, with video and web content. It"
  "follows store hours, idles into a screensaver, records analytics and uploads"
  "logs. It ships with its own shared libraries, TamselKit and Enveloq.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VITRANE_BUILD_NUMBER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# What the binaries need, as dpkg-shlibdeps finds it from their needed libraries (it finds the
# private ones in the program's Frameworks folder through their $ORIGIN run paths).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The libraries loaded on first use (WebKitGTK, GStreamer, librsvg, libcurl, OpenSSL) are not named as needed, so
# shlibdeps cannot see them: their packages are named here, found from the files linked lazily.
get_property(lazy_files GLOBAL PROPERTY VITRANE_LAZY_LIBRARY_FILES)
set(lazy_packages)
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY)
  foreach(file IN LISTS lazy_files)
    get_filename_component(real ${file} REALPATH)
    execute_process(COMMAND ${DPKG_QUERY} -S ${real} OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE failed)
    if(NOT failed AND owner MATCHES "^([^:, ]+)(:[a-z0-9]+)?: ")
      list(APPEND lazy_packages ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES lazy_packages)
endif()
# What the program runs on without linking it: the media framework's plugins (playback, WebM and
# its codecs), the desktop's settings schemas (the screen reader and animation switches), the
# system's root certificates (HTTPS), the image loaders of package pictures (SVG, WebP).
set(runtime_packages gstreamer1.0-plugins-base gstreamer1.0-plugins-good gsettings-desktop-schemas
  ca-certificates librsvg2-common webp-pixbuf-loader)
list(JOIN lazy_packages ", " lazy_depends)
list(JOIN runtime_packages ", " runtime_depends)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, ${runtime_depends}")
if(lazy_depends)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${lazy_depends}")
endif()
# The maintainer scripts: the serial number's group and udev (see above); addgroup is adduser's.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${package_scripts}/postinst ${package_scripts}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Useful, not needed: more codecs, a session bus of the user's session, the secret service the
# device's credentials are kept in, the accessibility bus, the kiosk compositor of the Wayland kiosk
# session with Xwayland (Debian's cage names no dependency on it, yet does not start without it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-libav, dbus-user-session, gnome-keyring, at-spi2-core, cage, xwayland")

# The package's own documents: the copyright, the changelog (gzip -9n, as Debian keeps them) and
# the manual page.
string(TIMESTAMP VITRANE_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(VITRANE_PACKAGE_VERSION "${PROJECT_VERSION}-${VITRANE_BUILD_NUMBER}")
set(PREFIX ${CMAKE_INSTALL_PREFIX})
set(package_docs ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${package_docs}/changelog.Debian @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/vitrane.1 ${package_docs}/vitrane.1 @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(document changelog.Debian vitrane.1)
  execute_process(COMMAND ${GZIP_PROGRAM} -9nkf ${package_docs}/${document} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${document} failed")
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${package_docs}/changelog.Debian.gz
  DESTINATION share/doc/${CPACK_PACKAGE_NAME} COMPONENT program)
install(FILES ${package_docs}/vitrane.1.gz DESTINATION share/man/man1 COMPONENT program)

include(CPack)
