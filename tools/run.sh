#!/usr/bin/env bash
# Sets the machine up, builds the programs (not the tests or benchmarks),
# starts the local test service, the tests' FTP server for uploads and
# MirelDesk against both, with a home of its own under the build folder
# (nothing of the user's is read or written), where the build's MirelReader
# is registered for .mr papers. The build folder is configured
# at the first run only.
#
# Usage: tools/run.sh [--preset NAME] [--screenshot FILE.png]
#   --preset      the CMake preset to build (release by default)
#   --screenshot  waits until the sections have loaded, saves a picture of
#                 the main window and ends the program (also without a
#                 desktop: a virtual display is started then)
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the program runs on a
# virtual display and a picture of it is saved to build/<preset>/run/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=release
screenshot=""
while (($#)); do
  case "$1" in
    --preset) preset=$2; shift 2 ;;
    --screenshot) screenshot=$(realpath -m "$2"); shift 2 ;;
    *) echo "usage: $0 [--preset NAME] [--screenshot FILE.png]" >&2; exit 2 ;;
  esac
done

build="$root/build/$preset"
run="$build/run"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "$screenshot" ]]; then
  screenshot="$run/main-window.png"
fi
# The programs with their libraries, skins and configuration, and mrdoc,
# which writes .mr documents for MirelReader; the picture taker only when a
# picture is asked for. The test service is a script.
targets=(mirel_programs mrdoc)
[[ -z "$screenshot" ]] || targets+=(mirel_screenshot)
"$root/tools/setup.sh" "$preset" "${targets[@]}"
mkdir -p "$run/home/data" "$run/home/config" "$run/home/cache" "$run/home/tmp"

pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  number=90
  while [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]]; do
    number=$((number + 1))
  done
  Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >"$run/xvfb.log" 2>&1 &
  pids+=($!)
  export DISPLAY=":$number"
  for _ in $(seq 50); do
    [[ -e /tmp/.X11-unix/X$number ]] && break
    sleep 0.1
  done
  echo "run: no display; using a virtual one ($DISPLAY)"
fi

# Prints what a server announced on its log's "READY" line once it is up;
# ends the run when it is not up within 10 s.
wait_ready() {
  local log=$1 what=$2 ready=""
  for _ in $(seq 100); do
    ready=$(sed -n 's/^READY //p' "$log")
    [[ -n "$ready" ]] && { echo "$ready"; return 0; }
    sleep 0.1
  done
  echo "run: $what did not start; see $log" >&2
  exit 1
}

python3 -u "$root/tests/service/mirel_service.py" --port 0 >"$run/service.log" 2>&1 &
pids+=($!)
url=$(wait_ready "$run/service.log" "the local test service")
echo "run: local test service at $url"

# Uploads go to the tests' FTP server on a free port, with the program's
# default account; it ends by itself when this script's pipe to it closes.
# Debian's python3, which has pyftpdlib, whatever python3 comes first.
mkdir -p "$run/ftp"
ftp_user=upl ftp_password=Up10adPassw0rd
coproc ftp_server {
  exec /usr/bin/python3 -u "$root/tests/support/ftp_server.py" --root "$run/ftp" \
    --user "$ftp_user" --password "$ftp_password" >"$run/ftp.log" 2>&1
}
pids+=("$ftp_server_PID")
ftp_port=$(wait_ready "$run/ftp.log" "the FTP server for uploads")
echo "run: FTP server for uploads at 127.0.0.1:$ftp_port (files land in $run/ftp)"

export MIREL_SERVICE_ROOT="$url"
export MIREL_UPLOAD_HOST="127.0.0.1:$ftp_port"
export MIREL_FTP_USER="$ftp_user" MIREL_FTP_PASSWORD="$ftp_password"
export XDG_DATA_HOME="$run/home/data" XDG_CONFIG_HOME="$run/home/config"
export XDG_CACHE_HOME="$run/home/cache" TMPDIR="$run/home/tmp"

# The pages' downloads go to the run's own folder: the desktop's download
# folder is read from the run's configuration home.
mkdir -p "$run/downloads"
printf 'XDG_DOWNLOAD_DIR="%s"\n' "$run/downloads" >"$run/home/config/user-dirs.dirs"
# Downloaded papers open with the run's MirelReader: registered for .mr in
# the run's data home only, which the desktop reads through XDG_DATA_HOME.
"$root/tools/register_run_reader.sh" "$build/bin" "$run/home/data"
if [[ -z "$screenshot" ]]; then
  echo "run: accounts: student_01 / pass1234 (student), teacher_02 / 'teach&=+%' (teacher)"
  echo "run: starting MirelDesk (close its window to end)"
  "$build/bin/MirelDesk"
  exit $?
fi

"$build/bin/MirelDesk" >"$run/mireldesk.log" 2>&1 &
program=$!
pids+=("$program")
# The start opens the home page and the famous-teacher section; the service
# sees each page ask for its script once the page has been read.
for _ in $(seq 200); do
  requests=$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode())' \
    "$url/__control/requests" 2>/dev/null || true)
  [[ $requests == *"section.js?page=msct"* && $requests == *"section.js?page=sy"* ]] && break
  sleep 0.1
done
sleep 1
if [[ -z "${DISPLAY:-}" ]]; then
  echo "run: pictures need an X display" >&2
  exit 1
fi
"$build/bench/mirel_screenshot" "$screenshot" --window MRDKUIMainFrame
echo "run: picture of the main window in $screenshot"
