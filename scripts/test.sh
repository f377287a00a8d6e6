#!/usr/bin/env bash
# Builds everything and runs every check: the test suite, the suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, source formatting,
# the fuzz targets for a bounded time and the windowed end-to-end check.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

"$root/scripts/setup.sh"

echo "== formatting"
mapfile -t sources < <(git ls-files -co --exclude-standard -- \
    'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'tools/*.cpp' 'tools/*.h' \
    'fuzz/*.cpp' 'fuzz/*.h' | sort -u)
clang-format --dry-run --Werror "${sources[@]}"

echo "== layering"
if grep -rlE '#include\s*[<"](SDL|epoxy|GL/|box2d|curl/|sqlite3|imgui)' src \
    --include='*.cpp' --include='*.h' | grep -v '^src/platform/'; then
    echo "only src/platform/ may include SDL, GL, Box2D, curl, SQLite or ImGui" >&2
    exit 1
fi
"$root/scripts/check_layers.sh"

echo "== build and test"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

echo "== sanitizers"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDRIFTGRID_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs")

if [ -x "$root/scripts/fuzz.sh" ]; then
    echo "== fuzzing"
    "$root/scripts/fuzz.sh"
fi

if [ -x "$root/scripts/e2e.sh" ]; then
    echo "== end to end"
    "$root/scripts/e2e.sh" "$root/build"
fi

echo "All checks passed."
