#!/usr/bin/env bash
# The packages as a user gets them: installed with their dependencies into a
# fresh minimal Debian root (debootstrap --variant=minbase from the mirror of
# this machine's apt sources), with no build folder in sight.
#   - driftgrid --headless from /usr/bin plays a stored story run and wins;
#   - driftgrid-server, started with the unit's ExecStart as the driftgrid
#     user (a chroot has no systemd), answers /healthz and a list page, and
#     drains and exits 0 on SIGTERM;
#   - removed, only the conffile and /var/lib/driftgrid are left; purged,
#     nothing but the system user.
# It also times the start to the main menu, installed and from the build
# folder (printed, not judged).
#
# Usage: installed_test.sh BUILD_DIR   (the .debs from cpack are in BUILD_DIR)
# Needs root, debootstrap and the network to the mirror. Downloads are kept
# in $DRIFTGRID_DEB_CACHE (default /var/cache/driftgrid-installed-test), so
# a second run fetches nothing.
set -euo pipefail
build="$(cd "$1" && pwd)"
cache="${DRIFTGRID_DEB_CACHE:-/var/cache/driftgrid-installed-test}"
mkdir -p "$cache/debootstrap" "$cache/apt/partial"
game_deb="$(ls "$build"/driftgrid_*_amd64.deb)"
server_deb="$(ls "$build"/driftgrid-server_*_amd64.deb)"
export LC_ALL=C

root="$(mktemp -d /var/tmp/driftgrid-root.XXXXXX)"
chmod 755 "$root"  # a root directory every user may enter, as / is
mounted=()
cleanup() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT
fail() {
    echo "installed_test: $*" >&2
    exit 1
}
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C "$@"; }

# The Debian entries of this machine's apt sources, and their first mirror.
codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
read -r mirror < <(python3 - "$codename" "$root/sources.list" <<'EOF'
import glob, sys
codename, out = sys.argv[1], sys.argv[2]
lines, mirrors = [], []
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in open(path).read().split("\n\n"):
        fields = {}
        for line in stanza.splitlines():
            if ":" in line and not line.startswith(("#", " ")):
                key, value = line.split(":", 1)
                fields[key.strip()] = value.strip()
        if "debian-archive-keyring" not in fields.get("Signed-By", "") or "deb" not in fields.get("Types", "").split():
            continue
        for uri in fields.get("URIs", "").split():
            for suite in fields.get("Suites", "").split():
                lines.append(f"deb {uri} {suite} {fields.get('Components', 'main')}")
                if suite == codename:
                    mirrors.append(uri)
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        for line in open(path):
            words = line.split()
            if len(words) >= 4 and words[0] == "deb" and "debian" in words[1]:
                lines.append(" ".join(words))
                if words[2] == codename:
                    mirrors.append(words[1])
    except FileNotFoundError:
        pass
if not mirrors:
    sys.exit("no Debian mirror for " + codename + " in the apt sources")
open(out, "w").write("\n".join(lines) + "\n")
print(mirrors[0])
EOF
)
mv "$root/sources.list" "$cache/sources.list"

mount_all() {
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mount -t proc proc "$root/proc" && mounted+=("$root/proc")
    mount --bind "$cache/apt" "$root/var/cache/apt/archives" && mounted+=("$root/var/cache/apt/archives")
}
# The host's lists and cache folders are root's: apt fetches as root here.
apt_root=(-o APT::Sandbox::User=root)

# A pristine root (debootstrap, the apt sources, their lists) made within the
# week is unpacked instead of made again: the same fresh root, without the
# half minute debootstrap and apt-get update take.
SECONDS=0
pristine="$cache/$codename-minbase.tar"
if [ -n "$(find "$pristine" -mtime -7 2>/dev/null)" ] &&
    [ "$(cat "$pristine.sources" 2>/dev/null)" = "$(cat "$cache/sources.list")" ]; then
    tar -C "$root" -xf "$pristine"
    mount_all
    fresh=no
    echo "installed_test: fresh root from the debootstrap of $(date -r "$pristine" +%F) ${SECONDS}s"
