#!/usr/bin/env bash
# Checks the rules of the source tree that the compiler does not:
#  - a layer includes only its own headers and those of lower layers:
#    platform < foundation < viewengine < content < webbridge < app < examples
#    (the sample packages and the code that shows them, which nothing includes);
#    app/ (the application) includes the layers below it and nothing includes it;
#    frameworks/<name>/ (shared libraries of their own) include only platform/
#    and themselves, and only app/ includes them (their public headers, under
#    frameworks/<name>/include/<dir>/, are included as <dir>/...); storefinder/ includes
#    platform/ and foundation/, and nothing includes it (it is linked, never called);
#  - with the build's target graph (written by CMake, see vitrane_write_target_graph):
#    a source or header includes a project header only when the target that
#    owns it links the target that owns the header, directly or through a
#    public dependency of what it links — as the linker would need. This is
#    what keeps platform's libraries apart (dispatch does not include ui,
#    ui does not include gtk, web does not include media) and a layer from
#    using a library it does not link;
#  - the folders of a staged area build on each other in the order of
#    `stages` below: a folder includes only its own stage and earlier ones,
#    and no other stage's private parts (headers named *Impl.h). Sub-folders
#    belong to the stage of their top folder; tests/ folders exercise the
#    whole area and are free;
#  - only tests (tests/ folders, testsupport/, fuzz/, bench/) include testsupport/;
#  - headers do not use `unix`, `linux` or `i386` as names: GNU mode predefines
#    them as macros, and a header must compile there too.
# Headers (.h, .hpp), sources (.cpp, .cc) and included fragments (.inc) are read;
# an include may be written with spaces around '#' and with quotes or angle brackets.
# Usage: check-layers.sh [root [target-graph]]   (default: the repository, no graph)
#        check-layers.sh --self-test
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Staged areas, lowest stage first; folders of one stage are joined by commas
# and may include each other.
stages=(
  "platform/ui=graphics description runtime controls layout render input host"
  # model < page state < behaviour < factory < views
  "viewengine=engine,device,properties,conditions,style,provider,node,actions,text page,analytics,disclaimers modifiers,layout factory containers,controls,textviews,graphics,media,web,navigation,tile"
  # files < leaf types < server < records < system data < package < its services < providers < features < builder
  "content=files,support,featureflags,customdata model,timers,mailbox backend contentdata,records components,pages,dataservices package sealing,storage,archive assets providers complex productcomponents offers,bindingbrowser builder"
  # leaves < ports < session < servers < managers < their users < document < lifecycle < shell <
  # shell's users < settings < program (docs/STAGES-app.md)
  "app=errors,support,configuration,folders,daemon,essentials,localization,location,battery,resources ports session server,signon registration,videos,store,logging bootstrap,updates,analytics document lifecycle shell signkit,preview,planogram settings program,main"
)

