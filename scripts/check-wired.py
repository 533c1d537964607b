#!/usr/bin/env python3
"""Checks that the program reaches every function of app/, content/ and webbridge/.

The Debug build compiles each function into a section of its own. This links the program once
more from the object files of those three layers (the other layers stay the shared libraries
the program loads), with the linker collecting unused sections, and takes the functions whose
sections it drops: nothing the program runs can call them. Each must be named in the list
scripts/unwired-functions.txt with the reason nothing in the program calls it (the outside
client it serves, or the job it is kept for); a function that drops out of the program and is
not on the list fails the check, and so does an entry that no dropped function matches (the
function was removed or is now called: take it off the list).

The content builder's editing (content/builder, the library content_builder) is not linked into the
program at all: its functions are no part of the program, so they are neither checked nor listed,
and the check fails when the program links that library.

Only functions of external linkage defined in those layers count: inline functions and template
instances (weak, emitted wherever they are used) and file-local functions (the compiler already
warns of those nothing calls) are left out.

List format: one entry a line, "<name pattern>  # <reason>"; the pattern is the demangled name
with its parameters, where "*" matches any text; blank lines and lines starting with "#" are
comments. An entry without a reason is an error, and so is one whose name has a "*" reaching into
a class the program's wiring runs through (WIRING_CLASSES): those are named one by one.
The functions of content/ and webbridge/ (NAMED_SCOPES) are listed as functions, not classes: an
entry whose function name is a "*" (every member of a class or namespace, "Package::*") is an
error, so is one with a "*" before the function's own name (it would reach across classes,
"vitrane::core::*::hash() const"), and a "*" in a function's own name stays inside that name (it
never reaches over a "::" into a class's members: "Pack*" names no function of Package).

Usage: scripts/check-wired.py <build folder>   (the Debug build, with app/vitrane built)
       scripts/check-wired.py --self-test <build folder>
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
LIST_FILE = os.path.join(HERE, "unwired-functions.txt")
PROGRAM = "app/vitrane"
# The layers whose functions are checked, by the library each is built as.
CHECKED_LIBRARIES = ("app/libapp", "content/libcontent", "webbridge/libwebbridge")
# Libraries of those layers' folders that the program must not link: what only the content
# builder uses lives there, outside the program.
UNLINKED_LIBRARIES = ("content/libcontent_builder",)
# The classes the program's wiring runs through (its logs' upload, the content-status checks, the
# shoppers' events, the documents, the translations and the page windows). An entry names their
# functions one by one: a "*" in the name of one, or one that spans into them, is an error, so
# that a function of theirs that stops being called cannot hide behind an entry made for another.
WIRING_CLASSES = ("vitrane::app::LogUploader::", "vitrane::app::PushManager::", "vitrane::app::AnalyticsManager::",
                  "vitrane::app::SignKitManager::", "vitrane::app::RootViewController::", "vitrane::app::Document::",
                  "vitrane::app::LocalizationManager::", "vitrane::app::WindowManager::",
                  "vitrane::app::ScovelWindowController::")
# The namespaces of content/ and webbridge/: an entry names their functions, never all of a
# class's or a namespace's at once, so that a function that stops being called cannot hide
# behind an entry made for the rest of its class.
NAMED_SCOPES = ("vitrane::core::", "vitrane::webbridge::")
DROPPED = re.compile(r"^removing unused section (.+):\((\.text\.(?:unlikely\.|hot\.|startup\.|exit\.)?(_Z\w+))\)$")


def link_command(build, output):
    """The command ninja runs to link `output`, as a list of arguments."""
    commands = subprocess.run(["ninja", "-C", build, "-t", "commands", output], check=True,
                              capture_output=True, text=True).stdout.strip().splitlines()
    for segment in commands[-1].split(" && "):
        arguments = shlex.split(segment)
        if "-o" in arguments and arguments[arguments.index("-o") + 1] == output:
            return arguments
    raise SystemExit(f"check-wired: no link command for {output} in {build}")


def library_inputs(build, library):
    """The object files and the other inputs of one of the build's libraries."""
    arguments = link_command(build, library)
    objects = [a for a in arguments if a.endswith(".o")]
    others = [a for a in arguments[1:] if not a.endswith(".o") and a not in ("-shared", "-o", library)
              and not a.startswith("-Wl,-soname")]
    return objects, others