else
    debootstrap --variant=minbase --cache-dir="$cache/debootstrap" "$codename" "$root" "$mirror" \
        >"$cache/debootstrap.log" 2>&1 || { tail -20 "$cache/debootstrap.log" >&2; fail "debootstrap failed"; }
    cp "$cache/sources.list" "$root/etc/apt/sources.list"
    cp /usr/share/keyrings/debian-archive-keyring.gpg "$root/usr/share/keyrings/" 2>/dev/null || true
    mount_all
    in_root apt-get "${apt_root[@]}" -q update >/dev/null
    tar -C "$root" --exclude=./proc/* --exclude=./var/cache/apt/archives/* -cf "$pristine.partial" . &&
        mv "$pristine.partial" "$pristine"
    cp "$cache/sources.list" "$pristine.sources"
    fresh=yes
    echo "installed_test: debootstrap ${SECONDS}s"
fi

# The packages' dependencies first, so that what our packages leave behind
# can be told from what the dependencies brought.
SECONDS=0
deps="$(for d in "$game_deb" "$server_deb"; do dpkg-deb -f "$d" Depends; done |
    tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/ //g' | sort -u | tr '\n' ' ')"
install_deps() {
    # shellcheck disable=SC2086
    in_root env DEBIAN_FRONTEND=noninteractive apt-get "${apt_root[@]}" -q install -y \
        --no-install-recommends $deps >"$cache/apt.log" 2>&1
}
# Lists from an older root may name files the mirror has replaced since.
if ! install_deps; then
    [ "$fresh" = no ] || { tail -20 "$cache/apt.log" >&2; fail "the dependencies did not install"; }
    in_root apt-get "${apt_root[@]}" -q update >/dev/null
    install_deps || { tail -20 "$cache/apt.log" >&2; fail "the dependencies did not install"; }
fi
echo "installed_test: dependencies ${SECONDS}s"

# What the root holds before our packages (the volatile places left out).
snapshot() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./run -o -path ./tmp -o -path ./var/cache -o \
        -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/log -o -path ./dev \) -prune -o \
        -print | grep -v -e '^\./etc/[a-z]*-$' -e '^\./etc/ld\.so\.cache$' | sort)
}
snapshot >"$root/tmp/before"
cp "$game_deb" "$server_deb" "$root/tmp/"
in_root dpkg -i "/tmp/$(basename "$game_deb")" "/tmp/$(basename "$server_deb")" >/dev/null ||
    fail "dpkg -i failed"
[ -x "$root/usr/bin/driftgrid" ] || fail "no /usr/bin/driftgrid"
in_root getent passwd driftgrid | grep -q ':/var/lib/driftgrid:' || fail "the driftgrid user has no home in /var/lib/driftgrid"

# Everything below runs without the network: a namespace of its own, its
# loopback up, so that the server's port cannot meet another's.
SECONDS=0
inner="$(cat <<'EOF'
set -euo pipefail
root="$1" build="$2"
fail() { echo "installed_test: $*" >&2; exit 1; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C "$@"; }
ip link set lo up

# The game from /usr/bin, its assets found beside it: a stored story run wins.
[ "$(in_root sh -c 'command -v driftgrid')" = /usr/bin/driftgrid ] || fail "driftgrid is not /usr/bin/driftgrid"
in_root driftgrid --version
in_root sh -c 'zcat /usr/share/driftgrid/assets/story/courses/142.course.gz > /tmp/142.course'
result="$(in_root driftgrid --headless --data-dir /tmp/data --replay /usr/share/driftgrid/assets/story/runs/142.run --course /tmp/142.course)"
echo "installed_test: story run: $result"
echo "$result" | grep -q '"won":true' || fail "the stored run did not win"

# Start to the main menu (frame 0 drawn), installed and from the build
# folder, best of five each.
best() {
    local best=999999 i start end
    for i in 1 2 3 4 5; do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        (( (end - start) / 1000000 < best )) && best=$(( (end - start) / 1000000 ))
    done
    echo "$best"
}
installed=$(best in_root driftgrid --headless --offline --data-dir /tmp/data --frames 1 --dump-at 0)
built=$(best env DRIFTGRID_DATA_DIR=/nonexistent HOME=/nonexistent "$build/driftgrid" --headless --offline --data-dir "$(mktemp -d)" --frames 1 --dump-at 0)
echo "installed_test: start to the main menu: installed ${installed} ms, build folder ${built} ms (best of 5)"

# The server as the unit starts it, as its user, in its working directory.
unit="$root/lib/systemd/system/driftgrid-server.service"
exec_start="$(sed -n 's/^ExecStart=//p' "$unit")"
workdir="$(sed -n 's/^WorkingDirectory=//p' "$unit")"
user="$(sed -n 's/^User=//p' "$unit")"
[ "$user" = driftgrid ] || fail "the unit runs as '$user'"
chroot --userspec=driftgrid:driftgrid "$root" env -i PATH=/usr/bin:/bin HOME=/var/lib/driftgrid \
    sh -c "cd '$workdir' && exec $exec_start" >"$root/tmp/server.log" 2>"$root/tmp/server.err" &
server=$!
port="$(sed -n 's/^port *= *//p' "$root/etc/driftgrid/server.conf")"
for _ in $(seq 100); do
    curl -sf "http://127.0.0.1:$port/healthz" >/dev/null 2>&1 && break
    sleep 0.1
