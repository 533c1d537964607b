# Sourced by scripts/test.sh and scripts/measure-build.sh: the compiler of the sanitized test
# build (clang 16 when installed; VITRANE_CC / VITRANE_CXX choose another) as CMake arguments in
# `compiler_args`, and the symbolizer the sanitizers' reports need with it. A build folder made
# with another compiler is configured afresh.
cxx="${VITRANE_CXX:-}"
cc="${VITRANE_CC:-}"
if [ -z "$cxx" ] && command -v clang++-16 >/dev/null; then
  cxx=clang++-16 cc=clang-16
fi
compiler_args=()
if [ -n "$cxx" ]; then
  compiler_args=(-DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="${cc:-${cxx/++/}}")
  if [ -f "$build/CMakeCache.txt" ] &&
    ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "$cxx")\$" "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
fi
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-16/bin/llvm-symbolizer
fi
