# Shared by scripts/run and scripts/test: installs the Debian packages that are
# missing, and only those.

quaverly_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgl-dev libtag1-dev
                libutf8proc-dev libxxhash-dev libdeflate-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev clang clang-format libclang-rt-14-dev
               fonts-dejavu-core locales desktop-file-utils appstream adwaita-qt6 cksfv)
package_packages=(dpkg-dev file lintian)
