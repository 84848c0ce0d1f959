#!/usr/bin/env bash
# The whole dialog under a real X server, used as a user uses it: sliders, typed values, a check
# box, the glue list, the colour dialog, a pad, zoom and pan, placing the sun, a tooltip, the
# info box, and OK. The picture written must equal a replay of the recorded action. Every step
# leaves a screenshot NN-step.png in E2E_OUT.
set -euo pipefail

: "${DISPLAY:?needs an X server}" "${CORVANTIX_BIN:?names the bin folder of a build}" "${E2E_OUT:?names a folder for results}"
here=$(cd "$(dirname "$0")" && pwd)
input="$here/../../samples/dusk-landscape.png"
corvantix="$CORVANTIX_BIN/corvantix"
mkdir -p "$E2E_OUT"
out="$E2E_OUT/whole-dialog-out.png" replay="$E2E_OUT/whole-dialog-replay.png" action="$E2E_OUT/whole-dialog-run.json"
rm -f "$out" "$replay" "$action" "$E2E_OUT"/[0-9][0-9]-*.png

pid=
scenario=whole-dialog click_pause=0.4
# shellcheck source=dialog-steps.bash
source "$here/dialog-steps.bash"

shots=0
shot() {  # the screen as the user sees it after a step
  shots=$((shots + 1))
  import -window root "$E2E_OUT/$(printf %02d "$shots")-$1.png"
}

drag() {  # from x1,y1 to x2,y2 in steps
  at "$1" "$2"; xdotool mousedown 1; sleep 0.1
  at $((($1 + $3) / 2)) $((($2 + $4) / 2)); sleep 0.1
  at "$3" "$4"; sleep 0.1
  xdotool mouseup 1; sleep 0.5
}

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

"$corvantix" apply "$input" "$replay" --action "$action" || fail "replaying the recorded action"
differing=$(compare -metric AE "$out" "$replay" null: 2>&1 || true)
[[ $differing == 0 ]] || fail "the dialog's picture and the replay differ in $differing pixels"

recorded() { jq -r --arg name "$1" '.parameters[] | select(.name == $name) | .value' "$action"; }
expect_recorded() {
  local value
  value=$(recorded "$1")
  [[ $value == "$2" ]] || fail "the action records $1 = $value, not $2"
}
expect_recorded "sun swirl count" 30
expect_recorded "halo red" 48
expect_recorded "halo green" 96
expect_recorded "halo blue" 255
[[ $(recorded "sun radius") != 38 ]] || fail "the slider drag did not change the sun's radius"
[[ $(recorded "glue") != sg01 ]] || fail "the glue mode was not picked"
echo "whole-dialog: ok, $shots screenshots"
