#!/bin/sh
# Starts the window in a folder without Kavelo.ini, so that it reads the
# game folder from the one in its configuration folder, ends it with SIGTERM
# and checks that it wrote what it remembers and that settings file back.
# usage: window_sigterm_test.sh KAVELO
set -u
d=$(mktemp -d) || exit 1
cd "$d" || exit 1
# The game folder of an earlier run, kept in the configuration folder.
mkdir -p "$d/config/kavelo"
printf '%s\r\n' "$d/game/" > "$d/config/kavelo/Kavelo.ini"
XDG_CONFIG_HOME="$d/config" QT_QPA_PLATFORM=offscreen "$1" --page pictures &
pid=$!
sleep 5
kill -TERM "$pid"
wait "$pid"
status=$?
result=0
[ "$status" -eq 0 ] || { echo "exit status $status"; result=1; }
grep -q '^page=1' "$d/config/kavelo/kavelo.conf" || { echo "no page in kavelo.conf"; result=1; }
[ "$(cat "$d/config/kavelo/Kavelo.ini")" = "$(printf '%s\r' "$d/game/")" ] || { echo "Kavelo.ini lost its folder"; result=1; }
[ ! -f "$d/Kavelo.ini" ] || { echo "Kavelo.ini in the current folder"; result=1; }
rm -rf "$d"
exit $result
