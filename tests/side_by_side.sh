# Sourced by the scripts that run a build of the tool for another machine
# beside the native tool (windows_exe_test.sh under wine, big_endian_test.sh
# under qemu) and compare what the two leave. Each side runs in a folder of
# its own under $work, which the caller makes, named for the side. Bash, as
# its callers are.

# run_in SIDE SETUP COMMAND...: runs COMMAND in a fresh folder $work/SIDE,
# after the shell code SETUP there, with its standard output and error in
# the files stdout and stderr and its exit status in status. It may write
# $cap blocks of 1024 bytes (64 MiB unless the caller sets cap) and use 60 s
# of processor time, so that a broken build fails instead of filling the
# disk or running for ever.
run_in() {
    local dir=$work/$1 setup=$2
    shift 2
    rm -rf "$dir" && mkdir "$dir"
    [ -z "$setup" ] || (cd "$dir" && eval "$setup")
    local status=0
    (cd "$dir" && ulimit -f "${cap:-65536}" && ulimit -t 60 && "$@" >stdout 2>stderr) || status=$?
    echo "$status" >"$dir/status"
}

# What stands at a path, in words.
kind_of() {
    if [ -L "$1" ]; then
        echo "a link to $(readlink "$1")"
    elif [ -d "$1" ]; then
        echo "a folder"
    elif [ -f "$1" ]; then
        echo "a file of $(wc -c <"$1") bytes"
    elif [ -e "$1" ]; then
        echo "something else"
    else
        echo "nothing"
    fi
}

# same_on_both_sides SIDE SIDE PATH: whether the two sides left the same
# thing at PATH: nothing, folders, links to the same place, or files of the
# same bytes.
same_on_both_sides() {
    local one=$work/$1/$3 other=$work/$2/$3
    [ "$(kind_of "$one")" = "$(kind_of "$other")" ] || return 1
    [ -L "$one" ] || [ ! -f "$one" ] || cmp -s "$one" "$other"
}

# The offset, from 0, of the first byte where two files differ. cmp -l's
# lines are numbers alone, the same in every locale and in BSD's cmp: the
# first field of the first is the first differing byte's, counted from 1.
# cmp's own message is translated, and BSD's words it otherwise. Where no
# byte differs, one file is the other's start, and they part at its end.
first_difference() {
    local line fields
    line=$(cmp -l -- "$1" "$2" 2>/dev/null | head -n 1) || true
    if [ -n "$line" ]; then
        read -r -a fields <<<"$line"
        echo $((fields[0] - 1))
    else
        local one other
        one=$(wc -c <"$1") other=$(wc -c <"$2")
        echo $((one < other ? one : other))
    fi
}

# Standard input's bytes on one line: CR, LF and other controls escaped.
visible() {
    local hex text=""
    for hex in $(od -An -v -tx1); do
        case $hex in
        0d) text+='\r' ;;
        0a) text+='\n' ;;
        5c) text+='\\' ;;
        2? | [3-6]? | 7[0-9a-e]) text+=$(printf '%b' "\\x$hex") ;;
        *) text+="\\x$hex" ;;
        esac
    done
    printf '%s\n' "$text"
}

# show_difference SIDE SIDE PATH: says where the files the two sides left
# at PATH differ, with the bytes around the first difference.
show_difference() {
    local one=$work/$1/$3 other=$work/$2/$3
    local label_one label_other
    label_one=$(printf '%-8s' "$1:") label_other=$(printf '%-8s' "$2:")
    echo "  $1: $(kind_of "$one"); $2: $(kind_of "$other")"
    [ -f "$one" ] && [ -f "$other" ] && [ ! -L "$one" ] && [ ! -L "$other" ] || return 0
    local at from
    at=$(first_difference "$one" "$other")
    from=$((at > 48 ? at - 48 : 0))
    echo "  first difference at byte offset $at, after" \
        "\"$(tail -c +$((from + 1)) "$one" | head -c $((at - from)) | visible)\":"
    echo "    $label_one $(tail -c +$((at + 1)) "$one" | head -c 48 | visible)"
    echo "    $label_other $(tail -c +$((at + 1)) "$other" | head -c 48 | visible)"
}
