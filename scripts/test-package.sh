#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh made: lintian finds nothing to fault (no
# error, no warning), every file lands where Debian and the desktops look for it, the
# changelog and the metainfo name the package's version, and the programs unpacked into a
# scratch root run: --version answers, and a search finds the one pair of twins.
#
#   scripts/test-package.sh [PACKAGE.deb]      (default: the one in build-release/)
set -euo pipefail
if [ $# -gt 0 ]; then
    deb=$(realpath "$1")
fi
cd "$(dirname "$0")/.."

if [ $# -eq 0 ]; then
    shopt -s nullglob
    debs=(build-release/twinfind_*.deb)
    if [ "${#debs[@]}" -ne 1 ]; then
        echo "test-package: expected one build-release/twinfind_*.deb, found ${#debs[@]};" \
            "run scripts/package.sh" >&2
        exit 1
    fi
    deb=${debs[0]}
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "twinfind_${version}_${arch}.deb" ] ||
    fail "the package is named $(basename "$deb"), not twinfind_${version}_${arch}.deb"

# The control fields that make it a package like any other.
for field in Section:utils Priority:optional Homepage: Maintainer: Description: Depends:; do
    value=$(dpkg-deb -f "$deb" "${field%%:*}")
    [ -n "$value" ] || fail "the control field ${field%%:*} is empty"
    [ -z "${field#*:}" ] || [ "$value" = "${field#*:}" ] ||
        fail "${field%%:*} is '$value', not '${field#*:}'"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libicu libqt6widgets6 libxxhash libsqlite3; do
    [[ $depends == *"$library"* ]] || fail "Depends does not name $library: $depends"
done

files=(
    usr/bin/twinfind
    usr/bin/twinfind-gui
    usr/share/man/man1/twinfind.1.gz
    usr/share/man/man1/twinfind-gui.1.gz
    usr/share/bash-completion/completions/twinfind
    usr/share/bash-completion/completions/twinfind-gui
    usr/share/zsh/vendor-completions/_twinfind
    usr/share/fish/vendor_completions.d/twinfind.fish
    usr/share/fish/vendor_completions.d/twinfind-gui.fish
    usr/share/applications/org.twinfind.Twinfind.desktop
    usr/share/metainfo/org.twinfind.Twinfind.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/org.twinfind.Twinfind.svg
    usr/share/doc/twinfind/copyright
    usr/share/doc/twinfind/changelog.gz
)
for file in "${files[@]}"; do
    [ -f "$root/$file" ] || fail "the package lacks /$file"
done
for size in 16 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/org.twinfind.Twinfind.png"
    if [ ! -f "$icon" ]; then
        fail "the package lacks the ${size}x${size} icon"
    elif ! file "$icon" | grep -q "PNG image data, $size x $size,"; then
        fail "the ${size}x${size} icon is $(file -b "$icon")"
    fi
done

changelog_version=$(zcat "$root/usr/share/doc/twinfind/changelog.gz" | sed -n '1s/^twinfind (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] ||
    fail "the changelog's newest entry is '$changelog_version', the package's version $version:" \
        "add an entry to packaging/changelog"
grep -q "<release version=\"$version\"" \
    "$root/usr/share/metainfo/org.twinfind.Twinfind.metainfo.xml" ||
    fail "the metainfo has no release $version: add one to desktop/org.twinfind.Twinfind.metainfo.xml"

# The programs from the scratch root, with the system's libraries; no display is needed for
# either answer.
for program in twinfind twinfind-gui; do
    answer=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/$program" --version) ||
        fail "$program --version failed"
    [ "$answer" = "$program $version" ] ||
        fail "$program --version says '$answer', not '$program $version'"
done
tree="$root/tree"
mkdir -p "$tree/a" "$tree/b"
printf 'the same bytes\n' >"$tree/a/one"
printf 'the same bytes\n' >"$tree/b/two"
printf 'other bytes\n' >"$tree/b/three"
found=$("$root/usr/bin/twinfind" "$tree" 2>/dev/null | sort) || fail "twinfind failed on $tree"
expected=$(printf '\n%s\n%s' "$tree/a/one" "$tree/b/two")
[ "$found" = "$expected" ] || fail "twinfind found: $found"

echo "lintian $(basename "$deb"):"
status=0
report=$(lintian --fail-on error,warning "$deb" 2>&1) || status=$?
# Running as root draws a note from lintian, not a finding.
report=$(grep -v '^running with root privileges' <<<"$report" || true)
[ -z "$report" ] || echo "$report"
[ "$status" -eq 0 ] || fail "lintian reports errors or warnings (above)"

if [ "$failures" -gt 0 ]; then
    echo "test-package: $failures check(s) failed on $deb" >&2
    exit 1
fi
echo "test-package: $deb installs and runs"