done
health="$(curl -s "http://127.0.0.1:$port/healthz")" || { cat "$root/tmp/server.err" >&2; fail "no answer from /healthz"; }
echo "installed_test: /healthz: $health"
player="$(curl -sf "http://127.0.0.1:$port/players?deviceId=installed-test")" || fail "no player"
id="$(echo "$player" | sed -n 's/.*"id":\([0-9]*\).*/\1/p')"
list="$(curl -sf -H "X-Device-Id: installed-test" \
    "http://127.0.0.1:$port/courses?playerId=$id&query=Newest&ownerId=$id&offset=0&limit=15")" ||
    fail "no list page"
echo "installed_test: list page: $list"
owner="$(in_root stat -c %U /var/lib/driftgrid/courses.db)"
[ "$owner" = driftgrid ] || fail "the database belongs to $owner, not to driftgrid"
kill -TERM "$server"
status=0
wait "$server" || status=$?
[ "$status" = 0 ] || { cat "$root/tmp/server.err" >&2; fail "the server exited $status on SIGTERM"; }
grep -q "draining" "$root/tmp/server.err" || fail "the server did not drain"
EOF
)"
unshare --net bash -c "$inner" _ "$root" "$build" </dev/null
echo "installed_test: game and server runs ${SECONDS}s"

# Removed: the conffile and the state directory stay. Purged: only the user.
left_after() {
    snapshot | comm -13 "$root/tmp/before" - | sed 's|^\.||' | grep -v '^/var/lib/driftgrid/' || true
}
in_root dpkg -r driftgrid driftgrid-server >/dev/null || fail "dpkg -r failed"
left="$(left_after)"
expected="$(printf '%s\n' /etc/driftgrid /etc/driftgrid/server.conf /var/lib/driftgrid)"
[ "$left" = "$expected" ] || fail "after removal, expected only the conffile and the state directory, found:
$left"
# The game has no conffile: removing it removed it all.
[ -z "$(in_root dpkg-query -W -f='${Status}' driftgrid 2>/dev/null | grep -v not-installed)" ] ||
    fail "driftgrid is still known to dpkg after its removal"
in_root dpkg --purge driftgrid-server >/dev/null || fail "dpkg --purge failed"
left="$(left_after)"
[ -z "$left" ] || fail "after purge, found:
$left"
in_root getent passwd driftgrid >/dev/null || fail "purge removed the system user"
echo "installed_test: removed and purged cleanly; the driftgrid user stays"
echo "installed_test: passed"
