# Plans the units of a unity build: reads the given sources (in order) and
# prints "<unit> <tab> <source>" for each, putting a source into the first unit
# that has room (at most `size` sources) and defines none of its file-local
# names: what it declares at the top of an anonymous namespace, its static
# functions and variables, its file-scope using-declarations and its macros. Sources in one unit share one
# translation unit, so two such names alike would clash.
# Usage: awk -v size=8 -f UnityUnits.awk a.cpp b.cpp ...

BEGIN { units = 0 }

function lastWord(text) {
    sub(/[ \t]+$/, "", text)
    if (!match(text, /[A-Za-z_][A-Za-z0-9_]*$/)) return ""
    # A qualified name (Type::member) defines nothing file-local.
    if (RSTART > 2 && substr(text, RSTART - 2, 2) == "::") return ""
    return substr(text, RSTART, RLENGTH)
}

# The name a top-level declaration line introduces, or "".
function declared(line,    head, name) {
    sub(/^static[ \t]+/, "", line)
    if (line ~ /^template[ \t]*</) {
        sub(/^template[ \t]*<[^>]*>[ \t]*/, "", line)
        if (line == "") return ""
    }
    if (line ~ /^(using[ \t]+namespace|static_assert|extern|typedef|friend)/ || line ~ /operator/) return ""
    if (match(line, /^(struct|class|union|enum([ \t]+(class|struct))?)[ \t]+[A-Za-z_][A-Za-z0-9_]*/))
        return lastWord(substr(line, 1, RLENGTH))
    if (match(line, /^using[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*=/)) {
        head = substr(line, 1, RLENGTH - 1)
        return lastWord(head)
    }
    head = line
    if (match(head, /[(={;\[]/)) head = substr(head, 1, RSTART - 1)
    name = lastWord(head)
    if (name ~ /^(const|constexpr|inline|static|auto|return|public|private|protected)$/) return ""
    return name
}

# names[name] is what the name stands for: the source itself for its own
# definitions, the entity for a using-declaration (two sources may both
# declare `using ns::name;`).
function place(source,    unit, name, free) {
    for (unit = 0; unit < units; unit++) {
        if (count[unit] >= size) continue
        free = 1
        for (name in names) {
            if ((unit, name) in taken && taken[unit, name] != names[name]) { free = 0; break }
        }
        if (free) break
    }
    if (unit == units) { units++; count[unit] = 0 }
    count[unit]++
    for (name in names) taken[unit, name] = names[name]
    printf "%d\t%s\n", unit, source
    placed[source] = 1
    split("", names)
}

FNR == 1 {
    if (current != "") place(current)
    current = FILENAME
    anonymous = 0
}

/^namespace[ \t]*\{[ \t]*$/ { anonymous = 1; next }
anonymous && /^\}[ \t]*\/\/[ \t]*namespace[ \t]*$/ { anonymous = 0; next }

/^#[ \t]*define[ \t]+[A-Za-z_]/ {
    line = $0
    sub(/^#[ \t]*define[ \t]+/, "", line)
    match(line, /^[A-Za-z_][A-Za-z0-9_]*/)
    names[substr(line, 1, RLENGTH)] = FILENAME
    next
}

# A using-declaration at file scope makes the name file-local too.
/^using[ \t]+[A-Za-z_:][A-Za-z0-9_:]*::[A-Za-z_][A-Za-z0-9_]*[ \t]*;/ {
    line = $0
    sub(/^using[ \t]+/, "", line)
    sub(/[ \t]*;.*$/, "", line)
    sub(/^::/, "", line)
    name = line
    sub(/^.*::/, "", name)
    names[name] = "using " line
    next
}

(anonymous && /^[A-Za-z_]/) || /^static[ \t]/ {
    name = declared($0)
    if (name != "") names[name] = FILENAME
}

END {
    if (current != "") place(current)
    # Empty sources have no lines to announce them.
    for (i = 1; i < ARGC; i++) {
        if (!(ARGV[i] in placed)) place(ARGV[i])
    }
}
