#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking Twinfind need.
# Idempotent: packages already installed are left alone, and nothing is fetched when all are.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config clang clang-format
    # core libraries
    libicu-dev libxxhash-dev libssl-dev libsqlite3-dev
    # decoding pictures (libvips with its HEIF/AVIF module); libjpeg-turbo for the decoding
    # benchmark
    libvips-dev libheif-dev libjpeg62-turbo-dev
    # tests
    libgtest-dev libgmock-dev
    # desktop application
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libgl-dev libxkbcommon-dev adwaita-icon-theme shared-mime-info
    # Qt's own texts (file dialogs, Cancel, key names) in German
    qt6-translations-l10n
    # headless runs of the desktop application, its session-bus test, screenshots
    xvfb xauth dbus-daemon fonts-dejavu-core
    # extended attributes in test fixtures; an XFS image for the block-sharing test
    attr xfsprogs
    # icons drawn from the SVG, desktop file checks, the Debian package and its checks
    librsvg2-bin desktop-file-utils appstream dpkg-dev file lintian man-db groff-base
    # the shells whose completions the tests run
    zsh fish
    # the index example of the README, run by a test
    sqlite3
)
if [ "${1:-}" = "--bench" ]; then
    packages+=(hyperfine time jdupes rdfind fdupes rmlint liburing-dev)
    # similar pictures: the peers, the photographs of the labelled set and the tools making
    # its variants
    packages+=(findimagedupes dupeguru plasma-workspace-wallpapers gnome-backgrounds
               libvips-tools imagemagick fonts-dejavu-core libjpeg-turbo-progs)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ "${#missing[@]}" -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
