#!/usr/bin/env bash
# Sets the machine up and starts the programs against the local test service.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/tools/setup.sh" release
echo "No program can be started yet: the libraries are built and tested with tools/test.sh."
