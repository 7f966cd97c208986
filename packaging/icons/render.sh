#!/usr/bin/env bash
# Renders the PNG icons from vorpass.svg; run it after changing the SVG and
# commit the PNGs (the build then needs no SVG renderer).
set -euo pipefail
cd "$(dirname "$0")"
# ImageMagick, on a fresh machine.
../../scripts/deps
# /usr/bin: ImageMagick itself, not a wrapper earlier on PATH.
convert=/usr/bin/convert
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$size"
    # Rasterised at four times the size, then scaled down: ImageMagick's own
    # SVG renderer fills shapes wrongly at very low densities.
    "$convert" -background none -density "$((72 * size * 4 / 128))" vorpass.svg \
        -resize "${size}x${size}" -depth 8 -strip \
        -define png:exclude-chunks=date,time "PNG32:$size/vorpass.png"
done
# The window's own icon sizes as raw RGBA too: the program shows them without
# decoding a PNG.
for size in 32 64; do
    "$convert" "$size/vorpass.png" -depth 8 "RGBA:$size/vorpass.rgba"
done
