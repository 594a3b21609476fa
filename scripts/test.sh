#!/usr/bin/env bash
# Builds Harkwell and runs every test: the normal build (with the app), a second
# build of everything but the app under AddressSanitizer and UBSan, and short
# bounded fuzzing runs when clang is present. First it checks that every
# include points down the house (scripts/check_layers.sh); after the build,
# that qmllint finds nothing to say about the screens' QML.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

jobs=$(nproc)
summary=$(mktemp)
lint_log=$(mktemp)
trap 'rm -f "$summary" "$lint_log"' EXIT
# run_ctest STAGE ARGS...: runs ctest and keeps its output, marked with the
# stage, for the closing line.
run_ctest() {
  local stage=$1; shift
  echo "== stage $stage" >>"$summary"
  ctest "$@" 2>&1 | tee -a "$summary"
}
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 0700 "$XDG_RUNTIME_DIR"

echo "== layers =="
scripts/check_layers.sh

echo "== build (tests) =="
# Optimised like a release, without debug info: it is most of the build time.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DHARKWELL_BUILD_TESTS=ON >/dev/null
cmake --build build/test -j "$jobs"
echo "== qmllint =="
# The whole QML module, with the types it sees from C++. Any warning fails,
# whatever qmllint's exit status says of it.
if ! cmake --build build/test --target HarkwellQml_qmllint >"$lint_log" 2>&1 \
    || grep -qE '^(Warning|Error|Critical)' "$lint_log"; then
  grep -vE '^\[[0-9]+/[0-9]+\]' "$lint_log"
  echo "qmllint: the QML module has warnings (cmake --build build/test --target HarkwellQml_qmllint)"
  exit 1
fi
echo "qmllint: no warnings"
echo "== tests =="
run_ctest tests --test-dir build/test --output-on-failure -j "$jobs" --timeout 300

echo "== build (AddressSanitizer + UBSan, without the app) =="
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHARKWELL_SANITIZE=ON \
  -DHARKWELL_BUILD_APP=OFF -DHARKWELL_BUILD_TESTS=ON >/dev/null
cmake --build build/asan -j "$jobs"
echo "== tests under sanitizers =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_ctest sanitizers --test-dir build/asan --output-on-failure -j "$jobs" --timeout 600 -LE no-sanitizer

if command -v clang++-14 >/dev/null; then
  echo "== fuzzing (bounded) =="
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHARKWELL_FUZZ=ON -DHARKWELL_BUILD_APP=OFF -DHARKWELL_BUILD_TESTS=OFF >/dev/null
  # Only the fuzz targets (and what they link) are needed here.
  fuzz_targets=$(cmake --build build/fuzz --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p')
  [ -z "$fuzz_targets" ] || cmake --build build/fuzz -j "$jobs" --target $fuzz_targets
  for f in $(find build/fuzz -type f -name 'fuzz_*' -perm -u+x | sort); do
    name=$(basename "$f")
    corpus="build/fuzz/corpus/$name"; mkdir -p "$corpus"
    seeds="fuzz/seeds/${name#fuzz_}"
    [ -d "$seeds" ] || seeds=""
    echo "-- $name"
    "$f" -max_total_time=20 -timeout=10 -print_final_stats=0 -artifact_prefix="build/fuzz/$name-" "$corpus" $seeds 2>&1 | tail -n 2
  done
fi
# One closing line for both ctest runs together. ctest counts a skipped test
# among those that did not fail, so skipped ones are taken out of "passed" and
# named: a stage that skipped everything must not read as a pass.
total=0; failed=0
while read -r f t; do total=$((total + t)); failed=$((failed + f)); done < <(
  sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$summary")
skipped_names=$(awk '
  /^== stage / { stage = $3 }
  /^[[:space:]]*[0-9]+ - .* \(Skipped\)[[:space:]]*$/ {
    sub(/^[[:space:]]*[0-9]+ - /, ""); sub(/ \(Skipped\)[[:space:]]*$/, ""); print stage ": " $0
  }' "$summary")
skipped=0
[ -z "$skipped_names" ] || skipped=$(printf '%s\n' "$skipped_names" | wc -l)
echo "All test stages passed."
echo "$((total - failed - skipped)) passed, $failed failed, $skipped skipped"
if [ "$skipped" -gt 0 ]; then
  echo "Skipped:"
  printf '%s\n' "$skipped_names" | sed 's/^/  /'
fi
