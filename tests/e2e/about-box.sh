#!/usr/bin/env bash
# The About box from the command line: it shows, its website button hands the maker's address
# to the desktop's opener, and the command then ends successfully.
set -euo pipefail

website=$(sed -n 's/^CORVANTIX_WEBSITE:STRING=//p' "$CORVANTIX_BIN/../CMakeCache.txt")
[ -n "$website" ] || { echo "about-box: no CORVANTIX_WEBSITE in the build's cache" >&2; exit 1; }

# A stand-in opener that only records what it was asked to open, one argument a line.
opener="$E2E_OUT/opener"
mkdir -p "$opener"
cat >"$opener/xdg-open" <<STANDIN
#!/bin/sh
printf '%s\n' "\$@" >"$E2E_OUT/opened"
STANDIN
chmod +x "$opener/xdg-open"
rm -f "$E2E_OUT/opened"

about=""
start_about() {
  PATH="$opener:$PATH" "$CORVANTIX_BIN/corvantix" about --dialog >"$E2E_OUT/stdout" 2>"$E2E_OUT/stderr" &
  about=$!
}

# Waits up to 10 seconds for a visible window named $1; prints its id.
wait_for_window() {
  for _ in $(seq 100); do
    if window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) && [ -n "$window" ]; then
      echo "$window"
      return 0
    fi
    kill -0 "$about" 2>/dev/null || { echo "about-box: corvantix ended before '$1' showed" >&2; return 1; }
    sleep 0.1
  done
  echo "about-box: waiting for the window '$1' gave up after 10 s" >&2
  return 1
}

# Waits up to 10 seconds for corvantix to end; sets status to its exit code.
wait_for_exit() {
  for _ in $(seq 100); do
    kill -0 "$about" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$about" 2>/dev/null; then
    echo "about-box: the box did not close after $1" >&2
    return 1
  fi
  status=0
  wait "$about" || status=$?
}

start_about
window=$(wait_for_window About)
sleep 0.5  # the first paint
import -window root "$E2E_OUT/screen.png"
import -window "$window" "$E2E_OUT/about-box.png"

# The button fills the lower strip of the box: (17, 86) to (219, 100) in dialog units.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH / 2)) $((100 * 13 / 8 - 10)) click 1

# The box closes itself after opening the site, and corvantix ends.
wait_for_exit "its website button"
[ "$status" -eq 0 ] || { echo "about-box: corvantix about --dialog exited with $status" >&2; exit 1; }
opened=$(cat "$E2E_OUT/opened" 2>/dev/null || true)
[ "$opened" = "$website" ] || { echo "about-box: the opener got '$opened', not '$website'" >&2; exit 1; }
grep -qx 'name:     Corvantix...' "$E2E_OUT/stdout" || { echo "about-box: the text output is missing" >&2; exit 1; }
[ ! -s "$E2E_OUT/stderr" ] || { echo "about-box: corvantix wrote to standard error:" >&2; cat "$E2E_OUT/stderr" >&2; exit 1; }

# Escape closes it too (the box has the keyboard focus without a window manager), opening nothing.
rm -f "$E2E_OUT/opened"
start_about
window=$(wait_for_window About)
xdotool key Escape
wait_for_exit Escape
[ "$status" -eq 0 ] || { echo "about-box: closed by Escape, corvantix exited with $status" >&2; exit 1; }
[ ! -e "$E2E_OUT/opened" ] || { echo "about-box: Escape opened $(cat "$E2E_OUT/opened")" >&2; exit 1; }
echo "about-box: the website button opened $opened; Escape closed the box"
