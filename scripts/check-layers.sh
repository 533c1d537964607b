#!/usr/bin/env bash
# Checks the rules of the source tree that the compiler does not:
#  - a layer includes only its own headers and those of lower layers:
#    platform < foundation < viewengine < content < webbridge < app < examples
#    (the sample packages and the code that shows them, which nothing includes);
#    frameworks/<name>/ (shared libraries of their own) include only platform/
#    and themselves, and only app/ includes them; storefinder/ includes
#    platform/ and foundation/, and nothing includes it (it is linked, never called);
#  - only tests (tests/ folders, testsupport/, fuzz/, bench/) include testsupport/;
#  - headers do not use `unix`, `linux` or `i386` as names: GNU mode predefines
#    them as macros, and a header must compile there too.
# Usage: check-layers.sh [root]   (default: the repository)
#        check-layers.sh --self-test
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

check() {
  local root="$1"
  cd "$root"
  local folders=()
  for folder in platform foundation viewengine content webbridge app examples frameworks storefinder testsupport fuzz bench; do
    [ -d "$folder" ] && folders+=("$folder")
  done
  [ ${#folders[@]} -eq 0 ] && return 0
  find "${folders[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0 |
    sort -z | xargs -0 awk '
    BEGIN {
      rank["platform"] = 0; rank["foundation"] = 1; rank["viewengine"] = 2
      rank["content"] = 3; rank["webbridge"] = 4; rank["app"] = 5; rank["examples"] = 6
      failures = 0
    }
    # The area of a path: a layer, "frameworks/<name>", storefinder, testsupport, ...
    function area(path,    parts, n) {
      n = split(path, parts, "/")
      if (parts[1] == "frameworks" && n >= 2) return "frameworks/" parts[2]
      return parts[1]
    }
    function allowed(from, to) {
      if (from == to) return 1
      if (from in rank && to in rank) return rank[to] <= rank[from]
      if (from ~ /^frameworks\//) return to == "platform"
      if (to ~ /^frameworks\//) return from == "app"
      if (from == "storefinder") return to == "platform" || to == "foundation"
      if (to == "storefinder") return 0
      return 1
    }
    function fail(message) {
      printf "%s:%d: %s\n", FILENAME, FNR, message
      failures++
    }
    FNR == 1 {
      from = area(FILENAME)
      harness = from == "testsupport" || from == "fuzz" || from == "bench"
      isTest = harness || FILENAME ~ /\/tests\//
      isHeader = FILENAME ~ /\.(h|hpp)$/
      inComment = 0
    }
    /^[ \t]*#[ \t]*include[ \t]*["<]/ {
      target = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", target)
      sub(/[">].*$/, "", target)
      to = area(target)
      if (to == "testsupport") {
        if (!isTest) fail("production code includes test support: " target)
      } else if (!harness && (to in rank || to ~ /^frameworks\// || to == "storefinder") && !allowed(from, to)) {
        fail(from " must not include " to ": " target)
      }
      next
    }
    isHeader {
      # Code only: comments, character and string literals removed.
      line = $0
      if (inComment) {
        if (index(line, "*/") == 0) next
        sub(/^.*\*\//, "", line)
        inComment = 0
      }
      gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
      gsub(/\x27([^\x27\\]|\\.)*\x27/, "0", line)
      gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, " ", line)
      sub(/\/\/.*$/, "", line)
      if (index(line, "/*") > 0) {
        sub(/\/\*.*$/, "", line)
        inComment = 1
      }
      if (match(line, /(^|[^A-Za-z0-9_])(unix|linux|i386)([^A-Za-z0-9_]|$)/)) {
        name = substr(line, RSTART, RLENGTH)
        gsub(/[^A-Za-z0-9_]/, "", name)
        fail("\"" name "\" is a predefined macro in GNU mode; use another name")
      }
    }
    END { exit failures > 0 }'
}

self_test() {
  local tree
  tree="$(mktemp -d)"
  trap 'rm -rf "$tree"' RETURN
  mkdir -p "$tree"/{platform/a,foundation/b/tests,viewengine/c,app/d,frameworks/kit,frameworks/wrap,storefinder/s,testsupport}
  printf '#include "foundation/b/B.h"\n' >"$tree/platform/a/A.cpp"
  printf '#include "platform/a/A.h"\n#include <vector>\n' >"$tree/foundation/b/B.cpp"
  printf '#include "testsupport/T.h"\n' >"$tree/foundation/b/B2.cpp"
  printf '#include "testsupport/T.h"\n#include "platform/a/A.h"\n' >"$tree/foundation/b/tests/BTests.cpp"
  printf '#include "content/x/X.h"\n' >"$tree/viewengine/c/C.h"
  printf 'enum class Since { unix, now }; // linux in a comment\nconst char* p = "unix:path";\n' >"$tree/viewengine/c/Time.h"
  printf '#include "frameworks/kit/Kit.h"\n#include "storefinder/s/S.h"\n#include "examples/e/E.h"\n' >"$tree/app/d/D.cpp"
  printf '#include "frameworks/kit/Kit.h"\n' >"$tree/viewengine/c/C.cpp"
  printf '#include "foundation/b/B.h"\n#include "frameworks/wrap/W.h"\n#include "platform/a/A.h"\n' \
    >"$tree/frameworks/kit/Kit.cpp"
  printf '#include "foundation/b/B.h"\n#include "viewengine/c/C.h"\n' >"$tree/storefinder/s/S.cpp"
  printf '#include "viewengine/c/C.h"\n' >"$tree/testsupport/T.cpp"

  local output status=0
  output="$(bash "$here/check-layers.sh" "$tree")" || status=$?
  local expected=(
    "app/d/D.cpp:2: app must not include storefinder: storefinder/s/S.h"
    "app/d/D.cpp:3: app must not include examples: examples/e/E.h"
    "foundation/b/B2.cpp:1: production code includes test support: testsupport/T.h"
    "frameworks/kit/Kit.cpp:1: frameworks/kit must not include foundation: foundation/b/B.h"
    "frameworks/kit/Kit.cpp:2: frameworks/kit must not include frameworks/wrap: frameworks/wrap/W.h"
    "platform/a/A.cpp:1: platform must not include foundation: foundation/b/B.h"
    "storefinder/s/S.cpp:2: storefinder must not include viewengine: viewengine/c/C.h"
    "viewengine/c/C.cpp:1: viewengine must not include frameworks/kit: frameworks/kit/Kit.h"
    "viewengine/c/C.h:1: viewengine must not include content: content/x/X.h"
    "viewengine/c/Time.h:1: \"unix\" is a predefined macro in GNU mode; use another name"
  )
  local want
  want="$(printf '%s\n' "${expected[@]}")"
  if [ "$status" -eq 0 ] || [ "$output" != "$want" ]; then
    echo "self-test failed (exit $status); got:"
    echo "$output"
    echo "expected:"
    echo "$want"
    return 1
  fi
  echo "self-test passed"
}

if [ "${1:-}" = "--self-test" ]; then
  self_test
else
  check "${1:-$here/..}"
fi
