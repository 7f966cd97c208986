#!/usr/bin/env bash
# Runs one command (a Qt test) on a private Xvfb, without a window manager
# unless --wm comes first.
source "$(dirname "$0")/lib.sh"
if [ "${1:-}" = "--wm" ]; then shift; x_start; else x_start --no-wm; fi
"$@"
