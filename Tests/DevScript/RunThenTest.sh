#!/usr/bin/env bash
# `./dev run` and then `./dev test` (and `./dev bench`) must still find and run every test:
# each command configures its own folder with its options set, and ctest fails on no tests.
# Configures only, in a scratch folder, so the check costs seconds, not a build.
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$source_dir"
export DEV_BUILD_ROOT="$scratch" DEV_CONFIGURE_ONLY=1

cache_value() {  # folder, variable
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}
fail() { echo "FAIL: $*" >&2; exit 1; }

# With an X session the daemon tiles it with its interface; without one it runs headless.
output=$(DISPLAY=:7 ./dev run --socket /tmp/s)
[[ "$output" == *"Orvane --backend x11 --socket /tmp/s" ]] || fail "run on an X session: $output"
output=$(env -u DISPLAY ./dev run)
[[ "$output" == *"Orvane --backend null --headless " ]] || fail "run without X: $output"
[ "$(cache_value "$scratch/run" BUILD_TESTING)" = OFF ] || fail "run should build without tests"
output=$(./dev test)
# The format check comes before anything is built.
[[ "$(grep -m1 '^would ' <<<"$output")" == "would check the format of "*" C++ files" ]] ||
  fail "test should check the format first: $output"
# The C++ tests run before the MCP client library is installed for its own test.
first=$(grep -m1 "would run in $scratch/release" <<<"$output")
[[ "$first" == *"-E ^MCPSDK.EndToEnd$" ]] || fail "the C++ tests should run first: $output"
grep -qF -- "-R ^MCPSDK.EndToEnd$" <<<"$output" || fail "the MCP test does not run: $output"
for folder in release sanitize; do
  [ "$(cache_value "$scratch/$folder" BUILD_TESTING)" = ON ] || fail "$folder has no tests after run"
done
grep -q -- "--no-tests=error" <<<"$output" || fail "ctest must fail when it finds no tests: $output"
[ "$(cache_value "$scratch/release" ORVANE_BENCHMARKS)" = OFF ] || fail "test builds the benchmarks"
[ "$(cache_value "$scratch/fuzz" ORVANE_FUZZ)" = ON ] || fail "test runs no fuzz targets"
[ "$(cache_value "$scratch/fuzz" BUILD_TESTING)" = OFF ] || fail "the fuzz tree builds the tests"
./dev bench >/dev/null
[ "$(cache_value "$scratch/release" BUILD_TESTING)" = ON ] || fail "bench turned the tests off"
[ "$(cache_value "$scratch/release" ORVANE_SANITIZE)" = OFF ] || fail "bench's tree is sanitized"
[ "$(cache_value "$scratch/release" ORVANE_BENCHMARKS)" = ON ] || fail "bench builds no benchmarks"
echo "ok"
