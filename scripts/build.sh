#!/usr/bin/env bash
# Configures (once) and builds everything into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/configure-once.sh
configure_once build . -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
