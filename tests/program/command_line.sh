#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Options, exit statuses and messages of the kavrek program, run without a
# terminal (as a script or a pipe would run it).
set -u
bin=$1
tmp=$(mktemp -d -p "${TEST_TMPDIR:-${TMPDIR:-/tmp}}")
trap 'rm -rf "$tmp"' EXIT
failures=0
passes=0
check() {  # name, expected status, actual status, condition
  if [[ $2 != "$3" ]] || ! eval "$4"; then
    echo "FAIL: $1 (status $3, expected $2)"
    sed 's/^/  out: /' "$tmp/out"
    sed 's/^/  err: /' "$tmp/err"
    failures=$((failures + 1))
  else
    echo "ok: $1"
    passes=$((passes + 1))
  fi
}

"$bin" --help >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
check "--help prints the usage on stdout" 0 $st 'grep -q "^Usage: kavrek" "$tmp/out" && [[ ! -s $tmp/err ]]'

# The help fits a terminal of 80 columns (79 and the cursor) in every
# language the program speaks: English, and each translation in po/.
help_languages=(C.UTF-8)
locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' && help_languages+=(de_DE.UTF-8) ||
  echo "note: no de_DE.UTF-8 locale here: the German help is not measured"
for lang in "${help_languages[@]}"; do
  LANGUAGE="" LC_ALL=$lang "$bin" --help >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
  check "--help in $lang fits 79 columns (its widest line: $(LC_ALL=C.UTF-8 wc -L <"$tmp/out"))" 0 $st \
    '(($(LC_ALL=C.UTF-8 wc -L <"$tmp/out") <= 79)) && (($(wc -l <"$tmp/out") > 10))'
