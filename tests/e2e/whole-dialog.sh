#!/usr/bin/env bash
# The whole dialog under a real X server, used as a user uses it: sliders, typed values, a check
# box, the glue list, the colour dialog, a pad, zoom and pan, placing the sun, a memory dot
# stored and recalled, Dice and Undo, a preset saved and opened again, a PSD export, tooltips,
# the info box, and OK. The picture written must equal a replay of the recorded action and the
# saved preset's own run; the PSD has one layer of the picture's size; the kept dot is there
# when the dialog opens again. Every step leaves a screenshot NN-step.png in E2E_OUT.
set -euo pipefail

: "${DISPLAY:?needs an X server}" "${CORVANTIX_BIN:?names the bin folder of a build}" "${E2E_OUT:?names a folder for results}"
here=$(cd "$(dirname "$0")" && pwd)
input="$here/../../samples/dusk-landscape.png"
corvantix="$CORVANTIX_BIN/corvantix"
mkdir -p "$E2E_OUT"
out="$E2E_OUT/whole-dialog-out.png" replay="$E2E_OUT/whole-dialog-replay.png" action="$E2E_OUT/whole-dialog-run.json"
presets="$E2E_OUT/presets" preset="$E2E_OUT/presets/kept-look.r4u" psd="$E2E_OUT/whole-dialog.psd"
from_preset="$E2E_OUT/whole-dialog-preset.png"
rm -rf "$out" "$replay" "$action" "$presets" "$psd" "$from_preset" "$E2E_OUT"/[0-9][0-9]-*.png
mkdir -p "$presets"

pid=
scenario=whole-dialog click_pause=0.4
# shellcheck source=dialog-steps.bash
source "$here/dialog-steps.bash"
use_private_cache

shots=0
shot() {  # the screen as the user sees it after a step
  shots=$((shots + 1))
  import -window root "$E2E_OUT/$(printf %02d "$shots")-$1.png"
}

# A part of the dialog's face as a picture: crop NAME LEFT TOP WIDTH HEIGHT (client pixels).
crop() {
  import -window root -crop "$4x$5+$((origin_x + $2))+$((origin_y + $3))" +repage "$E2E_OUT/$1.png"
}
differing() { compare -metric AE "$E2E_OUT/$1.png" "$E2E_OUT/$2.png" null: 2>&1 || true; }

# Rests the pointer on (x, y) until a tooltip shows below it; fails naming the step otherwise.
# The tip is the only thing that changes there while the pointer rests.
hover_until_tip() {
  local x=$1 y=$2 step=$3 region before changed
  region="400x80+$((origin_x + x - 40))+$((origin_y + y + 4))"
  at "$x" "$y"; sleep 0.1
  before="$E2E_OUT/tip-before.png"
  import -window root -crop "$region" +repage "$before"
  for _ in $(seq 30); do
    sleep 0.1
    changed=$(import -window root -crop "$region" +repage png:- | compare -metric AE "$before" - null: 2>&1 || true)
    [[ $changed =~ ^[0-9]+$ && $changed -gt 200 ]] && { sleep 0.3; return; }
  done
  fail "$step: no tooltip after the pointer rested 3 s"
}

"$corvantix" apply "$input" "$out" --dialog --record "$action" 2>"$E2E_OUT/whole-dialog.err" &
pid=$!
dialog=$(wait_for_window Corvantix "opening the dialog")
sleep 1
dialog_origin "$dialog"
shot opened

drag 150 25 205 25               # the sun's radius slider
shot sun-radius
click_at 268 66                  # the swirl-count value field
xdotool key ctrl+a; xdotool type 30
sleep 1.5                        # the typed value commits after a second
shot typed-swirl-count
click_at 304 113                 # "Vortices"
shot vortices
click_at 180 574                 # the glue list opens
xdotool key Down Down Return
sleep 0.5
shot glue
click_at 303 519                 # the halo's colour swatch
wait_for_window "Select Color" "opening the colour dialog" >/dev/null
shot colour-dialog
xdotool key alt+h ctrl+a; xdotool type '#3060ff'; xdotool key Return
wait_for_no_window "Select Color" "closing the colour dialog"
shot halo-colour
drag 336 272 352 252             # the pad of the flares
shot pad
click_at 711 398                 # zoom in: 100 %
shot zoomed-in
drag 700 250 640 210             # pan the zoomed preview
shot panned
click_at 560 150                 # a click without a drag puts the sun there
shot sun-placed

