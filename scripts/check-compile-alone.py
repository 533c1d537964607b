#!/usr/bin/env python3
"""Checks that sources and headers compile on their own.

The build compiles the sources of a topic as a few large units and with a precompiled header
per layer (cmake/Vitrane.cmake): a source that forgets an include, or names something another
source of its unit declares, still builds there. This compiles each source alone with the flags
of its entry in the build's compile database, less the precompiled header and the output and
dependency options (-fsyntax-only: nothing is written), and each header alone (-x c++-header)
with the flags of its source (X.cpp beside X.h), else of the nearest source that includes it,
else of the nearest source of its folder or a folder above. Every file that does not compile,
or compiles with a warning, is named with the compiler's messages, and the check fails.

Each source of the release build (not the tests, their support or the fuzz targets, which only
the Debug build compiles) is compiled once more with GCC 12, the release build's compiler
(scripts/run.sh): the flags of its entry less the sanitizers, debug information and clang's own
options, with -O2 -DNDEBUG and -Werror (and the vitrane_quiet_gcc12 options its folder gives it,
cmake/Vitrane.cmake), to assembly that is thrown away. GCC warns of what clang does not (a
designated initializer that leaves members out), and some of its warnings come only from the
optimiser, which -fsyntax-only never runs (-Wrestrict on the copies inlining shows): -O2 is the
least optimisation that shows them. The release build's -O3 inlines further and can show more
of GCC 12's false -Wrestrict (a concatenation with a leading literal), each time in other places
as its unity units change; that build itself is their check. A machine without GCC checks with
clang alone and says so.

Usage: scripts/check-compile-alone.py <build folder> [--all | FILE...] [-j N]
  (nothing)  the sources and headers changed since the commit recorded in
             scripts/compile-alone-base.txt, and those changed in the working tree (staged,
             not staged or not yet added). When the history lacks that commit (a rebased
             branch), the commit that last changed the file stands for it; a shallow clone
             without it fails; a tree without git checks nothing
  --all      every source of the compile database, and every header of the project's
             folders; when all of them compile, records the current commit in
             scripts/compile-alone-base.txt (commit it)
  FILE...    these sources and headers
  -j N       compilers run at once (default: the processors there are)
  --self-test  runs the check on a small planted tree (the build folder gives the compiler)

The build folder needs only to be configured (nothing of it is compiled); its compile
database is first made to name the real sources (scripts/compile-commands.py). A file the
build does not compile (the benchmarks, unless configured with VITRANE_BENCH=ON) is named as
skipped.
"""
import argparse
import concurrent.futures
import json
import os
import re
import resource
import runpy
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import types

HERE = os.path.dirname(os.path.abspath(__file__))
BASE_FILE = "scripts/compile-alone-base.txt"
SOURCE_SUFFIXES = (".cpp", ".cc", ".c")
HEADER_SUFFIXES = (".h", ".hpp")
INCLUDE_LINE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*["<]([^">]+)[">]', re.MULTILINE)
# The release build's compiler and what its warnings need: NDEBUG as the release build has it,
# and the optimiser (-O2, and -S with no output: all but the assembler), where -Wrestrict and its
# kind are found; -O3 costs up to twice as much.
GCC = ("g++-12", "g++")
GCC_RELEASE_FLAGS = ["-O2", "-DNDEBUG", "-Werror"]
# vitrane_quiet_gcc12(<warning> <source>...) in a folder's CMakeLists.txt (cmake/Vitrane.cmake).
# Sources the release build never compiles: no GCC pass for them.
NOT_RELEASED = re.compile(r"(^|/)tests/|^testsupport/|^fuzz/")
QUIET_GCC12 = re.compile(r"^[ \t]*vitrane_quiet_gcc12\(\s*([\w-]+)\s+([^)]*)\)", re.MULTILINE)
# The project's folders; a header elsewhere (build folders, examples' packages) is not checked.
FOLDERS = ("platform", "foundation", "viewengine", "content", "webbridge", "app", "frameworks",
           "storefinder", "testsupport", "examples", "bench", "fuzz", "tools")


def load_compile_commands():
    """The functions of scripts/compile-commands.py (its name is no module name)."""
    return types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "compile-commands.py")))