def relink(build, directory):
    """Links the program with the checked layers as objects; answers the linker's messages and
    the checked object files."""
    arguments = link_command(build, PROGRAM)
    for prefix in UNLINKED_LIBRARIES:
        if any(os.path.basename(a).startswith(os.path.basename(prefix) + ".") for a in arguments):
            raise SystemExit(f"check-wired: {PROGRAM} links {prefix}, which holds what only the content builder "
                             "uses; the program must not link it")
    checked_objects = []
    libraries = []
    out = arguments.index("-o")
    arguments[out + 1] = os.path.join(directory, "vitrane-wired")
    for prefix in CHECKED_LIBRARIES:
        shared = prefix + ".so"
        if shared not in arguments:
            raise SystemExit(f"check-wired: {PROGRAM} does not link {shared} (a build with shared layers is needed)")
        objects, others = library_inputs(build, shared)
        checked_objects += objects
        libraries += [a for a in others if a.endswith((".so", ".a")) or ".so." in a or a.startswith("-l")]
    # The checked libraries' objects stand where the first of them was; whatever they link
    # follows the program's own libraries, so that every name finds its definition.
    first = min(arguments.index(prefix + ".so") for prefix in CHECKED_LIBRARIES)
    rest = [a for a in arguments[first:] if a not in [p + ".so" for p in CHECKED_LIBRARIES]]
    command = arguments[:first] + checked_objects + rest
    command += [library for library in dict.fromkeys(libraries)
                if library not in command and not any(library == p + ".so" for p in CHECKED_LIBRARIES)]
    command += ["-Wl,--gc-sections", "-Wl,--print-gc-sections"]
    result = subprocess.run(command, cwd=build, capture_output=True, text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stdout + result.stderr)
        raise SystemExit("check-wired: the program's second link failed")
    return (result.stdout + result.stderr).splitlines(), checked_objects


def external_functions(build, objects):
    """The functions of external linkage (not weak) that the objects define, by mangled name."""
    names = set()
    for start in range(0, len(objects), 200):
        output = subprocess.run(["nm", "--defined-only", *objects[start:start + 200]], cwd=build, check=True,
                                capture_output=True, text=True).stdout
        for line in output.splitlines():
            parts = line.split()
            if len(parts) == 3 and parts[1] == "T":
                names.add(parts[2])
    return names


def demangle(names):
    if not names:
        return {}
    output = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                            check=True).stdout.splitlines()
    return dict(zip(names, output))


def dropped_functions(lines, objects, external):
    """The demangled names of the checked objects' external functions the linker dropped."""
    checked = set(objects)
    mangled = set()
    for line in lines:
        match = DROPPED.match(line.strip())
        if not match:
            continue
        source, name = match.group(1), match.group(3)
        if os.path.normpath(source) in checked and name in external:
            mangled.add(name)
    return sorted(set(demangle(sorted(mangled)).values()))


def function_name_start(name):
    """Where the function's own name begins in a demangled name (after its last "::" outside
    template arguments)."""
    depth, start = 0, 0
    for index, character in enumerate(name):
        if character == "<":
            depth += 1
        elif character == ">":
            depth -= 1
        elif depth == 0 and name.startswith("::", index):
            start = index + 2
    return start


def pattern_regex(pattern):
    """The entry's pattern as a regular expression: "*" matches any text, but inside the function's
    own name of a content/ or webbridge/ entry no "::"."""
    name = pattern.split("(", 1)[0]
    own = function_name_start(name) if any(scope in name for scope in NAMED_SCOPES) else len(name)
    parts = []
    for index, character in enumerate(pattern):
        if character != "*":
            parts.append(re.escape(character))
        elif own <= index < len(name):
            parts.append("(?:(?!::).)*")
        else:
            parts.append(".*")
    return re.compile("".join(parts) + r"\Z")


