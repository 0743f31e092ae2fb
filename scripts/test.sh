#!/usr/bin/env bash
# Installs what the build and the tests need, builds from nothing and runs
# every test: the sources' format, the suite, the suite again under ASan and
# UBSan, a short run of each fuzz target, and the Debian package test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

bash "$top/scripts/install-deps.sh" test
jobs=$(nproc)
cd "$top"

echo "== the format of the sources"
# By the repository's .clang-format; a file it would change fails the run.
mapfile -t sources < <(find src tests fuzz bench -type f \( -name '*.cc' -o -name '*.h' -o -name '*.c' \) | sort)
clang-format --dry-run -Werror "${sources[@]}"
echo "${#sources[@]} files formatted"

echo "== the test suite"
build="$top/build"
# scripts/sample.sh configures the same directory without the tests.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"

echo "== the Windows builds, 64-bit and 32-bit, their tests and the door's runs against Linux's, under wine"
# Each: its toolchain, its build directory, its wine loader.
windows_builds=("x86_64 build-win wine64" "i686 build-win32 wine")
for windows_build in "${windows_builds[@]}"; do
  read -r cpu dir loader <<<"$windows_build"
  if ! command -v "$cpu-w64-mingw32-g++-posix" >/dev/null || [ ! -x "/usr/lib/wine/$loader" ]; then
    echo "the Windows build $dir skipped: no mingw-w64 ($cpu-w64-mingw32-g++-posix) or no wine (/usr/lib/wine/$loader)"
    continue
  fi
  (
    cmake -S "$top" -B "$top/$dir" -G Ninja --toolchain "$top/cmake/mingw-w64-$cpu.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
    cmake --build "$top/$dir"
    # One prefix for this build's runs, its own, gone after; wine leaves its
    # server's directory in TMPDIR, so that goes with it too.
    wine_scratch=$(mktemp -d -t natalbox-wine-XXXXXX)
    WINEPREFIX=$wine_scratch/prefix
    TMPDIR=$wine_scratch/tmp
    mkdir "$WINEPREFIX" "$TMPDIR"
    export WINEPREFIX TMPDIR NATALBOX_WINE=/usr/lib/wine/$loader
    trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$wine_scratch"' EXIT
    # Under load a wine process now and then ends at its start, before the
    # test prints a line: such a test is run once more, and a second failure
    # stands.
    ctest --test-dir "$top/$dir" --output-on-failure --no-tests=error -j "$jobs" \
      --repeat until-pass:2
    bash "$top/tests/win/compare_runs.sh" "$build/natalbox" "$top/$dir/natalbox.exe"
  )
done

echo "== the test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan --no-tests=error -j "$jobs"

echo "== fuzz targets, a short run each"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
found=$(mktemp -d -t natalbox-fuzz-XXXXXX)
trap 'rm -rf "$found"' EXIT
fuzz_runs=200000
failed=()
for target in "$top"/build-fuzz/*_fuzz; do
  name=$(basename "$target" _fuzz)
  # New inputs go to the scratch directory; fuzz/corpus/NAME keeps inputs
  # that once broke a unit, replayed first on every run.
  corpus=("$found/$name")
  mkdir -p "${corpus[0]}"
  [ ! -d "$top/fuzz/corpus/$name" ] || corpus+=("$top/fuzz/corpus/$name")
  if "$target" -seed=1 -runs=$fuzz_runs -artifact_prefix="$found/$name-" "${corpus[@]}" \
    >"$found/$name.log" 2>&1; then
    echo "$name: $fuzz_runs runs, no failure"
  else
    grep -E -A3 'check failed|runtime error|ERROR: AddressSanitizer' "$found/$name.log" | head -20 >&2 || true
    for crash in "$found/$name"-*; do
      [ -e "$crash" ] && echo "$name: failing input $(basename "$crash"), base64 $(base64 -w0 <"$crash")" >&2
    done
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi

echo "== the Debian package"
bash "$top/scripts/package_test.sh"
