#!/usr/bin/env bash
# A print queue for the printing tests: `start DIR` runs cupsd (as root) with its own
# configuration in DIR, keeping every job's file, and adds the PDF printer "PDF" as the default;
# `stop DIR` ends that cupsd by its pid. Where no cupsd can be started (not root, CUPS not
# installed), start writes DIR/unavailable and the tests that need the queue skip, except under
# CI, where that is a failure.
set -uo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}
mkdir -p "$dir"

running() { lpstat -r 2>/dev/null | grep -q "scheduler is running"; }

unavailable() {
    echo "$1" >"$dir/unavailable"
    echo "cups fixture: $1" >&2
    if [[ "${CI:-}" == "true" ]]; then
        exit 1
    fi
    exit 0
}

case "$cmd" in
start)
    rm -f "$dir/unavailable" "$dir/cupsd.pid"
    [[ $(id -u) -eq 0 ]] || unavailable "not root: no print queue"
    [[ -x /usr/sbin/cupsd ]] || unavailable "cupsd is not installed"
    if running; then
        unavailable "a print scheduler is running already; not touching it"
    fi
    conf="$dir/conf"
    rm -rf "$conf"
    mkdir -p "$conf" /run/cups
    cp -r /etc/cups/. "$conf/"
    rm -f "$conf/printers.conf" "$conf/classes.conf"
    {
        grep -v -E '^(PreserveJobFiles|PreserveJobHistory|MaxJobs)' /etc/cups/cupsd.conf
        echo "PreserveJobFiles Yes"
        echo "PreserveJobHistory Yes"
    } >"$conf/cupsd.conf"
    sed -i "s#^ServerRoot .*##" "$conf/cups-files.conf"
    echo "ServerRoot $conf" >>"$conf/cups-files.conf"
    /usr/sbin/cupsd -f -c "$conf/cupsd.conf" -s "$conf/cups-files.conf" >"$dir/cupsd.log" 2>&1 &
    echo $! >"$dir/cupsd.pid"
    for _ in $(seq 1 80); do
        running && break
        sleep 0.25
    done
    running || unavailable "cupsd did not start (see $dir/cupsd.log)"
    lpadmin -p PDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >>"$dir/cupsd.log" 2>&1 &&
        lpadmin -d PDF >>"$dir/cupsd.log" 2>&1 || unavailable "the PDF printer could not be added"
    echo "cups fixture: cupsd $(cat "$dir/cupsd.pid") with printer PDF"
    ;;
stop)
    if [[ -f "$dir/cupsd.pid" ]]; then
        pid=$(cat "$dir/cupsd.pid")
        kill "$pid" 2>/dev/null
        for _ in $(seq 1 40); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.25
        done
        kill -9 "$pid" 2>/dev/null
        rm -f "$dir/cupsd.pid"
    fi
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
exit 0
