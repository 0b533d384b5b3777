# Shared by run.sh and test.sh: installs what the build needs and configures a build folder.
QV_PACKAGES="cmake g++ ninja-build ccache pkg-config libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev"

qv_install_packages() {
    local missing=()
    for p in $QV_PACKAGES "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# QV_JOBS caps the build and test jobs on a machine shared with other builds.
qv_jobs() {
    if [ -n "${QV_JOBS:-}" ]; then echo "$QV_JOBS"; else nproc 2>/dev/null || echo 2; fi
}
