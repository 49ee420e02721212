#!/usr/bin/env bash
# Builds the program (not the tests) and starts it from its program folder, build/program/.
# Arguments are passed on to the program.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$root/scripts/build.sh"

cd "$root/build/program"
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    # No desktop session (a server, a container): give the window a virtual screen.
    exec xvfb-run -a ./vovozidizada "$@"
fi
exec ./vovozidizada "$@"