check() {
  local root="$1" graph="${2:-}"
  if [ -n "$graph" ] && [ ! -f "$graph" ]; then
    echo "no target graph at $graph"
    return 1
  fi
  cd "$root"
  local folders=()
  for folder in platform foundation viewengine content webbridge app examples frameworks storefinder testsupport fuzz bench; do
    [ -d "$folder" ] && folders+=("$folder")
  done
  [ ${#folders[@]} -eq 0 ] && return 0
  # Public header folders of the frameworks: "<dir>=frameworks/<name>/include/<dir>".
  local public="" dir
  for dir in frameworks/*/include/*/; do
    [ -d "$dir" ] && public+="$(basename "$dir")=${dir%/}"$'\n'
  done
  find "${folders[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.inc' \) -print0 |
    LC_ALL=C sort -z | xargs -0 awk -v graph="$graph" -v stagelist="$(printf '%s\n' "${stages[@]}")" \
    -v publicheaders="$public" '
    BEGIN {
      rank["platform"] = 0; rank["foundation"] = 1; rank["viewengine"] = 2
      rank["content"] = 3; rank["webbridge"] = 4; rank["app"] = 5; rank["examples"] = 6
      failures = 0
      readStages()
      readPublicHeaders()
      if (graph != "") readGraph()
    }
    function readStages(    lines, n, i, eq, area, groups, g, k, members, m) {
      n = split(stagelist, lines, "\n")
      for (i = 1; i <= n; i++) {
        if (lines[i] == "") continue
        eq = index(lines[i], "=")
        area = substr(lines[i], 1, eq - 1)
        stagedAreas[area] = 1
        g = split(substr(lines[i], eq + 1), groups, " ")
        for (k = 1; k <= g; k++) {
          m = split(groups[k], members, ",")
          while (m > 0) { stageOf[area "/" members[m]] = k; m-- }
        }
      }
    }
    function readPublicHeaders(    lines, n, i, eq) {
      n = split(publicheaders, lines, "\n")
      for (i = 1; i <= n; i++) {
        eq = index(lines[i], "=")
        if (eq > 0) publicRoot[substr(lines[i], 1, eq - 1)] = substr(lines[i], eq + 1)
      }
    }
    # The path from the repository root of an include: a framework public
    # header (<dir>/X.h) is the file under its include folder.
    function resolved(path,    first) {
      first = path
      sub(/\/.*$/, "", first)
      if (first != path && first in publicRoot) return publicRoot[first] substr(path, length(first) + 1)
      return path
    }
    # name TAB owned paths TAB links TAB public links
    function readGraph(    line, f, n, i, paths, name) {
      while ((getline line < graph) > 0) {
        split(line, f, "\t")
        name = f[1]
        known[name] = 1
        n = split(f[2], paths, " ")
        for (i = 1; i <= n; i++) {
          if (paths[i] ~ /\.[A-Za-z]+$/) fileOwners[paths[i]] = fileOwners[paths[i]] " " name
          else folderOwners[paths[i]] = folderOwners[paths[i]] " " name
        }
        links[name] = f[3]
        publicLinks[name] = f[4]
      }
      close(graph)
    }
    # The targets that own a path: those that compile the file itself, else
    # those owning its nearest folder.
    function owners(path,    dir) {
      if (path in fileOwners) return fileOwners[path]
      dir = path
      while (sub(/\/[^\/]*$/, "", dir)) {
        if (dir in folderOwners) return folderOwners[dir]
      }
      return ""
    }
    function addPublicClosure(target, lib,    n, i, deps) {
      if ((target, lib) in reach) return
      reach[target, lib] = 1
      n = split(publicLinks[lib], deps, " ")
      for (i = 1; i <= n; i++) if (deps[i] in known) addPublicClosure(target, deps[i])
    }
    function reaches(target, lib,    n, i, deps) {
      if (!(target in reachDone)) {
        reachDone[target] = 1
        reach[target, target] = 1
        n = split(links[target], deps, " ")
        for (i = 1; i <= n; i++) if (deps[i] in known) addPublicClosure(target, deps[i])
      }
      return (target, lib) in reach
    }
    # Every target compiling the includer must reach one owner of the header.
    function linkFault(from, to,    fs, ts, nf, nt, i, j, ok) {
      # Helpers kept in the tests/ folder of a topic serve other topics too.
      if (to ~ /\/tests\//) return ""
      nf = split(owners(from), fs, " ")
      nt = split(owners(to), ts, " ")
      if (nf == 0 || nt == 0) return ""
      for (i = 1; i <= nf; i++) {
        ok = 0
        for (j = 1; j <= nt && !ok; j++) ok = reaches(fs[i], ts[j])
        if (!ok) return fs[i] " does not link " ts[1]
      }
      return ""
    }
    # "area/folder" of a path inside a staged area, else "".
    function stagedFolder(path,    area, rest) {
      for (area in stagedAreas) {
        if (index(path, area "/") == 1) {
          rest = substr(path, length(area) + 2)
          if (index(rest, "/") == 0) return ""
          return area "/" substr(rest, 1, index(rest, "/") - 1)
        }
      }
      return ""
    }
    function stageFault(from, to,    a, b, base) {
      if (from ~ /\/tests\//) return ""
      a = stagedFolder(from)
      b = stagedFolder(to)
      if (a == "" || b == "" || a == b) return ""
      if (!(b in stageOf) || !(a in stageOf)) return ""
      if (substr(a, 1, match(a, /\/[^\/]*$/)) != substr(b, 1, match(b, /\/[^\/]*$/))) return ""
      if (stageOf[b] > stageOf[a]) return a " must not include the later stage " b
      base = to
      sub(/^.*\//, "", base)
      if (base ~ /Impl\.(h|hpp)$/) return a " must not include a private part of " b
      return ""
    }
    # The area of a path: a layer, "frameworks/<name>", storefinder, testsupport, ...
    function area(path,    parts, n) {
      n = split(path, parts, "/")
      if (parts[1] == "frameworks" && n >= 2) return "frameworks/" parts[2]
      return parts[1]
    }
    function allowed(from, to) {
      if (from == to) return 1
      if (to == "app") return 0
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
      isHeader = FILENAME ~ /\.(h|hpp|inc)$/
      inComment = 0
      folder = stagedFolder(FILENAME)
      if (folder != "" && !(folder in stageOf) && !(folder in unplaced)) {
        unplaced[folder] = 1
        fail(folder " has no place in the stage order of " substr(folder, 1, match(folder, /\/[^\/]*$/) - 1))
      }
    }
    /^[ \t]*#[ \t]*include[ \t]*["<]/ {
      target = $0
      sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", target)
      sub(/[">].*$/, "", target)
      spelled = target
      target = resolved(target)
      to = area(target)
      projectHeader = to in rank || to ~ /^frameworks\// || to == "storefinder" || to == "testsupport"
      if (to == "testsupport") {
        if (!isTest) fail("production code includes test support: " spelled)
      } else if (!harness && projectHeader && !allowed(from, to)) {
        fail(from " must not include " to ": " spelled)
      } else if (projectHeader) {
        fault = stageFault(FILENAME, target)
        if (fault == "" && graph != "") fault = linkFault(FILENAME, target)
        if (fault != "") fail(fault ": " spelled)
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
  mkdir -p "$tree"/examples/e "$tree"/{platform/dispatch,platform/ui/graphics,platform/ui/host,platform/ui/layout,platform/gtk,platform/web,platform/media} \
    "$tree"/{foundation/b/tests,viewengine/engine/tests,viewengine/node/detail,viewengine/modifiers,viewengine/web,viewengine/page} \
    "$tree"/{viewengine/stray,app/program,app/errors,frameworks/kit/include/kit,frameworks/kit/tests,frameworks/wrap,storefinder/s,testsupport} \
    "$tree"/{content/model,content/package,content/offers/tests}
  # Layers and areas.
  printf '#include "foundation/b/B.h"\n' >"$tree/platform/dispatch/A.cpp"
  printf '#include "platform/dispatch/A.h"\n#include <vector>\n' >"$tree/foundation/b/B.cpp"
  printf '#include "testsupport/T.h"\n' >"$tree/foundation/b/B2.cpp"
  printf '#include "testsupport/T.h"\n#include "platform/dispatch/A.h"\n' >"$tree/foundation/b/tests/BTests.cpp"
  printf '#include "content/x/X.h"\n' >"$tree/viewengine/engine/C.h"
  printf 'enum class Since { unix, now }; // linux in a comment\nconst char* p = "unix:path";\n' >"$tree/viewengine/engine/Time.h"
  printf '#include "frameworks/kit/Kit.h"\n#include "storefinder/s/S.h"\n#include "examples/e/E.h"\n' >"$tree/app/program/D.cpp"
  printf '#include "frameworks/kit/Kit.h"\n#include <kit/Kit.h>\n' >"$tree/viewengine/engine/C.cpp"
  # The application is included by nothing, not even the layer above it.
  printf '#include "app/program/D.h"\n#include "content/x/X.h"\n' >"$tree/examples/e/E.cpp"
  # A framework's public headers are included by their own folder's name.
  printf '#include <kit/Kit.h>\n' >"$tree/app/program/E.cpp"
  # The application's stages: a leaf folder reaches the program.
  printf '#include "app/program/P.h"\n' >"$tree/app/errors/Q.h"
  printf '#include <kit/Kit.h>\n' >"$tree/frameworks/kit/tests/KitTests.cpp"
  printf '#include <kit/Kit.h>\n' >"$tree/foundation/b/B3.cpp"
  printf '#include "foundation/b/B.h"\n#include "frameworks/wrap/W.h"\n#include "platform/dispatch/A.h"\n' \
    >"$tree/frameworks/kit/Kit.cpp"
  printf '#include "foundation/b/B.h"\n#include "viewengine/engine/C.h"\n' >"$tree/storefinder/s/S.cpp"
  printf '#include "viewengine/engine/C.h"\n' >"$tree/testsupport/T.cpp"
  # Stages: an included fragment, an include with spaces, a sub-folder, a
  # private part, a folder without a stage; tests are free.
  printf '#include "viewengine/page/Page.h"\n' >"$tree/viewengine/engine/Table.inc"
  printf '#  include "platform/ui/host/Host.h"\n' >"$tree/platform/ui/graphics/G.h"
  printf '#include <viewengine/modifiers/M.h>\n#include "viewengine/engine/C.h"\n' >"$tree/viewengine/node/detail/D.h"
  printf '#include "platform/ui/graphics/PathImpl.h"\n#include "platform/ui/graphics/G.h"\n' >"$tree/platform/ui/layout/L.h"
  printf '#include "viewengine/engine/C.h"\n' >"$tree/viewengine/stray/S.h"
  printf '#include "viewengine/web/W.h"\n' >"$tree/viewengine/engine/tests/EngineTests.cpp"
  # The content layer's stages: its leaf types do not include the package; a feature's tests may.
  printf '#include "content/model/M.h"\n' >"$tree/content/package/P.h"
  printf '#include "content/package/P.h"\n' >"$tree/content/model/M.h"
  printf '#include "content/package/P.h"\n#include "content/model/M.h"\n' >"$tree/content/offers/tests/OfferTests.cpp"
  # Libraries: each include must be linked.
  printf '#include "platform/ui/graphics/G.h"\n' >"$tree/platform/dispatch/Q.cpp"
  printf '#include "platform/gtk/Window.h"\n' >"$tree/platform/ui/layout/L.cpp"
  printf '#include "platform/media/Video.h"\n#include "platform/gtk/Window.h"\n' >"$tree/platform/web/V.cpp"
  printf '#include "platform/web/WebView.h"\n#include "platform/media/Video.h"\n#include "platform/gtk/Window.h"\n' \
    >"$tree/viewengine/web/W.cpp"
  printf '%s\t%s\t%s\t%s\n' \
    platform "platform/dispatch" "" "" \
    platform_ui "platform/ui" "platform" "platform" \
    platform_gtk "platform/gtk" "platform_ui" "platform_ui" \
    platform_web "platform/web" "platform_gtk" "platform_gtk" \
    platform_media "platform/media" "platform_gtk" "platform_gtk" \
    foundation "foundation/b" "platform" "platform" \
    viewengine "viewengine/engine viewengine/node viewengine/modifiers viewengine/web viewengine/page viewengine/stray" \
    "foundation platform_ui platform_media" "foundation platform_ui" \
    viewengine_engine_tests "viewengine/engine/tests" "viewengine" "" \
    kit "frameworks/kit" "platform" "" \
    kit_tests "frameworks/kit/tests" "platform" "" >"$tree/graph.txt"

  local output status=0
  output="$(bash "$here/check-layers.sh" "$tree" "$tree/graph.txt")" || status=$?
  local expected=(
    "app/errors/Q.h:1: app/errors must not include the later stage app/program: app/program/P.h"
    "app/program/D.cpp:2: app must not include storefinder: storefinder/s/S.h"
    "app/program/D.cpp:3: app must not include examples: examples/e/E.h"
    "content/model/M.h:1: content/model must not include the later stage content/package: content/package/P.h"
    "examples/e/E.cpp:1: examples must not include app: app/program/D.h"
    "foundation/b/B2.cpp:1: production code includes test support: testsupport/T.h"
    "foundation/b/B3.cpp:1: foundation must not include frameworks/kit: kit/Kit.h"
    "frameworks/kit/Kit.cpp:1: frameworks/kit must not include foundation: foundation/b/B.h"
    "frameworks/kit/Kit.cpp:2: frameworks/kit must not include frameworks/wrap: frameworks/wrap/W.h"
    "frameworks/kit/tests/KitTests.cpp:1: kit_tests does not link kit: kit/Kit.h"
    "platform/dispatch/A.cpp:1: platform must not include foundation: foundation/b/B.h"
    "platform/dispatch/Q.cpp:1: platform does not link platform_ui: platform/ui/graphics/G.h"
    "platform/ui/graphics/G.h:1: platform/ui/graphics must not include the later stage platform/ui/host: platform/ui/host/Host.h"
    "platform/ui/layout/L.cpp:1: platform_ui does not link platform_gtk: platform/gtk/Window.h"
    "platform/ui/layout/L.h:1: platform/ui/layout must not include a private part of platform/ui/graphics: platform/ui/graphics/PathImpl.h"
    "platform/web/V.cpp:1: platform_web does not link platform_media: platform/media/Video.h"
    "storefinder/s/S.cpp:2: storefinder must not include viewengine: viewengine/engine/C.h"
    "viewengine/engine/C.cpp:1: viewengine must not include frameworks/kit: frameworks/kit/Kit.h"
    "viewengine/engine/C.cpp:2: viewengine must not include frameworks/kit: kit/Kit.h"
    "viewengine/engine/C.h:1: viewengine must not include content: content/x/X.h"
    "viewengine/engine/Table.inc:1: viewengine/engine must not include the later stage viewengine/page: viewengine/page/Page.h"
    "viewengine/engine/Time.h:1: \"unix\" is a predefined macro in GNU mode; use another name"
    "viewengine/node/detail/D.h:1: viewengine/node must not include the later stage viewengine/modifiers: viewengine/modifiers/M.h"
    "viewengine/stray/S.h:1: viewengine/stray has no place in the stage order of viewengine"
    "viewengine/web/W.cpp:1: viewengine does not link platform_web: platform/web/WebView.h"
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
  check "${1:-$here/..}" "${2:-}"
fi
