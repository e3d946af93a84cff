#!/usr/bin/env bash
# Runs the last-callers door on the sample board, as a board would on node 1.
# In a terminal the sysop's view is drawn there. Without one the door gets a
# pseudo-terminal of its own (made by python3) as its console, Enter is typed
# there whenever the door waits, and the final screen is printed from the
# screen dump.
set -u
build="${1:-build}"
build="$(cd "$build" 2>/dev/null && pwd)" || { echo "demo: no build directory ${1:-build}" >&2; exit 1; }
board="$build/sample-board"
door="$build/lastcall"
if [ ! -x "$door" ] || [ ! -f "$board/CONFIG.1" ]; then
  echo "demo: build first (make build): need $door and $board/CONFIG.1" >&2
  exit 1
fi
# The sample caller's time counts from when the board is built: build it
# afresh so the demo starts with the caller's full time, whatever the hour.
source_board="$(dirname "$0")/../examples/board/board.txt"
if [ -x "$build/orvboard" ] && [ -f "$source_board" ]; then
  "$build/orvboard" build "$source_board" "$board" || exit 1
fi
cd "$board" || exit 1
export ORVANE="$board"

if [ -t 0 ] && [ -t 1 ]; then
  ORVANE_CONSOLE=tty "$door" 1
  exit $?
fi

dump="$(mktemp /tmp/orvane-demo.XXXXXX)"
log="$(mktemp /tmp/orvane-demo-err.XXXXXX)"
trap 'rm -f "$dump" "$log"' EXIT
export ORVANE_SCREEN_DUMP="$dump"
if ! command -v python3 >/dev/null 2>&1; then
  echo "demo: without a terminal the demo needs python3 (tools/deps.sh demo installs it)" >&2
  exit 1
fi
# The sysop's keyboard: a pty of 80x25 whose output is drained; when the door
# has been quiet for a second it waits for a key, and gets Enter. Bounded:
# the door is ended after 60 seconds.
python3 - "$door" 2>"$log" <<'EOF'
import fcntl, os, pty, select, signal, struct, subprocess, sys, termios, time
master, slave = pty.openpty()
fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
env = dict(os.environ, ORVANE_CONSOLE=os.ttyname(slave), ORVANE_SCREEN_ROWS="25")
door = subprocess.Popen([sys.argv[1], "1"], env=env, stdin=subprocess.DEVNULL,
                        stdout=subprocess.DEVNULL, start_new_session=True)
deadline = time.monotonic() + 60
last_output = time.monotonic()
while door.poll() is None:
    if time.monotonic() > deadline:
        os.killpg(door.pid, signal.SIGKILL)
        door.wait()
        sys.exit(124)
    ready, _, _ = select.select([master], [], [], 0.1)
    if ready:
        try:
            os.read(master, 65536)
            last_output = time.monotonic()
        except OSError:
            pass
    elif time.monotonic() - last_output > 1.0:
        os.write(master, b"\r")
        last_output = time.monotonic()
sys.exit(door.returncode if door.returncode >= 0 else 128 - door.returncode)
EOF
code=$?
if [ -s "$dump" ]; then
  # Text rows up to the blank line before the attribute rows, trailing blanks
  # and empty rows at the end dropped.
  sed '/^$/q' "$dump" | sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
else
  cat "$log" >&2
fi
exit "$code"
