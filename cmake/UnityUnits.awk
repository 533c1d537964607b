# Plans the units of a unity build. Reads the given sources, in order, and
# puts each into the first unit that has room (at most `size` sources) and
# holds no other meaning for any of its file-local names: what it declares at
# the top of an anonymous namespace, its static functions and variables, its
# file-scope using-declarations and its macros. Sources of one unit share one
# translation unit, so two such names alike would clash.
#
# Sources of one unit have the same file-scope using-directives: a directive
# reaches every later source of the unit. The headers a source includes in its
# opening block go to the top of its unit, before any source: a directive or a
# declaration of one source then cannot reach the headers of the next. A
# source that defines a macro in its opening block (the headers may depend on
# it) gets a unit of its own.
#
# Prints, in unit order:  S <tab> unit <tab> source
#                         I <tab> unit <tab> include line   (once per unit)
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
function fits(unit,    name) {
    if (count[unit] >= size || alone[unit] || opened[unit] != directives()) return 0
    for (name in names) {
        if ((unit, name) in taken && taken[unit, name] != names[name]) return 0
    }
    return 1
}

function place(source,    unit, name, i) {
    unit = units
    if (!ownUnit) {
        for (unit = 0; unit < units; unit++) {
            if (fits(unit)) break
        }
    }
    if (unit == units) { units++; count[unit] = 0; alone[unit] = ownUnit; opened[unit] = directives() }
    count[unit]++
    for (name in names) taken[unit, name] = names[name]
    members[unit, count[unit]] = source
    for (i = 1; i <= includeCount; i++) {
        if (!((unit, includes[i]) in included)) {
            included[unit, includes[i]] = 1
            hoisted[unit, ++hoistedCount[unit]] = includes[i]
        }
    }
    placed[source] = 1
    split("", names)
    includeCount = 0
    directiveCount = 0
    ownUnit = 0
}

# The source's file-scope using-directives, sorted, as one text.
function directives(    i, j, sorted, swap, text) {
    for (i = 1; i <= directiveCount; i++) sorted[i] = directive[i]
    for (i = 2; i <= directiveCount; i++) {
        for (j = i; j > 1 && sorted[j - 1] > sorted[j]; j--) {
            swap = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = swap
        }
    }
    text = ""
    for (i = 1; i <= directiveCount; i++) text = text sorted[i] ";"
    return text
}

FNR == 1 {
    if (current != "") place(current)
    current = FILENAME
    anonymous = 0
    opening = 1      # still in the opening block of comments and directives
    inComment = 0
    depth = 0        # of #if blocks
}

opening {
    line = $0
    if (inComment) {
        if (line ~ /\*\//) inComment = 0
        next
    }
    if (line ~ /^[ \t]*$/ || line ~ /^[ \t]*\/\//) next
    if (line ~ /^[ \t]*\/\*/) {
        if (line !~ /\*\//) inComment = 1
        next
    }
    if (line ~ /^[ \t]*#/) {
        if (line ~ /^[ \t]*#[ \t]*if/) depth++
        else if (line ~ /^[ \t]*#[ \t]*endif/) depth--
        else if (line ~ /^[ \t]*#[ \t]*(define|undef)/) ownUnit = 1
        else if (depth == 0 && line ~ /^#include[ \t]*(<[^>]+>|"[^"]*\/[^"]*")/ && line !~ /\.(def|inc|ipp)["> ]/) {
            sub(/[ \t]*\/\/.*$/, "", line)
            includes[++includeCount] = line
        }
        if (line !~ /^[ \t]*#[ \t]*define/) next
    } else {
        opening = 0
    }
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

# A using-directive reaches every later source of the unit: only sources with
# the same directives share one.
/^using[ \t]+namespace[ \t]+[A-Za-z_:][A-Za-z0-9_:]*[ \t]*;/ {
    line = $0
    sub(/^using[ \t]+namespace[ \t]+/, "", line)
    sub(/[ \t]*;.*$/, "", line)
    directive[++directiveCount] = line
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
    for (unit = 0; unit < units; unit++) {
        for (i = 1; i <= count[unit]; i++) printf "S\t%d\t%s\n", unit, members[unit, i]
        for (i = 1; i <= hoistedCount[unit]; i++) printf "I\t%d\t%s\n", unit, hoisted[unit, i]
    }
}