def read_list(path):
    """The list's entries: (line number, pattern text, compiled pattern, reason); and its errors."""
    entries, errors = [], []
    with open(path, encoding="utf-8") as file:
        for number, line in enumerate(file, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            pattern, _, reason = text.partition("  # ")
            pattern = pattern.strip()
            if not reason.strip():
                errors.append(f"{os.path.relpath(path, ROOT)}:{number}: no reason given for {pattern}")
                continue
            name = pattern.split("(", 1)[0]
            if "*" in name:
                literal = name.split("*", 1)[0]
                spanned = [c for c in WIRING_CLASSES if c.startswith(literal) or literal.startswith(c)]
                if spanned:
                    errors.append(f"{os.path.relpath(path, ROOT)}:{number}: a \"*\" spans {spanned[0][:-2]}, whose "
                                  f"functions are named one by one: {pattern}")
                    continue
                own = function_name_start(name)
                if any(scope in name for scope in NAMED_SCOPES) and name[own:].startswith("*"):
                    errors.append(f"{os.path.relpath(path, ROOT)}:{number}: a \"*\" names every function of "
                                  f"{name[:max(own - 2, 0)]}; content/ and webbridge/ functions are named, not "
                                  f"their classes: {pattern}")
                    continue
                if any(scope in name for scope in NAMED_SCOPES) and "*" in name[:own]:
                    errors.append(f"{os.path.relpath(path, ROOT)}:{number}: a \"*\" reaches across classes; "
                                  f"content/ and webbridge/ functions are named class by class: {pattern}")
                    continue
            compiled = pattern_regex(pattern)
            entries.append((number, pattern, compiled, reason.strip()))
    return entries, errors


def compare(dropped, entries):
    """The dropped functions no entry names, and the entries that name none."""
    unlisted = [name for name in dropped if not any(entry[2].match(name) for entry in entries)]
    stale = [entry for entry in entries if not any(entry[2].match(name) for name in dropped)]
    return unlisted, stale


def report(dropped, entries, errors, list_path):
    unlisted, stale = compare(dropped, entries)
    listed = os.path.relpath(list_path, ROOT)
    for error in errors:
        print(error)
    if unlisted:
        print(f"Functions nothing in the program reaches, not on {listed}. Make the program call each one "
              "where it should, remove it when nothing asks for it, or add its line to the list with the "
              "reason nothing in the program calls it (the outside client or test it serves):")
        for name in unlisted:
            print(f"    {name}  # <why nothing in the program calls it>")
    for number, pattern, _, _ in stale:
        print(f"{listed}:{number}: no function of this entry is left unreached (removed, or now called): "
              f"take the line off the list: {pattern}")
    failed = bool(unlisted or stale or errors)
    print(f"check-wired: {len(dropped)} functions the program never reaches, {len(entries)} entries; "
          + ("FAILED" if failed else "every one listed with its reason"))
    return 1 if failed else 0


def require_built(build):
    """Stops unless the program is built: the check reads its objects. (Whether they are up to
    date is the build's business: the CTest test builds the program first.)"""
    if not os.path.exists(os.path.join(build, PROGRAM)):
        raise SystemExit(f"check-wired: {PROGRAM} is not built in {build}; build it first "
                         f"(cmake --build {build} --target vitrane)")


def check(build):
    require_built(build)
    with tempfile.TemporaryDirectory(prefix="check-wired-") as directory:
        lines, objects = relink(build, directory)
        external = external_functions(build, objects)
    dropped = dropped_functions(lines, [os.path.normpath(o) for o in objects], external)
    entries, errors = read_list(LIST_FILE)
    return report(dropped, entries, errors, LIST_FILE)


def self_test(build):
    """A small program with one function called, one listed and one neither, built with the
    build's compiler and the same linker options the check uses."""
    program_link = link_command(build, PROGRAM)
    compiler = program_link[0]
    linker = [a for a in program_link if a.startswith("-fuse-ld=")]
    with tempfile.TemporaryDirectory(prefix="check-wired-self-") as directory:
        source = os.path.join(directory, "planted.cpp")
        with open(source, "w") as file:
            file.write("namespace planted {\n"
                       "int called() { return 1; }\n"
                       "int listed(int value) { return value; }\n"
                       "int forgotten() { return 3; }\n"
                       "inline int inlined() { return 4; }\n"
                       "int usesInlined() { return inlined(); }\n"
                       "}\n"
                       "namespace vitrane::core {\n"
                       "struct Package { static int setTracker(); };\n"
                       "int Package::setTracker() { return 5; }\n"
                       "int packedSize() { return 6; }\n"
                       "}\n"
                       "int main() { return planted::called() - 1; }\n")
        obj = os.path.join(directory, "planted.o")
        subprocess.run([compiler, "-c", "-ffunction-sections", source, "-o", obj], check=True)
        result = subprocess.run([compiler, *linker, obj, "-o", os.path.join(directory, "planted"), "-Wl,--gc-sections",
                                 "-Wl,--print-gc-sections"], capture_output=True, text=True, check=True)
        dropped = dropped_functions((result.stdout + result.stderr).splitlines(), [os.path.normpath(obj)],
                                    external_functions(directory, [obj]))
        listing = os.path.join(directory, "list.txt")
        with open(listing, "w") as file:
            file.write("# planted\nplanted::listed(int)  # kept for a test\nplanted::usesInl*  # kept too\n"
                       "planted::gone()  # removed long ago\nplanted::noReason()\n"
                       "vitrane::app::*  # too wide\nvitrane::app::WindowManager::window*(*)  # too wide too\n"
                       "vitrane::app::WindowManager::windowWillClose(*)  # named alone\n"
                       "vitrane::core::Package::*  # a whole class\n"
                       "foundation::coding::Coder<vitrane::webbridge::*>::*(*)  # whole classes\n"
                       "vitrane::core::pack*()  # a family of functions\n"
                       "vitrane::core::*::setTracker()  # across classes\n"
                       "vitrane::core::Pack*  # reaches no member of Package\n")
        entries, errors = read_list(listing)
        unlisted, stale = compare(dropped, entries)
    expected_dropped = ["planted::forgotten()", "planted::listed(int)", "planted::usesInlined()",
                        "vitrane::core::Package::setTracker()", "vitrane::core::packedSize()"]
    faults = []
    if dropped != expected_dropped:
        faults.append(f"dropped {dropped}, expected {expected_dropped}")
    if unlisted != ["planted::forgotten()", "vitrane::core::Package::setTracker()"]:
        faults.append(f"unlisted {unlisted}")
    if [entry[1] for entry in stale] != ["planted::gone()", "vitrane::app::WindowManager::windowWillClose(*)",
                                         "vitrane::core::Pack*"]:
        faults.append(f"stale {[entry[1] for entry in stale]}")
    if (len(errors) != 6 or "noReason" not in errors[0] or "spans vitrane::app::LogUploader" not in errors[1]
            or "spans vitrane::app::WindowManager" not in errors[2]
            or "every function of vitrane::core::Package;" not in errors[3]
            or "every function of foundation::coding::Coder<vitrane::webbridge::*>;" not in errors[4]
            or "reaches across classes" not in errors[5]):
        faults.append(f"errors {errors}")
    for fault in faults:
        print("check-wired self-test:", fault)
    print("check-wired self-test:", "FAILED" if faults else "passed")
    return 1 if faults else 0


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "--self-test":
        return self_test(os.path.abspath(arguments[1]))
    if len(arguments) != 1:
        print(__doc__)
        return 2
    return check(os.path.abspath(arguments[0]))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
