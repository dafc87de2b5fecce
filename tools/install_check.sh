#!/usr/bin/env bash
# Builds the Debian package from a finished build, checks it with lintian (pedantic, info
# tags too: nothing may be reported), unpacks it into a scratch root, and runs the installed
# programs from a folder outside the source tree: the renderer draws a sample, and the window
# (on a virtual display) draws one too. Then installs the build into a scratch ~/.local, as
# the README says, and checks that the man pages name the data folder installed there.
#
# Usage: install_check.sh BUILD_FOLDER SOURCE_FOLDER
# Exit codes: 0 passed, 1 failed.
set -u

build=$1
source=$2
scratch=$(mktemp -d)

# Every install, CPack's too, rewrites the build's list of installed files, which the README
# uses to uninstall: the list of the user's own last install is put back at the end.
manifest="$build/install_manifest.txt"
[ -f "$manifest" ] && cp -p "$manifest" "$scratch/manifest"
finish() {
    if [ -f "$scratch/manifest" ]; then
        cp -p "$scratch/manifest" "$manifest"
    else
        rm -f "$manifest"
    fi
    rm -rf "$scratch"
}
trap finish EXIT

fail() {
    echo "FAIL: $*"
    exit 1
}

# Validates the AppStream metainfo and checks that its launchable is the installed desktop
# entry and that its screenshot, kept in the tree, has the size it states.
check_metainfo() {
    local metainfo=$1
    if command -v appstreamcli >/dev/null 2>&1; then
        appstreamcli validate --no-net --pedantic "$metainfo" >"$scratch/appstream.log" 2>&1 ||
            { cat "$scratch/appstream.log"; fail "the metainfo does not validate"; }
    fi
    grep -q '<launchable type="desktop-id">io.github.ramivex.ramivex.desktop</launchable>' \
        "$metainfo" || fail "the metainfo's launchable is not the desktop entry"
    local size
    size=$(identify -format '%w %h' "$source/docs/screenshot.png") || fail "no docs/screenshot.png"
    grep -q "width=\"${size% *}\" height=\"${size#* }\"" "$metainfo" ||
        fail "docs/screenshot.png is ${size/ / x }, not the size the metainfo states"
}

# Prints the FILES section of a compressed man page.
man_files() { zcat "$1" | sed -n '/^\.SH FILES/,/^\.SH /p'; }

(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) \
    || { cat "$scratch/cpack.log"; fail "cpack could not build the package"; }
deb=$(ls "$scratch"/package/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb was built"
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 qt6-qpa-plugins libpng16-16; do
    case "$depends" in *"$needed"*) ;; *) fail "the package does not depend on $needed" ;; esac
done

command -v lintian >/dev/null 2>&1 || fail "lintian is not installed"
# Run as root, lintian says that it would rather not be: the one line that may come.
lintian --pedantic --display-info --display-experimental "$deb" 2>&1 |
    grep -v '^running with root privileges is not recommended!$' >"$scratch/lintian.log"
[ -s "$scratch/lintian.log" ] && { cat "$scratch/lintian.log"; fail "lintian reports the above"; }
echo "lintian: nothing to report"

root="$scratch/root"
dpkg-deb -x "$deb" "$root" || fail "the package does not unpack"
for file in usr/bin/ramivex usr/bin/ramivex-render \
    usr/share/ramivex/samples/koch-snowflake.rvl \
    usr/share/ramivex/lsystems.html usr/share/ramivex/ramivex.html \
    usr/share/ramivex/images/koch-snowflake.svg \
    usr/share/applications/io.github.ramivex.ramivex.desktop \
    usr/share/metainfo/io.github.ramivex.ramivex.metainfo.xml usr/share/mime/packages/ramivex.xml \
    usr/share/icons/hicolor/scalable/apps/ramivex.svg \
    usr/share/icons/hicolor/48x48/apps/ramivex.png \
    usr/share/icons/hicolor/256x256/apps/ramivex.png \
    usr/share/man/man1/ramivex.1.gz usr/share/man/man1/ramivex-render.1.gz \
    usr/share/doc/ramivex/copyright usr/share/doc/ramivex/changelog.Debian.gz; do
    [ -e "$root/$file" ] || fail "the package lacks /$file"
done
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$root/usr/share/applications/io.github.ramivex.ramivex.desktop" ||
        fail "desktop entry"
fi
check_metainfo "$root/usr/share/metainfo/io.github.ramivex.ramivex.metainfo.xml"

# The installed renderer, from an empty folder far from the source tree.
work="$scratch/work"
mkdir -p "$work"
case "$work" in "$source"*) fail "the scratch folder lies in the source tree" ;; esac
(cd "$work" && "$root/usr/bin/ramivex-render" -o picture.png \
    "$root/usr/share/ramivex/samples/dragon-curve.rvl") || fail "the installed renderer failed"
[ -s "$work/picture.png" ] || fail "the installed renderer wrote no picture"
echo "installed renderer: ok"

# The installed window, started in the installed data folder.
"$source/tools/real_window_check.sh" "$root/usr/bin/ramivex" "$root/usr/share/ramivex"
status=$?
[ $status -eq 0 ] || [ $status -eq 77 ] || fail "the installed window failed"
echo "installed window: ok"

# The man pages' footers name the version the programs print.
version=$("$root/usr/bin/ramivex-render" --version) || fail "the installed renderer has no version"
version=${version#ramivex-render }
for page in ramivex ramivex-render; do
    zcat "$root/usr/share/man/man1/$page.1.gz" | head -n 1 | grep -qF "\"Ramivex $version\"" ||
        fail "the footer of $page(1) does not say Ramivex $version"
done
echo "man page version: $version"

# Installed for one user, as the README says: the man pages name that data folder.
home="$scratch/home"
cmake --install "$build" --prefix "$home/.local" --strip >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "cmake --install into ~/.local failed"; }
for page in ramivex ramivex-render; do
    manual="$home/.local/share/man/man1/$page.1.gz"
    [ -s "$manual" ] || fail "no $manual"
    man_files "$manual" | grep -q "^\.I $home/.local/share/ramivex/samples/\$" ||
        fail "the FILES of $page(1) do not name $home/.local/share/ramivex"
    man_files "$root/usr/share/man/man1/$page.1.gz" | grep -q '^\.I /usr/share/ramivex/samples/$' ||
        fail "the FILES of the package's $page(1) do not name /usr/share/ramivex"
done
[ -x "$home/.local/bin/ramivex-render" ] || fail "no ramivex-render in ~/.local/bin"
"$home/.local/bin/ramivex-render" --check "$home/.local/share/ramivex/samples/koch-curve.rvl" ||
    fail "the renderer installed into ~/.local failed"
echo "installed into ~/.local: ok"