def launcher_environment(build):
    """NAME=value settings the build's compiler launcher runs the compiler with (CMakeLists.txt)."""
    environment = {}
    try:
        with open(os.path.join(build, "CMakeFiles", "rules.ninja"), encoding="utf-8") as rules:
            for line in rules:
                words = line.split()
                if len(words) > 3 and words[:2] == ["command", "="] and os.path.basename(words[2]) == "env":
                    for word in words[3:]:
                        if "=" not in word or word.startswith("-"):
                            break
                        name, value = word.split("=", 1)
                        if not name.startswith("CCACHE_"):
                            environment[name] = value
                    break
    except OSError:
        pass
    return environment


def without_build_outputs(arguments, directory, file):
    """The compiler and its flags, less the output, dependency and precompiled-header options."""
    result = [arguments[0]]
    index = 1
    while index < len(arguments):
        argument = arguments[index]
        following = arguments[index + 1] if index + 1 < len(arguments) else ""
        if (argument == "-Xclang" and following in ("-include-pch", "-include") and index + 3 < len(arguments)
                and arguments[index + 2] == "-Xclang" and "cmake_pch" in arguments[index + 3]):
            index += 4  # clang's form of CMake's precompiled header
        elif argument in ("-include", "-include-pch") and "cmake_pch" in following:
            index += 2  # GCC's form
        elif argument in ("-o", "-MF", "-MT", "-MQ"):
            index += 2
        elif argument in ("-c", "-MD", "-MMD", "-Winvalid-pch") or argument.startswith("-fpch-"):
            index += 1
        elif os.path.normpath(os.path.join(directory, argument)) == file:
            index += 1
        else:
            result.append(argument)
            index += 1
    return result


def gcc_compiler():
    """GCC 12 when installed under its versioned name, else the g++ there is; None without GCC."""
    for name in GCC:
        path = shutil.which(name)
        if path:
            return path
    return None


def quieted_for_gcc(root):
    """The -Wno-<warning> options the build gives a source for GCC 12 alone, by source: a compile
    database of clang's lacks them."""
    quiet = {}
    for folder in FOLDERS:
        for directory, subdirectories, names in os.walk(os.path.join(root, folder)):
            subdirectories.sort()
            if "CMakeLists.txt" not in names:
                continue
            with open(os.path.join(directory, "CMakeLists.txt"), encoding="utf-8") as file:
                for warning, sources in QUIET_GCC12.findall(file.read()):
                    for source in sources.split():
                        relative = os.path.relpath(os.path.join(directory, source), root)
                        quiet.setdefault(relative, []).append("-Wno-" + warning)
    return quiet


def gcc_command(flags, compiler, quiet):
    """A database entry's compiler and flags made into the release build's GCC: the sanitizers,
    debug information and clang's own options left out, the release options added."""
    command = [compiler]
    index = 1
    while index < len(flags):
        argument = flags[index]
        if argument == "-Xclang":
            index += 2
            continue
        if not argument.startswith(("-fsanitize", "-fno-sanitize", "-g", "-fcolor-diagnostics")):
            command.append(argument)
        index += 1
    return command + GCC_RELEASE_FLAGS + quiet


