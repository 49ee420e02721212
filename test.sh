#!/usr/bin/env bash
# Builds the program, the tests and the benchmarks, and runs every test on both engines. Without
# VOVOZIDIZADA_PGHOST a throwaway PostgreSQL cluster is started for the run and removed afterwards.
# Arguments are passed on to ctest (e.g. -R tst_connection).
#
# VOVOZIDIZADA_SANITIZE=1 builds and runs the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer instead, in build-asan/; any finding fails its test.
# VOVOZIDIZADA_JOBS limits the jobs of the build and of the test run (default: one per core).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build_dir=$root/build
build_args=(--tests)
if [[ ${VOVOZIDIZADA_SANITIZE:-0} != 0 ]]; then
    build_dir=$root/build-asan
    build_args=(--sanitize)
fi
"$root/scripts/build.sh" "${build_args[@]}" || exit $?

if [[ -z ${VOVOZIDIZADA_PGHOST:-} ]]; then
    cluster=$(mktemp -d /tmp/vovozidizada-pg.XXXXXX)
    trap '"$root/scripts/pg-cluster.sh" stop "$cluster"' EXIT
    env_lines=$("$root/scripts/pg-cluster.sh" start "$cluster") || exit $?
    set -a
    eval "$env_lines"
    set +a
fi

cd "$build_dir"
rm -f test-results/*.txt
ctest --output-on-failure -j"${VOVOZIDIZADA_JOBS:-$(nproc)}" "$@"
status=$?
for engine in sqlite postgres; do
    passed=$(cat test-results/*.txt 2>/dev/null | grep -cE "^PASS .*\\(.*$engine.*\\)")
    skipped=$(cat test-results/*.txt 2>/dev/null | grep -cE "^SKIP .*\\(.*$engine.*\\)")
    echo "test cases on $engine: $passed passed, $skipped skipped"
done
exit $status
