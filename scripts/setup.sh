#!/usr/bin/env bash
# Installs what the build, the application and the test suites need, from Debian and npm.
# Idempotent: installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake ninja-build g++ pkg-config libsqlite3-dev libwebkit2gtk-4.1-dev libsodium-dev
  libicu-dev libbrotli-dev nlohmann-json3-dev libgtest-dev libgmock-dev libx11-dev
  libegl-dev libgles-dev
  # running the window and its tests
  xvfb xauth openbox xdotool x11-utils imagemagick poppler-utils webkit2gtk-driver libgl1-mesa-dri fonts-dejavu-core
  fonts-noto-color-emoji
  dbus python3 python3-selenium sqlite3
  # reading the window's accessibility tree as a screen reader does
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus-x11
  # checking the Windows resource file
  binutils-mingw-w64-x86-64
  # page tests
  chromium nodejs npm
  # fuzzing and sanitizers
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    # A tool that is already on the machine from elsewhere (node, npm) counts as present.
    case "$p" in
      nodejs) command -v node >/dev/null 2>&1 && continue ;;
      npm) command -v npm >/dev/null 2>&1 && continue ;;
    esac
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q -o DPkg::Lock::Timeout=300
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=300 "${missing[@]}"
fi

# Front-end test tools, pinned by the committed lock file.
if [ -f tests/page/package-lock.json ]; then
  stamp=tests/page/node_modules/.lock-stamp
  if [ ! -f "$stamp" ] || ! cmp -s tests/page/package-lock.json "$stamp"; then
    (cd tests/page && npm ci --no-audit --no-fund --loglevel=error)
    cp tests/page/package-lock.json "$stamp"
  fi
fi
