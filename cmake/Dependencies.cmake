# Every third-party library of the code base, found once. Targets:
#   PkgConfig::GLIB  glib, gobject, gio (main loop, D-Bus, file monitors)
#   PkgConfig::SECRET  libsecret        PkgConfig::ICU  ICU (uc, i18n, io)
#   PkgConfig::SYSTEMD  libsystemd (the service manager's notifications)
#   PkgConfig::GRAPHICS  cairo, pango, pangocairo, gdk-pixbuf, librsvg
#   PkgConfig::FONTCONFIG  fontconfig (which fonts are installed)
#   PkgConfig::QRENCODE  PkgConfig::MINIZIP  PkgConfig::GTK  PkgConfig::WEBKIT
#   PkgConfig::GSTREAMER  lazy_webkit lazy_gstreamer lazy_graphics (the same, WebKitGTK,
#   GStreamer and librsvg loaded on the first call: the program's code links these, tests that
#   call the libraries themselves the real ones)  PkgConfig::X11  PkgConfig::XSS (the server's idle time)
#   PkgConfig::XTST (tests: synthesised input)  PkgConfig::XRANDR (tests: monitors of the private display)
#   PkgConfig::ZBAR (tests: QR codes read back)  PkgConfig::XDAMAGE (tests: what the server draws)
#   CURL::libcurl  lazy_curl (libcurl loaded on the first call)  OpenSSL::SSL OpenSSL::Crypto
#   lazy_crypto (libssl and libcrypto loaded on the first call: the program's code links it)
#   Boost::json  tsl::ordered_map  PkgConfig::HTTPLIB (cpp-httplib: the content server
#   program and the loopback servers of tests and benchmarks)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gobject-2.0 gio-2.0 gio-unix-2.0)
pkg_check_modules(SECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n icu-io)
pkg_check_modules(GRAPHICS REQUIRED IMPORTED_TARGET cairo pango pangocairo gdk-pixbuf-2.0 librsvg-2.0)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip zlib)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk4)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkitgtk-6.0)
pkg_check_modules(GSTREAMER REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0
  gstreamer-pbutils-1.0)
# Graphene (under GTK) asks for SSE maths, which x86-64 always uses; as flags of their own they would
# set the sources that see GTK apart from the rest, and clang refuses a precompiled header made without
# the same target features.
foreach(target PkgConfig::GTK PkgConfig::WEBKIT)
  get_target_property(options ${target} INTERFACE_COMPILE_OPTIONS)
  if(options)
    list(REMOVE_ITEM options -mfpmath=sse -msse -msse2)
    set_target_properties(${target} PROPERTIES INTERFACE_COMPILE_OPTIONS "${options}")
  endif()
endforeach()
include(LazyLibraries)
vitrane_lazy_library(lazy_webkit PkgConfig::WEBKIT MATCH "^lib(webkitgtk|javascriptcoregtk|soup)-"
  SYMBOLS ${CMAKE_CURRENT_LIST_DIR}/WebKit.symbols)
vitrane_lazy_library(lazy_gstreamer PkgConfig::GSTREAMER MATCH "^libgst" SYMBOLS ${CMAKE_CURRENT_LIST_DIR}/GStreamer.symbols)
# Cairo, Pango and GdkPixbuf as usual, librsvg (SVG pictures only) when the first one is read.
vitrane_lazy_library(lazy_graphics PkgConfig::GRAPHICS MATCH "^librsvg-" SYMBOLS ${CMAKE_CURRENT_LIST_DIR}/Rsvg.symbols)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(XSS REQUIRED IMPORTED_TARGET xscrnsaver)
if(VITRANE_TESTS)
  pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
  # Tests only: a RandR monitor set on the private display (a second screen).
  pkg_check_modules(XRANDR REQUIRED IMPORTED_TARGET xrandr)
  # Tests only: what the X server draws on the screen, in order with the windows' stacking.
  pkg_check_modules(XDAMAGE REQUIRED IMPORTED_TARGET xdamage)
  # Tests only: reads drawn QR codes back to check that they scan.
  pkg_check_modules(ZBAR REQUIRED IMPORTED_TARGET zbar)
  # Tests only: reads the PDF of a screen capture back (page box, rendered page).
  pkg_check_modules(POPPLER REQUIRED IMPORTED_TARGET poppler-glib)
endif()

find_package(CURL REQUIRED)
find_package(OpenSSL 3 REQUIRED)
# libcurl (with its TLS, Kerberos, LDAP, SSH and RTMP libraries) when the HTTP client first parses
# an absolute URL or starts a transfer: a start that shows an installed or previewed package before
# its first request maps none of them.
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
vitrane_lazy_library(lazy_curl PkgConfig::LIBCURL MATCH "^libcurl\\." SYMBOLS ${CMAKE_CURRENT_LIST_DIR}/Curl.symbols)
# libssl and libcrypto when the program first signs, seals, digests or checks a certificate (or libcurl
# loads them). Loaded, OpenSSL is first told to keep its global state until the process is gone (its
# own exit handler would free it under work still running on pool threads: foundation/crypto's
# CryptoLibrary.h).
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libssl libcrypto)
vitrane_lazy_library(lazy_crypto PkgConfig::LIBCRYPTO MATCH "^lib(ssl|crypto)\\." SYMBOLS ${CMAKE_CURRENT_LIST_DIR}/Crypto.symbols
  ON_LOAD OPENSSL_init_crypto ARGUMENTS "OPENSSL_INIT_NO_ATEXIT, nullptr" INCLUDE openssl/crypto.h)
find_package(Boost 1.81.0 EXACT REQUIRED CONFIG COMPONENTS json)
find_package(tsl-ordered-map REQUIRED)

if(VITRANE_TESTS)
  find_package(GTest REQUIRED)
endif()
# cpp-httplib: the content server program (tools/contentserver) and the tests' loopback servers.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
if(VITRANE_BENCH)
  find_package(benchmark REQUIRED)
endif()
