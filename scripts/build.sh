#!/usr/bin/env bash
# Installs what the build needs (only what is missing) and builds into build/: the program only,
# or with --tests the tests and benchmarks too.
#
#   scripts/build.sh [--tests] [--sanitize] [--no-build]
#
#   --tests     also the tests and benchmarks, and the packages the tests need (PostgreSQL 15,
#               the .xls reader xlrd, the PDF tools qpdf and poppler-utils, LibreOffice Calc to read
#               spreadsheet files back)
#   --sanitize  the tests built with AddressSanitizer and UndefinedBehaviorSanitizer, into
#               build-asan/ (implies --tests; default build type Debug)
#   --no-build  install only
#
# VOVOZIDIZADA_BUILD_TYPE overrides the CMake build type (default Release); VOVOZIDIZADA_JOBS the
# number of compile jobs (default: every core). Warnings are errors;
# a build folder configured with -DVOVOZIDIZADA_WERROR=OFF keeps that, except in CI.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

with_tests=false
sanitize=false
build=true
for arg in "$@"; do
    case $arg in
    --tests) with_tests=true ;;
    --sanitize)
        sanitize=true
        with_tests=true
        ;;
    --no-build) build=false ;;
    *)
        echo "usage: $0 [--tests] [--sanitize] [--no-build]" >&2
        exit 2
        ;;
    esac
done

packages=(build-essential cmake ccache qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libpq-dev libsqlite3-dev zlib1g-dev libjpeg-dev
    libqt6svg6 breeze-icon-theme xvfb xauth sqlite3 fonts-dejavu-core xdg-utils qt6-translations-l10n)
if $with_tests; then
    packages+=(postgresql-15 python3-xlrd qpdf poppler-utils libreoffice-calc-nogui)
fi

missing=()
for p in "${packages[@]}"; do
    if [[ $(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) != "install ok installed" ]]; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo=()
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "Missing packages (install them as root): ${missing[*]}" >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

$build || exit 0

# Absolute source paths would otherwise keep ccache from hitting across checkouts (CI's fresh clone).
export CCACHE_BASEDIR=$root

build_dir=$root/build
build_type=${VOVOZIDIZADA_BUILD_TYPE:-Release}
options=(-DBUILD_TESTING="$($with_tests && echo ON || echo OFF)")
if [[ ${CI:-} == true ]]; then
    options+=(-DVOVOZIDIZADA_WERROR=ON)
fi
if $sanitize; then
    build_dir=$root/build-asan
    build_type=${VOVOZIDIZADA_BUILD_TYPE:-Debug}
    options+=(-DVOVOZIDIZADA_SANITIZE=ON)
fi

cmake -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "${options[@]}"
cmake --build "$build_dir" -j"${VOVOZIDIZADA_JOBS:-$(nproc)}"