click_at "$dot5_x" "$dot5_y"     # an empty dot: the look goes into it, kept
shot dot-stored
expect_dot_picture "$E2E_OUT/$(printf %02d "$shots")-dot-stored.png" 208 "storing a dot (orange circle)"
crop stored-look 70 10 180 580   # the sliders of the stored look (a field shows its caret, a pad rounds through the file)
click_at 268 22                  # the sun radius value field
xdotool key ctrl+a; xdotool type 90
sleep 1.5
shot changed
click_at "$dot5_x" "$dot5_y"     # the full dot: its look comes back
shot dot-recalled
crop recalled-look 70 10 180 580
[[ $(differing stored-look recalled-look) == 0 ]] || fail "recalling the dot: the controls differ from the stored look"

click_at 143 622                 # Dice
shot dice
crop dice-look 70 10 180 580
[[ $(differing stored-look dice-look) != 0 ]] || fail "Dice changed no control"
click_at 223 622                 # Undo
shot undo
crop undone-look 70 10 180 580
[[ $(differing stored-look undone-look) == 0 ]] || fail "Undo after Dice: the controls differ from the look before"

click_at 543 622                 # Save
wait_for_window "Save a settings file" "saving a preset" >/dev/null
shot save-dialog
xdotool type --delay 10 "${preset%.r4u}"; xdotool key Return
wait_for_file "$preset" "saving a preset"
wait_for_no_window "Save a settings file" "saving a preset"
click_at 303 622                 # Reset
shot reset
click_at 463 622                 # Load
open=$(wait_for_window "Open a settings file" "opening the preset")
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$open")"
xdotool mousemove $((X + 142)) $((Y + 71)) click 1   # the list's only entry, beside its thumbnail
sleep 0.7
shot open-dialog
xdotool mousemove $((X + 428)) $((Y + 359)) click 1  # Open
wait_for_no_window "Open a settings file" "opening the preset"
sleep 0.5
shot preset-opened
crop opened-look 70 10 180 580
[[ $(differing stored-look opened-look) == 0 ]] || fail "opening the preset: the controls differ from the saved look"

click_at 623 622                 # the PSD export
wait_for_window "Save a PSD file" "exporting a PSD" >/dev/null
xdotool type --delay 10 "${psd%.psd}"; xdotool key Return
wait_for_file "$psd" "exporting a PSD"
wait_for_no_window "PSD file progress" "exporting a PSD"
shot psd-exported

hover_until_tip 143 622 "resting on the Dice button"
shot tooltip
at 180 25                        # onto a slider the dialog draws: its own tip follows
hover_until_tip 180 25 "resting on the sun's radius slider"
shot tooltip-slider

click_at 430 400                 # the info button
info=$(wait_for_window Info "opening the info box")
sleep 0.5
shot info-box
click_at 430 400                 # a second click opens no second box
[[ $(xdotool search --onlyvisible --name '^Info$' | wc -l) -eq 1 ]] || fail "the info button opened a second box"
xdotool windowfocus --sync "$info" key Escape
wait_for_no_window Info "closing the info box"
shot info-closed

click_at 906 622                 # OK
wait_for_exit "$pid" "pressing OK"
shot closed
[[ $status -eq 0 ]] || fail "OK: exit $status ($(cat "$E2E_OUT/whole-dialog.err"))"
[[ -s $out && -s $action ]] || fail "OK: the picture or the action file was not written"

expect_replay_matches

expect_recorded "sun swirl count" 30
expect_recorded "halo red" 48
expect_recorded "halo green" 96
expect_recorded "halo blue" 255
[[ $(recorded "sun radius") != 38 ]] || fail "the slider drag did not change the sun's radius"
[[ $(recorded "glue") != sg01 ]] || fail "the glue mode was not picked"

"$corvantix" apply "$input" "$from_preset" --preset "$preset" || fail "applying the saved preset"
expect_same_picture "$out" "$from_preset" "the saved preset's"

# ImageMagick reads the merged picture, then each layer: one, of the picture's size.
size=$(identify -format '%wx%h' "$input")
frames=$(identify -format '%wx%h\n' "$psd" 2>"$E2E_OUT/identify.err") || fail "ImageMagick cannot read the PSD"
[[ $frames == "$size"$'\n'"$size" ]] || fail "the PSD holds $(echo "$frames" | tr '\n' ' ')- not one layer of $size"

"$corvantix" apply "$input" "$E2E_OUT/whole-dialog-again.png" --dialog 2>"$E2E_OUT/whole-dialog-again.err" &
pid=$!
dialog=$(wait_for_window Corvantix "opening the dialog again")
sleep 1
dialog_origin "$dialog"
shot opened-again
expect_dot_picture "$E2E_OUT/$(printf %02d "$shots")-opened-again.png" 215 "the next run (blue-grey circle)"
click_at 730 622                 # Cancel
wait_for_exit "$pid" "pressing Cancel"
[[ $status -eq 130 ]] || fail "Cancel: exit $status, not 130"
echo "whole-dialog: ok, $shots screenshots"
