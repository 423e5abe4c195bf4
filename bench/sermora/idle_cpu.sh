#!/usr/bin/env bash
# Processor time of Sermora sitting on its first screen over a catalog, in a real terminal
# (tmux), as a share of one core. The program waits for keys by blocking on the terminal, so
# this should stay far below 1%.
#
#   bench/sermora/idle_cpu.sh SERMORA_PROGRAM CATALOG_FOLDER [SECONDS]
set -euo pipefail
program=$(realpath "$1")
catalog=$(realpath "$2")
seconds=${3:-30}
session="sermora-idle-$$"
tmux new-session -d -s "$session" -x 100 -y 30 -c "$catalog" "TERM=xterm-256color $program"
trap 'tmux kill-session -t "$session" 2>/dev/null || true' EXIT
sleep 3  # start and first screen
pid=$(tmux list-panes -t "$session" -F '#{pane_pid}')
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "idle: %.3f s of processor time in %d s = %.3f%% of one core\n", t / hz, s, 100 * t / hz / s }'
tmux capture-pane -t "$session" -p | head -3
