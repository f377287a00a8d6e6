#!/usr/bin/env bash
# Fails when a file under src/ includes a project header (quoted, or in
# angle brackets) of a folder that it may not depend on. docs/architecture.md explains the layers; this table is
# the rule itself. Each line: a folder, then the folders it may include
# besides itself. Files directly in src/ (the program entry point) may
# include anything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

read -r -d '' allowed <<'EOF' || true
platform
services     platform
course       services platform
content      course services platform
presentation course services platform
driving      presentation course services platform
play         driving presentation course services platform
editor       play driving presentation course services platform
screens      editor play driving presentation course services platform
story        content screens editor play driving presentation course services platform
online       content story screens editor play driving presentation course services platform
server       play driving presentation course services platform
autopilot    play driving presentation course services platform
shell        content online story screens editor play driving presentation course services platform
EOF

mapfile -t files < <(git ls-files -co --exclude-standard -- 'src/*.cpp' 'src/*.h' | sort -u)
[ "${#files[@]}" -gt 0 ] || exit 0

# The HTTP server library (Boost.Beast on Asio) stays inside src/platform/server/.
if leaks="$(grep -lE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]boost/' "${files[@]}" |
    grep -v '^src/platform/server/')"; then
    echo "$leaks" | sed 's|$|: includes Boost, which only src/platform/server/ may|' >&2
    exit 1
fi

awk -v table="$allowed" '
BEGIN {
    n = split(table, rows, "\n")
    for (i = 1; i <= n; i++) {
        m = split(rows[i], f, " ")
        if (m == 0) continue
        known[f[1]] = 1
        may[f[1]] = ""
        for (j = 2; j <= m; j++) {
            ok[f[1], f[j]] = 1
            may[f[1]] = may[f[1]] (j > 2 ? " " : "") f[j]
        }
    }
    failed = 0
}
FNR == 1 {
    folder = (split(FILENAME, p, "/") > 2) ? p[2] : ""
    if (folder != "" && !(folder in known) && !(folder in reported)) {
        printf "%s: src/%s/ has no line in the table of layers in scripts/check_layers.sh\n",
            FILENAME, folder > "/dev/stderr"
        reported[folder] = 1
        failed = 1
    }
}
/^[ \t]*#[ \t]*include[ \t]*["<]/ {
    if (folder == "" || !(folder in known)) next
    inc = $0
    sub(/^[^"<]*["<]/, "", inc)
    sub(/[">].*$/, "", inc)
    if (inc ~ /^\.\.?\//) {
        # A relative path counts by where it leads: src/course/ writing
        # "../shell/x.h" includes shell/.
        n = split(FILENAME, seg, "/")
        depth = 0
        for (k = 1; k < n; k++) path[++depth] = seg[k]
        m = split(inc, part, "/")
        for (k = 1; k <= m; k++) {
            if (part[k] == "..") { if (depth > 0) depth-- }
            else if (part[k] != ".") path[++depth] = part[k]
        }
        if (depth < 3 || path[1] != "src") {
            printf "%s:%d: includes \"%s\", which leads out of the game folders\n",
                FILENAME, FNR, inc > "/dev/stderr"
            failed = 1
            next
        }
        inc = path[2]
        for (k = 3; k <= depth; k++) inc = inc "/" path[k]
    }
    if (index(inc, "/") == 0) next  # a header beside the file
    target = substr(inc, 1, index(inc, "/") - 1)
    if (target == folder || !(target in known)) next
    if (!ok[folder, target]) {
        allowedText = (may[folder] == "") ? "no other folder" : may[folder]
        printf "%s:%d: includes \"%s\": %s/ may not include %s/ (it may include: %s)\n",
            FILENAME, FNR, inc, folder, target, allowedText > "/dev/stderr"
        failed = 1
    }
}
END { exit failed }
' "${files[@]}" || {
    echo "Game folders depend only downwards: see docs/architecture.md" >&2
    exit 1
}