class Database:
    """The real sources of a build's compile database, and their flags."""

    def __init__(self, build, root):
        self.root = root
        self.includes = None  # source -> the names its includes give, read when first needed
        with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as database:
            entries = json.load(database)
        self.sources = {}  # repository-relative path -> [(directory, arguments)], one per distinct set
        for entry in entries:
            file = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            relative = os.path.relpath(file, root)
            if relative.startswith("..") or not relative.split("/")[0] in FOLDERS:
                continue  # generated by the build
            arguments = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
            flags = (entry["directory"], without_build_outputs(arguments, entry["directory"], file))
            known = self.sources.setdefault(relative, [])
            if flags not in known:
                known.append(flags)
        self.folders = {}  # (folder, is a test) -> the first source by name in it, else below it
        for direct in (True, False):
            for relative in sorted(self.sources):
                in_tests = "/tests/" in "/" + relative
                folder = os.path.dirname(relative)
                while folder:
                    self.folders.setdefault((folder, in_tests), relative)
                    folder = os.path.dirname(folder) if not direct else ""

    def includers(self, header):
        """The sources that include the header themselves, by name."""
        if self.includes is None:
            self.includes = {}
            for source in self.sources:
                try:
                    with open(os.path.join(self.root, source), encoding="utf-8", errors="replace") as file:
                        self.includes[source] = set(INCLUDE_LINE.findall(file.read()))
                except OSError:
                    self.includes[source] = set()
        # A framework's public header is included by its folder's name: <kit/Kit.h>.
        names = {header}
        if "/include/" in header:
            names.add(header.split("/include/", 1)[1])
        return sorted(source for source, included in self.includes.items() if included & names)

    def header_flags(self, header):
        """The flags a header compiles with: its source's (X.cpp beside X.h), else those of a
        source that includes it, the nearest first (a folder can hold several targets' sources);
        else of the first source in its folder, or in the nearest folder above that holds sources
        (a test folder's header takes a test's)."""
        stem = os.path.splitext(header)[0]
        for suffix in SOURCE_SUFFIXES:
            if stem + suffix in self.sources:
                return self.sources[stem + suffix][0]
        includers = self.includers(header)
        folder = os.path.dirname(header)
        while includers and folder:
            for source in includers:
                if source.startswith(folder + "/"):
                    return self.sources[source][0]
            folder = os.path.dirname(folder)
        if includers:
            return self.sources[includers[0]][0]
        in_tests = "/tests/" in "/" + header
        folder = os.path.dirname(header)
        while folder:
            for key in ((folder, in_tests), (folder, not in_tests)):
                if key in self.folders:
                    return self.sources[self.folders[key]][0]
            folder = os.path.dirname(folder)
        return None

    def jobs(self, files, gcc=None):
        """(file, directory, command, what) for each file to check, `what` naming the GCC pass
        (with `gcc`, the compiler: once per C++ source of the release build, with the flags of
        its first entry); the files the build does not know."""
        jobs, unknown = [], []
        quiet = quieted_for_gcc(self.root) if gcc else {}
        for file in files:
            path = os.path.join(self.root, file)
            if file.endswith(SOURCE_SUFFIXES):
                for directory, flags in self.sources.get(file, []):
                    jobs.append((file, directory, flags + ["-fsyntax-only", path], ""))
                if file not in self.sources:
                    unknown.append(file)
                elif gcc and not file.endswith(".c") and not NOT_RELEASED.search(file):
                    directory, flags = self.sources[file][0]
                    command = gcc_command(flags, gcc, quiet.get(file, []))
                    jobs.append((file, directory, command + ["-S", "-o", os.devnull, path], " with GCC"))
            else:
                found = self.header_flags(file)
                if found is None:
                    unknown.append(file)
                else:
                    directory, flags = found
                    jobs.append((file, directory, flags + ["-fsyntax-only", "-x", "c++-header", path], ""))
        return jobs, unknown


def project_headers(root):
    headers = []
    for folder in FOLDERS:
        for directory, subdirectories, names in os.walk(os.path.join(root, folder)):
            subdirectories.sort()
            for name in sorted(names):
                if name.endswith(HEADER_SUFFIXES):
                    headers.append(os.path.relpath(os.path.join(directory, name), root))
    return headers


def git(root, *arguments):
    result = subprocess.run(["git", "-C", root, *arguments], capture_output=True, text=True)
    return result.stdout if result.returncode == 0 else None


def recorded_base(root):
    """The commit the changes are counted from: the one recorded, else (a rebased branch left it
    behind) the commit that recorded it, which holds the same tree. None when the history has
    neither."""
    try:
        with open(os.path.join(root, BASE_FILE), encoding="utf-8") as file:
            words = [line.split()[0] for line in file if line.strip() and not line.startswith("#")]
    except OSError:
        words = []
    candidates = words[:1]
    # A shallow clone's oldest commit seems to add every file: it stands for no recording.
    if (git(root, "rev-parse", "--is-shallow-repository") or "").strip() != "true":
        last = git(root, "log", "-1", "--format=%H", "--", BASE_FILE)
        if last and last.strip():
            candidates.append(last.strip())
    for commit in candidates:
        if git(root, "cat-file", "-e", commit + "^{commit}") is not None:
            return commit
    return None


