# Every third-party library of the code base, found once.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0 gio-unix-2.0)

if(VITRANE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VITRANE_BENCH)
  find_package(benchmark REQUIRED)
endif()
