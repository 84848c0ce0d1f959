#!/usr/bin/env bash
# Settings files and the PSD export under a real X server: a user changes the sun, saves the
# settings, resets, opens the file again (its thumbnail beside the list), exports a PSD and
# presses OK. The picture must equal the program's own run with the saved preset.
set -euo pipefail

: "${DISPLAY:?needs an X server}" "${CORVANTIX_BIN:?names the bin folder of a build}" "${E2E_OUT:?names a folder for results}"
here=$(cd "$(dirname "$0")" && pwd)
input="$here/../../samples/dusk-landscape.png"
corvantix="$CORVANTIX_BIN/corvantix"
files="$E2E_OUT/settings-files"
rm -rf "$files"
mkdir -p "$files"
out="$files/out.png" replay="$files/replay.png" preset="$files/warm.r4u" psd="$files/result.psd"

pid=
scenario=settings-files click_pause=0.3
# shellcheck source=dialog-steps.bash
source "$here/dialog-steps.bash"

XDG_CACHE_HOME="$E2E_OUT/cache" "$corvantix" apply "$input" "$out" --dialog 2>"$files/stderr" &
pid=$!
dialog=$(wait_for_window Corvantix "opening the dialog")
sleep 1
dialog_origin "$dialog"

click_at 268 22                  # the sun radius field
xdotool key ctrl+a; xdotool type 61
sleep 1.5                        # the typed value commits after a second

click_at 543 622                 # Save
wait_for_window "Save a settings file" "saving" >/dev/null
xdotool type --delay 10 "$files/warm"; xdotool key Return
wait_for_file "$preset" "saving"

click_at 303 622                 # Reset
click_at 463 622                 # Load
open=$(wait_for_window "Open a settings file" "loading")
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$open")"
xdotool mousemove $((X + 142)) $((Y + 71)) click 1   # the list's first entry, warm.r4u
sleep 0.7
import -window root "$E2E_OUT/settings-files-open.png"
xdotool mousemove $((X + 428)) $((Y + 359)) click 1    # Open
wait_for_no_window "Open a settings file" "loading"

click_at 623 622                 # the PSD export
wait_for_window "Save a PSD file" "exporting" >/dev/null
xdotool type --delay 10 "$files/result"; xdotool key Return
wait_for_file "$psd" "exporting"
wait_for_no_window "PSD file progress" "exporting"
[[ $(head -c 4 "$psd") == 8BPS ]] || fail "exporting: $psd is no PSD file"

click_at 905 622                 # OK
wait_for_exit "$pid" "pressing OK"
[[ $status -eq 0 ]] || fail "OK: exit $status ($(cat "$files/stderr"))"

"$corvantix" preset "$preset" | grep -qx '"sun radius" = 61' || fail "the preset does not hold the typed radius"
"$corvantix" apply "$input" "$replay" --preset "$preset" || fail "applying the preset"
expect_same_picture "$out" "$replay" "the preset's"
echo "settings-files: saved, opened again and exported; the picture equals the preset's"