def changed_files(root):
    """The sources and headers changed since the recorded commit and in the working tree; None
    when there is no commit to count from."""
    base = recorded_base(root)
    if base is None:
        return None
    names = set()
    for arguments in (["diff", "--name-only", "--no-renames", "--diff-filter=d", base],
                      ["ls-files", "--others", "--exclude-standard"]):
        listed = git(root, *arguments)
        if listed is None:
            return None
        names.update(listed.split("\n"))
    return sorted(name for name in names if name.endswith(SOURCE_SUFFIXES + HEADER_SUFFIXES)
                  and name.split("/")[0] in FOLDERS and os.path.isfile(os.path.join(root, name)))


def run(jobs, parallel, environment):
    """Compiles each job, naming each failure as it comes; returns the files that failed."""
    def compile_one(job):
        file, directory, command, what = job
        result = subprocess.run(command, cwd=directory, capture_output=True, text=True, env=environment)
        messages = (result.stdout + result.stderr).strip()
        if result.returncode != 0 or messages:
            return file, what, messages or f"exit status {result.returncode}"
        return None

    failed = set()
    with concurrent.futures.ThreadPoolExecutor(max_workers=parallel) as pool:
        for outcome in pool.map(compile_one, jobs):
            if outcome:
                file, what, messages = outcome
                failed.add(file)
                print(f"{file} does not compile alone{what}:\n{messages}\n", flush=True)
    return sorted(failed)


def check(build, files, everything, parallel, root):
    load_compile_commands().rewrite(build)
    database = Database(build, root)
    if everything:
        files = sorted(database.sources) + project_headers(root)
    elif not files:
        if git(root, "rev-parse", "--is-inside-work-tree") is None:
            print("compile alone: not a git checkout, so nothing is known to have changed "
                  "(--all checks everything)")
            return 0
        files = changed_files(root)
        if files is None and (git(root, "rev-parse", "--is-shallow-repository") or "").strip() == "true":
            print(f"compile alone: this shallow clone lacks the commit {BASE_FILE} names; "
                  "clone with its history (or run --all)")
            return 1
        if files is None:
            print(f"compile alone: no commit recorded in {BASE_FILE}; checking everything")
            files = sorted(database.sources) + project_headers(root)
    else:
        files = [os.path.relpath(os.path.abspath(file), root) for file in files]
    gcc = gcc_compiler()
    if not gcc:
        print(f"compile alone: no GCC ({' or '.join(GCC)}): the release compiler's warnings are not checked")
    jobs, unknown = database.jobs(files, gcc)
    for file in unknown:
        print(f"compile alone: skipped {file} (this build does not compile it)")
    environment = dict(os.environ, **launcher_environment(build), LC_ALL="C")
    started = time.monotonic()
    failures = run(jobs, parallel, environment)
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    print(f"compile alone: {len(jobs)} checked, {len(failures)} failed, "
          f"{time.monotonic() - started:.0f} s, {usage.ru_utime + usage.ru_stime:.0f} CPU-s")
    if failures:
        print("compile alone failed: " + " ".join(failures))
        return 1
    if everything:
        head = git(root, "rev-parse", "HEAD")
        if head:
            os.makedirs(os.path.dirname(os.path.join(root, BASE_FILE)), exist_ok=True)
            with open(os.path.join(root, BASE_FILE), "w", encoding="utf-8") as file:
                file.write("# The last commit whose every source and header compiled alone "
                           "(scripts/check-compile-alone.py --all writes it).\n" + head.strip() + "\n")
    return 0


