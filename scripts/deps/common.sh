# Shared by the scripts that cross-build a library from its Debian source package.
# Sources come from the main archive through a deb-src entry added for the purpose.
ensure_deb_src() {
  local list=/etc/apt/sources.list.d/corvex-deb-src.sources
  if [ ! -f "$list" ]; then
    cat >"$list" <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    apt-get update -qq
  fi
  command -v dpkg-source >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq dpkg-dev >/dev/null
}

# fetch_source PACKAGE VERSION DEST: unpacks the upstream source into DEST.
fetch_source() {
  local pkg=$1 ver=$2 dest=$3
  local tmp
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source -qq --download-only "$pkg=$ver" >/dev/null 2>&1) || {
    apt-get update -qq
    (cd "$tmp" && apt-get source -qq --download-only "$pkg=$ver" >/dev/null)
  }
  mkdir -p "$dest"
  tar -xf "$tmp"/"${pkg}"_*.orig.tar.* -C "$dest" --strip-components=1
  rm -rf "$tmp"
}
