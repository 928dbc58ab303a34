#!/bin/sh
# Ends the window with SIGTERM and checks that it wrote what it remembers
# and the settings file into the configuration folder it was given.
# usage: window_sigterm_test.sh KAVELO
set -u
d=$(mktemp -d) || exit 1
cd "$d" || exit 1
XDG_CONFIG_HOME="$d/config" QT_QPA_PLATFORM=offscreen "$1" --page pictures &
pid=$!
sleep 5
kill -TERM "$pid"
wait "$pid"
status=$?
result=0
[ "$status" -eq 0 ] || { echo "exit status $status"; result=1; }
grep -q '^page=1' "$d/config/kavelo/kavelo.conf" || { echo "no page in kavelo.conf"; result=1; }
[ -f "$d/config/kavelo/Kavelo.ini" ] || { echo "no Kavelo.ini"; result=1; }
[ ! -f "$d/Kavelo.ini" ] || { echo "Kavelo.ini in the current folder"; result=1; }
rm -rf "$d"
exit $result
