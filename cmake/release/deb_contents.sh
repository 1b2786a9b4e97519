# Sourced by the release (release.sh) and by the test of the build tree's own package
# (tests/packaging/check_deb.sh): what a krelo Debian package holds, and what one does.

# The entries a package must hold, as deb_entries gives them: the program, its manual
# page, the copyright, the changelogs and lintian's overrides, with every folder above
# them; root owns all, folders and the program are 755, other files 644.
deb_contents() {
    local file folder path
    for file in usr/bin/krelo usr/share/man/man1/krelo.1.gz usr/share/doc/krelo/copyright \
        usr/share/doc/krelo/changelog.Debian.gz usr/share/doc/krelo/changelog.gz \
        usr/share/lintian/overrides/krelo; do
        folder=$file
        while [[ $folder == */* ]]; do
            folder=${folder%/*}
            echo "./$folder/"
        done
        echo "./$file"
    done | LC_ALL=C sort -u | while IFS= read -r path; do
        case $path in
            */) echo "drwxr-xr-x root/root $path" ;;
            ./usr/bin/krelo) echo "-rwxr-xr-x root/root $path" ;;
            *) echo "-rw-r--r-- root/root $path" ;;
        esac
    done
}

# Every entry of a package with its mode and owner, in the order of their paths.
deb_entries() {  # deb
    dpkg-deb -c "$1" | awk '{ print $1, $2, $6 }' | LC_ALL=C sort -k3
}
