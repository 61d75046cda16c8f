#!/usr/bin/env bash
# Formats each manual page as man(1) would, with every warning of groff and of man itself
# turned on, and fails on any: a warning is a page that shows wrong somewhere.
#
#   manual-page-warnings.sh PAGE...
set -euo pipefail

status=0
for page in "$@"; do
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || {
        echo "FAIL: man could not format $page" >&2
        status=1
    }
    if [ -n "$warnings" ]; then
        echo "FAIL: $page:" >&2
        echo "$warnings" >&2
        status=1
    fi
done
exit "$status"
