#!/usr/bin/env bash
# Installs what the program needs, builds it and starts it with the given files.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" -DBF_TESTS=OFF
exec "$here/build/bin/BrineFarrow" "$@"
