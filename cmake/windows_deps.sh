#!/usr/bin/env bash
# Builds the zip and tar library for the Windows build of meldor-pack:
# libarchive with zlib and xz's liblzma, cross-built with MinGW-w64 from
# Debian's source packages, static only, into PREFIX (default
# build-windows-deps/). The Windows preset finds PREFIX there. An existing
# PREFIX is kept as it is: delete it to build again.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath -m "${1:-build-windows-deps}")
if [ -e "$prefix/lib/libarchive.a" ]; then
  echo "windows deps: $prefix is there already"
  exit 0
fi
host=x86_64-w64-mingw32
jobs=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # apt fetches as its own user

# Debian's source packages, through a list of its own so that the
# machine's apt sources stay as they are.
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/src"
cat >"$work/apt/sources.list.d/deb-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt_options=(-o Dir::Etc::SourceParts="$work/apt/sources.list.d" -o Dir::Etc::SourceList=/dev/null
             -o Dir::State::Lists="$work/apt/lists")
apt-get "${apt_options[@]}" update -q
(cd "$work/src" && apt-get "${apt_options[@]}" source -q --download-only libarchive zlib xz-utils)
# Unpacked with Debian's patches (its security fixes among them).
for description in "$work"/src/*.dsc; do
  (cd "$work/src" && dpkg-source --no-check -x "$description" >/dev/null)
done
source_of() { find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -n 1; }

# zlib first: libarchive's configuration looks for it.
(cd "$(source_of zlib)" && CROSS_PREFIX=$host- ./configure --static --prefix="$prefix" >/dev/null &&
  make -j"$jobs" libz.a >/dev/null && make install >/dev/null)

(cd "$(source_of xz)" && ./configure -q --host=$host --prefix="$prefix" --disable-shared --enable-static \
  --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo --disable-scripts --disable-doc --disable-nls &&
  make -j"$jobs" >/dev/null && make install >/dev/null)

# Its check for zlib's WINAPI calling convention runs a program, which a
# cross build cannot: this zlib is built without it.
cmake -S "$(source_of libarchive)" -B "$work/libarchive-build" -DCMAKE_SYSTEM_NAME=Windows \
  -DCMAKE_SYSTEM_PROCESSOR=x86_64 -DCMAKE_C_COMPILER=$host-gcc-posix -DCMAKE_RC_COMPILER=$host-windres \
  -DCMAKE_FIND_ROOT_PATH="$prefix;/usr/$host" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
  -DENABLE_TEST=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_UNZIP=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_BZip2=OFF -DENABLE_LZ4=OFF \
  -DENABLE_ZSTD=OFF -DENABLE_LIBB2=OFF -DENABLE_LZO=OFF -DENABLE_CNG=OFF -DENABLE_ICONV=OFF \
  -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_PCREPOSIX=OFF -Wno-dev -DENABLE_ZLIB=ON -DENABLE_LZMA=ON \
  -DZLIB_WINAPI=OFF -DZLIB_WINAPI_WITH_LIB="$prefix/lib/libz.a" >/dev/null
cmake --build "$work/libarchive-build" -j"$jobs" --target archive_static >/dev/null
mkdir -p "$prefix/lib" "$prefix/include"
cp "$work/libarchive-build/libarchive/libarchive_static.a" "$prefix/lib/libarchive.a"
cp "$(source_of libarchive)"/libarchive/archive.h "$(source_of libarchive)"/libarchive/archive_entry.h "$prefix/include/"
echo "windows deps: built into $prefix"
