# Sourced by scripts/setup and scripts/setup-windows, which build libraries from Debian's source
# packages: the archive's source lines, the unpacking of a source package, and the build of each
# library once. The sourcing script sets `deps`, the folder of the sources (src/), the build logs
# (build/) and the stamps of what is built (stamps/); `prefix`, where the libraries are installed;
# `platform_options`, the CMake options of the platform they are built for, and `curl_options`,
# those of its libcurl; `jobs` and `sudo`.

# apt-get source needs the source lines of the archive the machine already uses: the same addresses
# and suites as its binary lines, in a file of their own. Succeeds when the lines were there
# already; fails (status 1) when it added them and updated the package lists.
debian_source_lines() {
  local sources=/etc/apt/sources.list.d/vandrel-src.sources wanted
  wanted=$(sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources)
  [ -f "$sources" ] && [ "$(cat "$sources")" = "$wanted" ] && return 0
  echo "Adding Debian's source lines: $sources"
  printf '%s\n' "$wanted" | $sudo tee "$sources" >/dev/null
  # The file's earlier name, whose lines the new one repeats.
  $sudo rm -f /etc/apt/sources.list.d/vandrel-windows-src.sources
  $sudo apt-get update -qq
  return 1
}

# Unpacks Debian's source package $1 under $deps/src/$1 (once) and prints its folder. The newest
# version first; the main suite's where the newest has no source package on the mirror.
fetch() {
  local pkg=$1 dir=$deps/src/$1
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && { apt-get source -qq "$pkg" >/dev/null 2>&1 || apt-get source -qq "$pkg/bookworm" >/dev/null; })
    find "$dir" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' >"$dir/.unpacked"
  fi
  echo "$dir/$(cat "$dir/.unpacked")"
}

# Builds library $1 with the function build_$1 unless its stamp says it is built. Its output goes
# to a log, whose end is shown if it fails.
log=""
trap 'status=$?; [ $status -eq 0 ] || [ -z "$log" ] || { tail -n 40 "$log"; echo "failed: see $log"; }' EXIT
build() {
  local name=$1 start=$SECONDS
  mkdir -p "$deps/src" "$deps/build" "$deps/stamps"
  [ -f "$deps/stamps/$name" ] && return
  log=$deps/build/$name.log
  echo "Building $name"
  "build_$name" >"$log" 2>&1
  log=""
  touch "$deps/stamps/$name"
  echo "  $name: $((SECONDS - start)) s"
}

# A CMake project's static build and install into $prefix; the arguments are its options.
cmake_library() {
  local name=$1 src=$2
  shift 2
  rm -rf "$deps/build/$name"
  cmake -S "$src" -B "$deps/build/$name" -G Ninja "${platform_options[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_TESTING=OFF "$@"
  cmake --build "$deps/build/$name" -j "$jobs"
  cmake --install "$deps/build/$name"
}

# libcurl as the program uses it: HTTP and HTTPS, its two schemes, over OpenSSL, without NTLM,
# HTTP/2 or compressed answers, which it never asks for, and without certificates of its own, since
# the program names those it trusts (src/vandrel/trust_store.hpp).
build_curl() {
  local src
  src=$(fetch curl)
  cmake_library curl "$src" -DHTTP_ONLY=ON -DCURL_DISABLE_NTLM=ON -DCURL_USE_OPENSSL=ON -DBUILD_CURL_EXE=OFF \
    -DENABLE_MANUAL=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF \
    -DCURL_USE_LIBSSH2=OFF -DCURL_DISABLE_LDAP=ON -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none "${curl_options[@]}"
}

build_simdjson() {
  local src
  src=$(fetch simdjson)
  cmake_library simdjson "$src" -DSIMDJSON_DEVELOPER_MODE=OFF
}
