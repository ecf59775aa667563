#!/bin/sh
# Replaces a folder install of Vantrell with a new one.
#
#   SparkPlugHelper.sh <install> <place in the Trash> <new install>
#
# Prints one word: OK when the new install stands at <install> (the old one then goes to the
# place in the Trash, whose record the caller has written), UNAUTHORIZED when the user may not
# change the install, ERROR when it could not be replaced. After UNAUTHORIZED or ERROR the old
# install is where it was and works as before. Every path is an argument of its own; nothing is
# ever run through a shell string.
set -u

answer() {
    printf '%s\n' "$1"
    exit 0
}

# Removes a half-made copy, also one with read-only folders in it.
discard() {
    chmod -R u+w -- "$1" 2>/dev/null
    rm -rf -- "$1"
}

[ "$#" -eq 3 ] || answer ERROR
old=$1
trash=$2
new=$3
case $old in /*) ;; *) answer ERROR ;; esac
case $trash in /*) ;; *) answer ERROR ;; esac
[ -d "$old" ] && [ ! -L "$old" ] || answer ERROR
[ -d "$new" ] || answer ERROR
[ ! -e "$trash" ] && [ ! -L "$trash" ] || answer ERROR

parent=$(dirname -- "$old")
name=$(basename -- "$old")
[ -w "$parent" ] && [ -w "$old" ] || answer UNAUTHORIZED

# The new install is copied beside the old one first, so the swap below is two renames within
# one folder and a failed copy changes nothing.
stage=$(mktemp -d "$parent/.$name.new.XXXXXX") || answer ERROR
if ! cp -R -p -- "$new/." "$stage/"; then
    discard "$stage"
    answer ERROR
fi
chmod --reference="$old" -- "$stage" 2>/dev/null

aside=$(mktemp -d "$parent/.$name.old.XXXXXX") || {
    discard "$stage"
    answer ERROR
}
if ! mv -- "$old" "$aside/$name"; then
    discard "$stage"
    rmdir -- "$aside"
    answer ERROR
fi
if ! mv -- "$stage" "$old"; then
    mv -- "$aside/$name" "$old"
    rmdir -- "$aside"
    discard "$stage"
    answer ERROR
fi

# Only now that the new install is in place does the old one go to the Trash.
mkdir -p -- "$(dirname -- "$trash")" && mv -- "$aside/$name" "$trash" && rmdir -- "$aside"
answer OK
