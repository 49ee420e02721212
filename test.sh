#!/usr/bin/env bash
# Builds and runs every test on both engines. Without VOVOZIDIZADA_PGHOST a throwaway
# PostgreSQL cluster is started for the run and removed afterwards.
# Arguments are passed on to ctest (e.g. -R tst_connection).
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/build.sh" --tests || exit $?

if [[ -z ${VOVOZIDIZADA_PGHOST:-} ]]; then
    cluster=$(mktemp -d /tmp/vovozidizada-pg.XXXXXX)
    trap '"$root/scripts/pg-cluster.sh" stop "$cluster"' EXIT
    env_lines=$("$root/scripts/pg-cluster.sh" start "$cluster") || exit $?
    set -a
    eval "$env_lines"
    set +a
fi

cd "$root/build"
rm -f test-results/*.txt
ctest --output-on-failure -j"$(nproc)" "$@"
status=$?
for engine in sqlite postgres; do
    passed=$(cat test-results/*.txt 2>/dev/null | grep -cE "^PASS .*\\(.*$engine.*\\)")
    skipped=$(cat test-results/*.txt 2>/dev/null | grep -cE "^SKIP .*\\(.*$engine.*\\)")
    echo "test cases on $engine: $passed passed, $skipped skipped"
done
exit $status
