#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything and runs all tests.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" -DBF_TESTS=ON
cd "$here/build"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 300 "$@"
