#!/usr/bin/env bash
# Proves the set-up on a fresh Debian 12: builds a minimal root with debootstrap, installs only git
# in it, clones this repository there, runs ./test, then builds the Debian package and installs it
# with dpkg -i (plus apt-get -f install) and starts both programs once. Needs root (chroot).
# Usage: scripts/fresh-check.sh [ROOT_DIR]   (default /var/tmp/sermora-fresh-root, reused if present)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-/var/tmp/sermora-fresh-root}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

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

# The clone comes from a bundle of the current main, so the check sees exactly what is committed.
git -C "$top" bundle create "$root/tmp/repo.bundle" HEAD main
chroot "$root" /bin/bash -eu -o pipefail -c '
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq git >/dev/null
  rm -rf /tmp/checkout
  git clone -q -b main /tmp/repo.bundle /tmp/checkout
  cd /tmp/checkout
  ./test
  cmake --build build --target package
  dpkg -i build/sermora_*.deb || apt-get -f install -y
  dpkg -s sermora >/dev/null
  mkdir -p /tmp/office && cd /tmp/office
  touch CHECKAKA  # the mouse check is done, so Sermora opens on its main screen
  # Each installed program must come up on its first screen in an empty folder; each gets a tmux
  # server of its own.
  check_start() {
    tmux -L "fresh-$1" new-session -d -s fresh -x 80 -y 25 "$1"
    for _ in $(seq 50); do
      tmux -L "fresh-$1" capture-pane -p -t fresh | grep -q "$2" && break
      sleep 0.2
    done
    tmux -L "fresh-$1" capture-pane -p -t fresh | grep -q "$2" ||
      { tmux -L "fresh-$1" capture-pane -p -t fresh; exit 1; }
    tmux -L "fresh-$1" kill-server
  }
  check_start sermora Quit
  check_start deckrung "Report Menu"
'
echo "fresh-check: passed"
