#!/usr/bin/env bash
# Idle cost of a program's main screen: starts it in a private tmux server in a fresh data
# folder, lets it settle, then counts its voluntary context switches (each one a wake-up from
# a wait) and its processor time over a span of seconds.
#
#   bench/idle_wakeups.sh [PROGRAM] [SECONDS]     (default build/bin/sermora, 10 s)
set -euo pipefail
program=$(realpath "${1:-build/bin/sermora}")
seconds=${2:-10}
folder=$(mktemp -d)
socket=idle-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$folder"' EXIT
touch "$folder/CHECKAKA"  # the first-start mouse check is not the main screen
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "cd '$folder' && TERM=xterm-256color LANG=C.UTF-8 exec '$program'"
sleep 3
pid=$(tmux -L "$socket" display-message -p '#{pane_pid}')
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status"; }
cpu() { awk '{print $1}' "/proc/$pid/schedstat"; }  # nanoseconds on a processor
s0=$(switches) c0=$(cpu)
sleep "$seconds"
s1=$(switches) c1=$(cpu)
awk -v s=$((s1 - s0)) -v c=$((c1 - c0)) -v t="$seconds" 'BEGIN {
  printf "wake-ups per second: %.1f\nprocessor time: %.4f %% of a core\n", s / t, 100 * c / 1e9 / t
}'
