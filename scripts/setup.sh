#!/usr/bin/env bash
# Installs, from Debian's own packages, whatever the build and the tests need
# and this machine lacks. Runs as root (or through sudo) without questions.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libpng-dev zlib1g-dev libdeflate-dev   # libdeflate: frames written to disk
    libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2
    libsdl2-dev libegl-dev libgl-dev libglu1-mesa libegl-mesa0 libgl1-mesa-dri
    mesa-vulkan-drivers         # lavapipe, the Vulkan device under zink in the GL tests
    libimgui-dev
    xvfb xdotool x11-apps imagemagick   # the editor's window tests: a display, input, screenshots
    libvorbis-dev libogg-dev
    libtinyobjloader-dev
    ffmpeg                      # export encodes through the ffmpeg program
    parallel slurm-wlm munge    # the split export's scripts, and the one-node cluster its test starts
    clang libclang-rt-14-dev llvm
    dpkg-dev file               # cpack's Debian package: dpkg-shlibdeps, and file to find the programs
    man-db desktop-file-utils   # the package test reads the manual page and checks the desktop entry
    xvfb xdotool x11-apps       # the player in an X11 window: a virtual screen, Escape typed, xwd
    weston libwayland-egl1      # and on Wayland, through weston shown on that screen
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
