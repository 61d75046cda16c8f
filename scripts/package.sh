#!/usr/bin/env bash
# Makes the Debian package: a release build in build-release/ with Debian's hardening flags,
# then twinfind_VERSION_ARCH.deb there through CPack, its library dependencies worked out by
# dpkg-shlibdeps. Installs the Debian packages it needs first. PACKAGE_BUILD_DIR names another
# build folder.
#
#   bash scripts/package.sh && sudo apt install ./build-release/twinfind_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${PACKAGE_BUILD_DIR:-build-release}
# The flags Debian builds its own packages with, all hardening on; without -g, as the
# package's programs are stripped anyway.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CFLAGS_MAINT_STRIP=-g DEB_CXXFLAGS_MAINT_STRIP=-g
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTWINFIND_GUI=ON -DTWINFIND_TESTS=OFF -DTWINFIND_FUZZ=OFF \
    -DTWINFIND_SANITIZE=OFF -DTWINFIND_TSAN=OFF \
    -DCMAKE_C_FLAGS="$cppflags $(dpkg-buildflags --get CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$cppflags $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$build"

# One package in the folder, so that ./build-release/twinfind_*.deb names it.
rm -f "$build"/twinfind_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/twinfind_*.deb
