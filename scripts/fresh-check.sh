#!/usr/bin/env bash
# Proves the set-up on a fresh Debian 12: builds a minimal root with debootstrap, installs only git
# in it, clones this repository there and follows the README literally: ./test, then ./run (in
# tmux: the first screen appears and Esc leaves, on the first start and again on the second);
# then builds the Debian package with make package (lintian checks it), installs it with dpkg -i
# (plus apt-get -f install) and starts each installed program once in a data folder of its own.
# Needs root (chroot) and a Debian mirror.
# Usage: scripts/fresh-check.sh [ROOT_DIR]   (default /var/tmp/sermora-fresh-root, reused if present)
#   FRESH_BRANCH=name  checks that branch instead of main; DEBIAN_MIRROR=url another mirror;
#   FRESH_SKIP_TESTS=1 builds with scripts/build.sh instead of running ./test (for a second look
#   at the rest once the suite has passed).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/var/tmp/sermora-fresh-root}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
branch=${FRESH_BRANCH:-main}

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check: run as root (it uses debootstrap and chroot)" >&2
  exit 1
fi
command -v debootstrap >/dev/null || apt-get install -y debootstrap
if [ ! -x "$root/bin/bash" ]; then
  debootstrap --variant=minbase bookworm "$root" "$mirror"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"

mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" || true; done
}
trap cleanup EXIT
for fs in proc sys dev dev/pts; do
  mkdir -p "$root/$fs"
  mount --bind "/$fs" "$root/$fs"
  mounted+=("$root/$fs")
done

# The clone comes from a bundle of the branch, so the check sees exactly what is committed.
git -C "$top" bundle create "$root/tmp/repo.bundle" "$branch"
chroot "$root" /usr/bin/env FRESH_BRANCH="$branch" FRESH_SKIP_TESTS="${FRESH_SKIP_TESTS:-0}" \
  /bin/bash -eu -o pipefail -c '
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq git >/dev/null
  rm -rf /tmp/checkout
  git clone -q -b "$FRESH_BRANCH" /tmp/repo.bundle /tmp/checkout
  cd /tmp/checkout

  # tui NAME FOLDER COMMAND TEXT SECONDS: runs COMMAND in FOLDER on a tmux server of its own,
  # waits up to SECONDS for TEXT (an extended regular expression) on the screen, presses Esc
  # and waits for the program to end. Prints the screen and fails when either does not happen.
  tui() {
    local name=$1 folder=$2 command=$3 text=$4 seconds=$5 server="fresh-$1"
    tmux -L "$server" new-session -d -s fresh -x 80 -y 25 -c "$folder" \
      "$command; echo \"exit status \$?\"; sleep 30"
    local i shown=""
    for ((i = 0; i < seconds * 5; i++)); do
      shown=$(tmux -L "$server" capture-pane -p -t fresh)
      grep -Eq "$text" <<<"$shown" && break
      sleep 0.2
    done
    if ! grep -Eq "$text" <<<"$shown"; then
      echo "fresh-check: $name: the first screen did not appear:"; echo "$shown"
      tmux -L "$server" kill-server; return 1
    fi
    tmux -L "$server" send-keys -t fresh Escape
    for ((i = 0; i < 50; i++)); do
      shown=$(tmux -L "$server" capture-pane -p -t fresh)
      grep -q "exit status" <<<"$shown" && break
      sleep 0.2
    done
    tmux -L "$server" kill-server
    if ! grep -q "exit status 0" <<<"$shown"; then
      echo "fresh-check: $name: Esc did not end the program normally:"; echo "$shown"
      return 1
    fi
    echo "fresh-check: $name: first screen seen, Esc left"
  }

  if [ "$FRESH_SKIP_TESTS" = 1 ]; then scripts/install-packages.sh && scripts/build.sh; else ./test; fi
  # The README first command, on a fresh clone and again on the second start. The first start
  # may ask about the mouse; either way Esc leaves.
  first="Test your mouse|Press ESC to exit"
  tui run-first /tmp/checkout ./run "$first" 300
  [ -d data ] && [ -e data/TAPES.DAT ] || { echo "fresh-check: ./run made no data/TAPES.DAT"; exit 1; }
  tui run-again /tmp/checkout ./run "Press ESC to exit" 120

  make package
  dpkg -i build/sermora_*.deb || apt-get -f install -y
  dpkg -s sermora >/dev/null
  [ -e /usr/share/man/man1/recfile.1.gz ] || { echo "fresh-check: recfile(1) is missing"; exit 1; }
  for program in sermora deckrung; do
    mkdir -p "/tmp/office-$program"
    touch "/tmp/office-$program/CHECKAKA"  # the mouse check is done: the main screen comes first
  done
  tui sermora /tmp/office-sermora sermora "Press ESC to exit" 30
  tui deckrung /tmp/office-deckrung deckrung "Report Menu" 30
'
echo "fresh-check: passed"
