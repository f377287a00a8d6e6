#!/usr/bin/env bash
# The Debian packages, built from BUILD_DIR and checked as a distribution
# would: lintian, desktop-file-validate, appstreamcli (offline),
# systemd-analyze verify where this machine has it, the game package's size,
# and then installed into a fresh root (installed_test.sh).
# Usage: check.sh BUILD_DIR   (configured and built already)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
export LC_ALL=C
step() { printf '  %-34s %4ds\n' "$1" "$SECONDS"; SECONDS=0; }

# The screenshots the AppStream data names, then the packages.
SECONDS=0
cmake -S "$here/.." -B "$build" -DDRIFTGRID_SCREENSHOTS=ON >/dev/null
cmake --build "$build" --target install_files -j"$(nproc)" >/dev/null
step "screenshots, icons, man pages"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
step "cpack"
game_deb="$(ls "$build"/driftgrid_*_amd64.deb)"
server_deb="$(ls "$build"/driftgrid-server_*_amd64.deb)"
size=$(stat -c %s "$game_deb")
echo "  $(basename "$game_deb"): $((size / 1024)) KiB, $(basename "$server_deb"): $(($(stat -c %s "$server_deb") / 1024)) KiB"
if [ "$size" -ge $((30 * 1024 * 1024)) ]; then
    echo "check.sh: the game package is over 30 MB" >&2
    exit 1
fi

# No error and no warning, but for one: initial-upload-closes-no-bugs asks
# the first changelog entry to close a Debian "intent to package" bug, and
# these packages are not uploaded to Debian.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs \
    "$game_deb" "$server_deb" 2> >(grep -v 'running with root privileges' >&2)
step "lintian"

tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$game_deb" "$tree"
dpkg-deb -x "$server_deb" "$tree"
desktop-file-validate "$tree"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml >/dev/null
if command -v systemd-analyze >/dev/null; then
    # The unit as shipped, its ExecStart pointed at the unpacked binary (this
    # machine has none in /usr/bin); the man page it names is in the tree.
    sed "s|/usr/bin/driftgrid-server|$tree/usr/bin/driftgrid-server|" \
        "$tree/lib/systemd/system/driftgrid-server.service" >"$tree/driftgrid-server.service"
    # It warns about a directive it cannot read and still exits 0: any word
    # from it fails the check.
    said="$(systemd-analyze verify --man=no "$tree/driftgrid-server.service" 2>&1)" || true
    if [ -n "$said" ]; then
        echo "check.sh: systemd-analyze verify: $said" >&2
        exit 1
    fi
    systemd-analyze security --offline=yes "$tree/driftgrid-server.service" 2>/dev/null |
        grep 'Overall exposure' | sed 's/^/  unit: /' || true
else
    echo "  (no systemd-analyze here: the unit is not verified)"
fi
step "desktop, AppStream, unit checks"

"$here/installed_test.sh" "$build"
step "installed-package test"