def self_test(build):
    """A planted tree: a unit hides a source and a header that miss an include; the check
    names both, then only what changed since the commit it records."""
    compiler = None
    with open(os.path.join(os.path.abspath(build), "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("CMAKE_CXX_COMPILER:"):
                compiler = line.split("=", 1)[1].strip()
    if not compiler:
        print(f"self-test: no C++ compiler in {build}/CMakeCache.txt")
        return 1
    problems = []

    def expect(condition, what, output=""):
        if not condition:
            problems.append(what + (f"; output:\n{output}" if output else ""))

    with tempfile.TemporaryDirectory() as tree:
        def write(name, text):
            path = os.path.join(tree, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as file:
                file.write(text)

        def sh(*command):
            subprocess.run(command, cwd=tree, check=True, capture_output=True)

        def checked(*arguments):
            result = subprocess.run([sys.executable, os.path.abspath(__file__), os.path.join(tree, "build"),
                                     "-j", "2", *arguments], capture_output=True, text=True)
            return result.returncode, result.stdout + result.stderr

        write("foundation/demo/Good.h", "#pragma once\n#include <string>\n"
              "inline std::string good() { return \"good\"; }\n")
        write("foundation/demo/Good.cpp", "#include \"foundation/demo/Good.h\"\n"
              "std::string twice() { return good() + good(); }\n")
        # Compiles only after Good.cpp in a unit, or with the precompiled header.
        write("foundation/demo/Missing.cpp", "#include \"foundation/demo/Missing.h\"\n"
              "std::string named() { return \"named\"; }\n")
        write("foundation/demo/Missing.h", "#pragma once\ninline std::vector<int> none() { return {}; }\n")
        write("build/CMakeCache.txt", f"CMAKE_HOME_DIRECTORY:INTERNAL={tree}\n")
        write("build/cmake_pch.hxx", "#include <string>\n#include <vector>\n")
        write("build/unity/demo_0.cpp", "// Generated by the build: these sources compile as one unit.\n"
              "#include \"foundation/demo/Good.cpp\"\n#include \"foundation/demo/Missing.cpp\"\n")
        unit = os.path.join(tree, "build/unity/demo_0.cpp")
        command = [compiler, f"-I{tree}", "-std=c++20", "-Wall", "-Wextra", "-Xclang", "-include", "-Xclang",
                   os.path.join(tree, "build/cmake_pch.hxx"), "-o", "demo.dir/unity/demo_0.cpp.o", "-c", unit]
        database = os.path.join(tree, "build/compile_commands.json")
        with open(database, "w", encoding="utf-8") as file:
            json.dump([{"directory": os.path.join(tree, "build"), "command": shlex.join(command),
                        "file": unit}], file)
        write(".gitignore", "build/\n")
        sh("git", "init", "-q")
        sh("git", "add", ".")
        sh("git", "-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "planted")

        unit_alone = subprocess.run(command[:-4] + ["-fsyntax-only", unit], cwd=tree, capture_output=True, text=True)
        expect(unit_alone.returncode == 0, "the unit with its precompiled header compiles", unit_alone.stderr)

        status, output = checked("--all")
        expect(status != 0, "--all fails", output)
        for name in ("foundation/demo/Missing.cpp", "foundation/demo/Missing.h"):
            expect(f"{name} does not compile alone" in output, f"--all names {name}", output)
        for name in ("foundation/demo/Good.cpp", "foundation/demo/Good.h"):
            expect(f"{name} does not compile alone" not in output, f"--all passes {name}", output)
        expect(not os.path.exists(os.path.join(tree, BASE_FILE)), "a failing --all records no commit")
        with open(database, encoding="utf-8") as file:
            entries = json.load(file)
        expect(sorted(entry["file"] for entry in entries)
               == [os.path.join(tree, "foundation/demo", name) for name in ("Good.cpp", "Missing.cpp")],
               "the compile database names the sources of the unit", json.dumps(entries))
        with open(database, "rb") as file:
            before = file.read()
        load_compile_commands().rewrite(os.path.join(tree, "build"))
        with open(database, "rb") as file:
            expect(file.read() == before, "rewriting the compile database again changes nothing")

        # Fixed, the whole tree passes and its commit is recorded.
        write("foundation/demo/Missing.cpp", "#include \"foundation/demo/Missing.h\"\n#include <string>\n"
              "std::string named() { return \"named\"; }\n")
        write("foundation/demo/Missing.h", "#pragma once\n#include <vector>\n"
              "inline std::vector<int> none() { return {}; }\n")
        sh("git", "add", ".")
        sh("git", "-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "fixed")
        status, output = checked("--all")
        expect(status == 0, "the fixed tree passes --all", output)
        head = subprocess.run(["git", "rev-parse", "HEAD"], cwd=tree, capture_output=True, text=True).stdout.strip()
        expect(recorded_base(tree) == head, "--all records the commit it checked")
        sh("git", "add", ".")
        sh("git", "-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "recorded")

        # By default only what changed since then: nothing, then a changed header and a new one.
        status, output = checked()
        expect(status == 0 and "0 checked" in output, "an unchanged tree checks nothing", output)
        write("foundation/demo/Good.h", "#pragma once\ninline std::string good() { return \"good\"; }\n")
        write("foundation/demo/New.h", "#pragma once\ninline std::size_t zero() { return std::string().size(); }\n")
        status, output = checked()
        expect(status != 0 and "2 checked" in output, "a change is checked", output)
        for name in ("foundation/demo/Good.h", "foundation/demo/New.h"):
            expect(f"{name} does not compile alone" in output, f"the change names {name}", output)

        # A recorded commit the history lost (a rebased branch) stands for the commit recording it.
        sh("git", "checkout", "-q", "--", ".")
        os.remove(os.path.join(tree, "foundation/demo/New.h"))
        write(BASE_FILE, "0123456789abcdef0123456789abcdef01234567\n")
        sh("git", "add", ".")
        sh("git", "-c", "user.name=t", "-c", "user.email=t@t", "commit", "-qm", "rebased")
        status, output = checked()
        expect(status == 0 and "0 checked" in output, "a lost commit falls back to the recording one", output)

        # A new source clang passes, with what GCC alone warns of: a designated initializer that
        # leaves a member out, and (optimising) a copy its inliner takes for an overlapping one.
        write("foundation/demo/Release.cpp", "#include <functional>\n#include <string>\n"
              "struct Kind { std::function<int()> view; std::function<int()> other; };\n"
              "Kind kind() { return {.view = [] { return 1; }}; }\n"
              "struct Record { std::string name; std::string version; };\n"
              "Record made(const std::string* name, int version) {\n"
              "    Record record;\n"
              "    if (name) { record.name = *name; record.version = std::to_string(version); }\n"
              "    else { record.version = \"0\"; }\n"
              "    return record;\n"
              "}\n")
        with open(database, encoding="utf-8") as file:
            entries = json.load(file)
        good, release = (os.path.join(tree, "foundation/demo", name) for name in ("Good.cpp", "Release.cpp"))
        entries.append({"directory": entries[0]["directory"], "file": release,
                        "arguments": [release if argument == good else argument
                                      for argument in entries[0]["arguments"]]})
        with open(database, "w", encoding="utf-8") as file:
            json.dump(entries, file)
        status, output = checked()
        if gcc_compiler():
            expect(status != 0 and "foundation/demo/Release.cpp does not compile alone with GCC" in output
                   and "missing-field-initializers]" in output and "restrict]" in output,
                   "GCC's warnings in a changed source fail the check", output)
        expect("foundation/demo/Release.cpp does not compile alone:" not in output, "clang passes the source", output)

    if problems:
        print("self-test failed:\n" + "\n".join(f"- {problem}" for problem in problems))
        return 1
    print("self-test passed")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("files", nargs="*")
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--self-test", action="store_true")
    parser.add_argument("-j", type=int, default=os.cpu_count() or 1)
    options = parser.parse_intermixed_args()
    if options.self_test:
        return self_test(options.build)
    if options.all and options.files:
        parser.error("--all takes no files")
    build = os.path.abspath(options.build)
    root = load_compile_commands().source_root(build)
    return check(build, options.files, options.all, options.j, root)


if __name__ == "__main__":
    sys.exit(main())
