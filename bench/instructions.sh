# Sourced by the benchmark scripts.
#
# instructions DIR COMMAND [ARG...] runs the command in folder DIR under
# valgrind's callgrind and prints how many instructions the whole process
# ran, the dynamic loader's included. The environment is emptied first, so
# that the count does not depend on the caller's: for one binary, its
# arguments and the files it meets, the count is the same on every run,
# however busy the machine. A command that fails stops the script.
instructions() {
    local dir=$1 log status=0
    shift
    command -v valgrind >/dev/null || { echo "needs valgrind (Debian: apt-get install valgrind)" >&2; exit 1; }
    log=$(mktemp)
    (cd "$dir" && env -i "$(command -v valgrind)" --tool=callgrind --callgrind-out-file=/dev/null \
        "$@" >/dev/null 2>"$log") || status=$?
    if [ "$status" -ne 0 ] || ! grep -q 'Collected : ' "$log"; then
        cat "$log" >&2
        rm -f "$log"
        echo "'$*' under callgrind failed (status $status)" >&2
        exit 1
    fi
    sed -n 's/.*Collected : //p' "$log"
    rm -f "$log"
}