done
LANGUAGE="" LC_ALL=de_DE.UTF-8 "$bin" --help >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
[[ ${#help_languages[@]} -lt 2 ]] ||
  check "--help in German is the German help" 0 $st 'grep -q "^Aufruf: kavrek" "$tmp/out"'

"$bin" --version >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
check "--version prints one line" 0 $st '[[ $(wc -l <"$tmp/out") -eq 1 ]] && grep -q "^kavrek [0-9]" "$tmp/out"'

"$bin" --frobnicate >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
check "an unknown option: a message and the usage on stderr" 2 $st \
  'grep -q "unknown option .--frobnicate." "$tmp/err" && grep -q "^Usage: kavrek" "$tmp/err" && [[ ! -s $tmp/out ]]'

# The values of --plain=: quiet, pictures or both; anything else is unknown.
for value in quiet pictures quiet,pictures pictures,quiet; do
  printf '{Down}{Down}\n' | "$bin" --plain="$value" --mute >"$tmp/out" 2>"$tmp/err"; st=$?
  check "--plain=$value plays" 0 $st 'grep -q "Beenden" "$tmp/out"'
done
printf '\n' | "$bin" --plain --mute >"$tmp/out" 2>"$tmp/err"; st=$?
check "--plain names the title picture" 0 $st 'grep -qx "\[Bild: Titelschriftzug »Kavrek«\]" "$tmp/out" && ! grep -q "(_)" "$tmp/out"'
printf '\n' | "$bin" --plain=pictures --mute >"$tmp/out" 2>"$tmp/err"; st=$?
check "--plain=pictures draws it" 0 $st '! grep -q "Bild:" "$tmp/out" && grep -q "(_)" "$tmp/out"'
for value in loud "quiet," ",quiet" "quiet,,pictures"; do
  "$bin" --plain="$value" --mute >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
  check "--plain=$value is unknown" 2 $st 'grep -q "unknown option" "$tmp/err"'
done

# The race's help is said when on, and only then.
printf '{Down}{Down}\n' | "$bin" --plain --mute --assist >"$tmp/out" 2>"$tmp/err"; st=$?
check "--assist is said in the text" 0 $st 'grep -q "^\[kavrek: refuelling help on" "$tmp/out"'
printf '{Down}{Down}\n' | "$bin" --plain --mute >"$tmp/out" 2>"$tmp/err"; st=$?
check "without --assist nothing is said of it" 0 $st '! grep -q "refuelling help" "$tmp/out"'

# The game's language: German unless English is chosen, in every form of
# the option; any other is refused with the usage.
for form in "--lang en" "--lang=en"; do
  # shellcheck disable=SC2086
  printf '\n' | "$bin" --plain --mute $form >"$tmp/out" 2>"$tmp/err"; st=$?
  check "$form plays in English" 0 $st 'grep -qx "\[Picture: title lettering .Kavrek.\]" "$tmp/out" && grep -q "^What now?" "$tmp/out"'
done
for form in "" "--lang de" "--lang=de"; do
  # shellcheck disable=SC2086
  printf '\n' | "$bin" --plain --mute $form >"$tmp/out" 2>"$tmp/err"; st=$?
  check "'$form' plays in German" 0 $st 'grep -qx "\[Bild: Titelschriftzug »Kavrek«\]" "$tmp/out" && grep -q "^Was nun?" "$tmp/out"'
done
for form in "--lang fr" "--lang=EN" "--lang="; do
  # shellcheck disable=SC2086
  "$bin" $form >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
  check "$form is refused" 2 $st 'grep -q "language" "$tmp/err" && grep -q "^Usage: kavrek" "$tmp/err" && [[ ! -s $tmp/out ]]'
done
"$bin" --lang >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
check "--lang without a language" 2 $st 'grep -q "needs a language (de, en)" "$tmp/err"'
# The program's messages follow the chosen language, whatever the locale.
LANG=de_DE.UTF-8 "$bin" --lang en --frobnicate >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
check "--lang en: English messages in a German locale" 2 $st 'grep -q "unknown option" "$tmp/err"'
LANG=C.UTF-8 "$bin" --frobnicate --lang de >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
check "--lang de: German messages in another locale" 2 $st 'grep -q "unbekannte Option" "$tmp/err"'

"$bin" --wav >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
check "--wav without a file name" 2 $st 'grep -q "needs a file name" "$tmp/err"'

# An empty name is no file either, however it is given: refused with the
# usage, before anything is played or written.
for name in --transcript --wav --record --replay; do
  for form in "$name ''" "$name=" "--mute $name '' --plain"; do
    eval "printf '\n' | \"\$bin\" $form" >"$tmp/out" 2>"$tmp/err"; st=$?
    check "$form: an empty file name is refused" 2 $st \
      'grep -qx "kavrek: $name needs a file name" "$tmp/err" && grep -q "^Usage: kavrek" "$tmp/err" && [[ ! -s $tmp/out ]]'
  done
done

# An option given twice, and one file named for two of the program's files
# (written over each other, or the recording replayed emptied): refused
# with the usage before the game starts, and no file touched.
printf 'keep\n' >"$tmp/kept"
ln -s "$tmp/kept" "$tmp/link"
twice=(
  "--transcript $tmp/a --transcript $tmp/b|--transcript is given twice"
  "--transcript=$tmp/a --transcript $tmp/b|--transcript is given twice"
  "--mute --assist --mute|--mute is given twice"
  "--plain --plain=quiet|--plain is given twice"
  "--record $tmp/a --record=$tmp/b|--record is given twice"
  "--record $tmp/t --transcript $tmp/t|--record and --transcript name the same file"
  "--transcript $tmp/t --wav $tmp/x/../t|--transcript and --wav name the same file"
  "--replay $tmp/kept --transcript $tmp/link|--replay and --transcript name the same file"
  "--record $tmp/kept --transcript $tmp/kept|--record and --transcript name the same file"
)
for row in "${twice[@]}"; do
  # shellcheck disable=SC2034  # says: read by the condition check evaluates
  IFS='|' read -r args says <<<"$row"
  # shellcheck disable=SC2086
  printf '\n' | "$bin" --plain $args >"$tmp/out" 2>"$tmp/err"; st=$?
  check "$args: refused" 2 $st \
    'grep -qF "kavrek: $says" "$tmp/err" && grep -q "^Usage: kavrek" "$tmp/err" && [[ ! -s $tmp/out ]] &&
     [[ ! -e $tmp/a && ! -e $tmp/b && ! -e $tmp/t && $(cat "$tmp/kept") == keep ]]'
done

# A script with what no key gives is refused there, with its line and
# column; the game takes the keys before it and ends there (status 1).
refused=(
  '\n1\n\001\n|line 3, column 1: a control character (1)'
  '\n\300\2121\n|line 2, column 1: a byte that begins no character'
  '\n1\303$|line 2, column 2: a character cut short'
)
for row in "${refused[@]}"; do
  IFS='|' read -r keys says <<<"$row"
  # shellcheck disable=SC2059  # the keys are the format: its escapes are the bytes
  printf "$keys" | "$bin" --plain --mute >"$tmp/out" 2>"$tmp/err"; st=$?
  check "a script refused at $says" 1 $st \
    'grep -qF "kavrek: the script of keys is refused at $says" "$tmp/err" && grep -q "Beenden" "$tmp/out"'
done

"$bin" --mute >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
check "not a terminal: one clear line, nothing else" 1 $st \
  '[[ $(wc -l <"$tmp/err") -eq 1 ]] && grep -q "needs a terminal" "$tmp/err" && [[ ! -s $tmp/out ]]'

# No display to show a window on: said at once, never an invisible window
# (nor when SDL is told to use a driver that shows nothing).
for driver in "" offscreen dummy; do
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$tmp" ${driver:+SDL_VIDEODRIVER=$driver} \
    timeout 10 "$bin" --window --mute >"$tmp/out" 2>"$tmp/err" </dev/null; st=$?
  check "--window without a display${driver:+ (SDL driver $driver)}: a clear message" 1 $st \
    'grep -q "cannot open a window: there is no display" "$tmp/err" && [[ ! -s $tmp/out ]]'
done

echo "$passes passed, $failures failed"
exit $(( failures > 0 ))
