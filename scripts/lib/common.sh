# Shared by the scripts: the project root, the number of jobs (KYRUT_JOBS,
# else every core), and installing the Debian packages a script needs when
# they are missing.

KYRUT_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
KYRUT_JOBS=${KYRUT_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The packages every build needs.
KYRUT_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libpng-dev libjpeg62-turbo-dev zlib1g-dev libdeflate-dev libisal-dev libspng-dev
    libgif-dev libwebp-dev
    libgtest-dev libgmock-dev)

# What building and checking the Debian packages (debian/, scripts/check-deb)
# needs besides, and the API reference (the docs target).
KYRUT_DEB_PACKAGES=(build-essential debhelper dpkg-dev fakeroot lintian binutils doxygen
    python3 groff-base adwaita-icon-theme git)

# kyrut_install_packages NAME...: installs those of the named Debian packages
# that dpkg does not list as installed.
kyrut_install_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
