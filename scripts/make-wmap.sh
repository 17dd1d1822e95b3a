#!/bin/sh
# Writes the map file the crash handler reads ("wmap.map") for a program:
# its sections, the functions by address and, when the build has line
# information, one block of line numbers per source file.
# Usage: make-wmap.sh PROGRAM OUTPUT
set -e
prog="$1"
out="$2"
name=$(basename "$prog")
tmp="$out.tmp"

text=$(objdump -h "$prog" | awk '$2 == ".text" { print $4; exit }')
[ -n "$text" ] || { echo "make-wmap: no .text in $prog" >&2; exit 1; }
size=$(objdump -h "$prog" | awk '$2 == ".text" { print $3; exit }')

{
    printf ' %s\n\n Start         Length     Name                   Class\n' "$name"
    objdump -h "$prog" | awk '
        $2 == ".text"   { n = 1; cls = "CODE" }
        $2 == ".data"   { n = 2; cls = "DATA" }
        $2 == ".bss"    { n = 3; cls = "BSS" }
        $2 == ".rodata" { n = 4; cls = "CONST" }
        n { printf " %04X:00000000 %08sH %-23s %s\n", n, toupper(substr($3, length($3) - 7)), $2, cls; n = 0 }'
    printf '\n  Address         Publics by Value              Rva+Base       Lib:Object\n\n'
    # Functions only, at most 5000 (the reader refuses longer tables): the
    # library's own functions go first when there are too many. A weak symbol
    # may mark data (data_start): only what lies in .text is code.
    nm -n -C --defined-only "$prog" | awk -v text="$text" -v size="$size" -v obj="$name" '
        function hex(s,   i, v, c) { v = 0; s = tolower(s)
            for (i = 1; i <= length(s); i++) { c = index("0123456789abcdef", substr(s, i, 1)); v = v * 16 + c - 1 }
            return v }
        BEGIN { base = hex(text); end = base + hex(size) }
        $2 ~ /^[TtWw]$/ {
            a = hex($1); if (a < base || a >= end) next
            line = $0; sub(/^[^ ]+ [^ ]+ /, "", line)
            # A clone (a cold part, a specialised copy) is named after its
            # function, but never takes the plain name: that one marks where
            # the function begins, which the crash handler measures the load at.
            gsub(/\(anonymous namespace\)::/, "", line); clone = sub(/ \[clone.*$/, "", line)
            # Code local to a function (lambdas, local classes) is named after it.
            p = index(line, "("); local = p > 1 && index(substr(line, p), ")::") > 0
            if (p > 1) line = substr(line, 1, p - 1)
            if (local) line = line "::local"
            if (clone) line = line "::clone"
            gsub(/ /, "", line); if (line == "") next
            lib = (line ~ /^(std::|__|_GLOBAL|operator)/) ? 1 : 0
            rows[lib, ++count[lib]] = sprintf(" 0001:%08X       ?%s@@                    %08X f   %s", a - base, line, a, obj)
        }
        END {
            left = 5000
            for (k = 0; k <= 1; k++) for (i = 1; i <= count[k] && left > 0; i++) { print rows[k, i]; left-- }
        }' | sort -k1,1
    printf '\n entry point at        0001:00000000\n\n'
    objdump --dwarf=decodedline "$prog" 2>/dev/null | awk -v text="$text" '
        function hex(s,   i, v, c) { v = 0; s = tolower(s); sub(/^0x/, "", s)
            for (i = 1; i <= length(s); i++) { c = index("0123456789abcdef", substr(s, i, 1)); v = v * 16 + c - 1 }
            return v }
        function base(p) { sub(/.*\//, "", p); return p }
        function flush() { if (n > 0) { printf "\n Line numbers for %s.o(%s) segment .text\n\n", cu, cu; printf "%s\n", pairs } n = 0; pairs = ""; col = 0 }
        BEGIN { tb = hex(text) }
        /^[^ ].*:$/ { last = substr($0, 1, length($0) - 1); next }
        /^File name/ { flush(); cu = base(last); next }
        NF >= 3 && $3 ~ /^0x/ && cu != "" && $1 == cu {
            a = hex($3); if (a < tb || a == prev) next
            prev = a
            pairs = pairs sprintf(" %5d %04X:%08X", $2, 1, a - tb)
            if (++col == 4) { pairs = pairs "\n"; col = 0 }
            n++
        }
        END { flush() }'
} > "$tmp"
mv "$tmp" "$out"
