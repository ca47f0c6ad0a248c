#!/usr/bin/env bash
# Registers a build's MirelReader for .mr papers with the desktop of one run
# (tools/run.sh): the papers' MIME type and a desktop entry that starts the
# reader beside the program, both in the run's own data home, so that 打开
# on a downloaded paper opens it as in an installed product. The user's own
# data folders are not touched: the desktop finds the entry only through
# XDG_DATA_HOME set to DATA_HOME, as the run sets it for MirelDesk.
#
# Usage: tools/register_run_reader.sh BIN_FOLDER DATA_HOME
#   BIN_FOLDER  the build's program folder, holding MirelReader
#   DATA_HOME   the run's XDG_DATA_HOME (an absolute path)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if (($# != 2)) || [[ $1 != /* || $2 != /* ]]; then
  echo "usage: $0 BIN_FOLDER DATA_HOME (both absolute)" >&2
  exit 2
fi
bin=$1
data=$2
if [[ ! -x "$bin/MirelReader" ]]; then
  echo "register_run_reader: no MirelReader in $bin" >&2
  exit 1
fi

mkdir -p "$data/mime/packages" "$data/applications"
cp "$root/reader/desktop/mirel-reader.xml" "$data/mime/packages/mirel-reader.xml"
# The tools look for their folders where the run's programs will.
export XDG_DATA_HOME="$data"
update-mime-database "$data/mime" >/dev/null
cmake -DTEMPLATE="$root/reader/desktop/mirel-reader.desktop.in" -DFOLDER="$bin" \
  -DPROGRAM=MirelReader -DENTRY="$data/applications/mirel-reader.desktop" \
  -P "$root/cmake/desktop_entry.cmake"
update-desktop-database -q "$data/applications"
