#!/usr/bin/env bash
# The book in the real window on a virtual X display, driven the way a reader drives it: wait for
# the home screen, click the main-menu button, click the first row, see the text page's web view,
# press the back key, close the window, and expect exit status 0. Clicks and keys are X events
# (xdotool), so they come through the window's own input path.
#
#   desktop_xvfb.sh VOREL BOOK_DIR OUT_DIR [--measure]
#
# The program tells its states on stderr (VOREL_STATE_LOG=1); every step waits for a state line,
# never for a fixed time, and every wait has an upper bound. OUT_DIR receives the log, the
# screenshots of the menu page (menu.png) and of the text page (text.png) as the window shows
# them (the program writes one on SIGUSR2), and steps.txt, the state lines each step waited for.
# With --measure it also reports the CPU use on the home screen and on the opened menu page over
# 10 seconds each, and the frame times while the page area opens and while a finger drags the
# menu's rows, at 1024x768.
set -u

if [ -z "${VOREL_XVFB_INNER:-}" ]; then
    for tool in xvfb-run xdotool; do
        command -v "$tool" >/dev/null || { echo "desktop_xvfb: $tool is not installed" >&2; exit 77; }
    done
    export VOREL_XVFB_INNER=1
    # One window run at a time: two xvfb-run -a started together can pick the same display.
    exec 9>"${TMPDIR:-/tmp}/vorel-xvfb.lock"
    flock 9
    exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@"
fi

VOREL=$1
BOOK=$2
OUT=$3
MEASURE=${4:-}
mkdir -p "$OUT"
LOG=$OUT/vorel.log
STEPS=$OUT/steps.txt
: >"$STEPS"
rm -f "$OUT"/shot-*.png "$OUT"/menu.png "$OUT"/text.png

export VOREL_STATE_LOG=1 VOREL_SCREENSHOT_DIR=$OUT
# In a sanitizer build, GTK's and WebKit's allocations for the life of the process would be
# reported as leaks at exit and change the exit status this test checks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
[ "$MEASURE" = --measure ] && export VOREL_FRAME_LOG=1
"$VOREL" "$BOOK" 2>"$LOG" &
PID=$!

fail() {
    echo "desktop_xvfb: $*" >&2
    echo "--- last lines of $LOG:" >&2
    grep -v '^frame:\|^expose:' "$LOG" | tail -n 25 >&2
    kill "$PID" 2>/dev/null
    exit 1
}

# The number of lines in the log so far: later waits look only past it.
mark() { wc -l <"$LOG"; }

# wait_for PATTERN SECONDS FROM: the first line after line FROM that matches; fails on timeout or
# when the program ends first.
wait_for() {
    local pattern=$1 limit=$2 from=$3 line
    local deadline=$((SECONDS + limit))
    while :; do
        line=$(tail -n +"$((from + 1))" "$LOG" | grep -m1 -E "$pattern")
        if [ -n "$line" ]; then
            echo "$line" >>"$STEPS"
            echo "$line"
            return 0
        fi
        kill -0 "$PID" 2>/dev/null || fail "the program ended while waiting for '$pattern'"
        [ "$SECONDS" -ge "$deadline" ] && fail "no '$pattern' within $limit s"
        sleep 0.05
    done
}

# The number of the first line after FROM that matches.
line_of() { tail -n +"$(($2 + 1))" "$LOG" | grep -n -m1 -E "$1" | cut -d: -f1 | awk -v f="$2" '{ print $1 + f }'; }

# The target lines that follow the state line at or after FROM (the targets of that state).
targets_after() {
    tail -n +"$(($1 + 1))" "$LOG" | awk '/^state: (home|page )/ { seen = 1; next } seen && /^target: / { print } seen && /^state: / { exit }'
}

click_at() { xdotool mousemove --window "$WID" "$1" "$2" click 1; }

# The topmost row among the targets (then the rightmost: the rows read right to left).
topmost_row() { awk '$2 == "row" { print $5, -$4, $4 }' | sort -n -k1,1 -k2,2 | head -1 | awk '{ print $3, $1 }'; }

screenshot() {
    local from
    from=$(mark)
    kill -USR2 "$PID"
    local line
    line=$(wait_for '^state: screenshot' 20 "$from") || exit 1
    case $line in *failed*) fail "the window could not be read" ;; esac
    mv "${line#state: screenshot }" "$OUT/$1"
}

wait_for '^state: home' 120 0 >/dev/null
WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorel' | head -n 1)
[ -n "$WID" ] || fail "no window named Vorel"
HOME_AT=$(grep -n -m1 '^state: home' "$LOG" | cut -d: -f1)

if [ "$MEASURE" = --measure ]; then
    ticks=$(getconf CLK_TCK)
    t0=$(awk '{ print $14 + $15 }' "/proc/$PID/stat")
    sleep 10
    t1=$(awk '{ print $14 + $15 }' "/proc/$PID/stat")
    echo "idle on the home screen: $(awk -v d=$((t1 - t0)) -v hz="$ticks" 'BEGIN { printf "%.1f", 100 * d / hz / 10 }')% of one core over 10 s"
    FROM=$(mark)
    xdotool windowsize --sync "$WID" 1024 768
    wait_for '^state: view 1024 768' 10 "$FROM" >/dev/null
    # The home screen is told again, with its targets where they now are.
    wait_for '^state: home' 10 "$FROM" >/dev/null
    HOME_AT=$(line_of '^state: home' "$FROM")
fi

# The main-menu button of the home screen.
read -r X Y < <(targets_after "$((HOME_AT - 1))" | awk '$2 == "button" && $3 == "MainMenu" { print $4, $5; exit }')
[ -n "${X:-}" ] || fail "the home screen shows no MainMenu button"
FROM=$(mark)
click_at "$X" "$Y"
wait_for '^state: page MainMenu' 30 "$FROM" >/dev/null
if [ "$MEASURE" = --measure ]; then
    echo "frames while the page area opens (1024x768):"
    tail -n +"$((FROM + 1))" "$LOG" | awk '/^state: page/ { exit } /^frame:/ { n++; w += $4; if ($4 > m) m = $4 } END { printf "  %d frames, work per frame: mean %.2f ms, max %.2f ms\n", n, w / n, m }'
    # The menu page at rest: its rows have eased in, the clouds behind still drift.
    sleep 2
    t0=$(awk '{ print $14 + $15 }' "/proc/$PID/stat")
    sleep 10
    t1=$(awk '{ print $14 + $15 }' "/proc/$PID/stat")
    echo "idle on the menu page: $(awk -v d=$((t1 - t0)) -v hz="$ticks" 'BEGIN { printf "%.1f", 100 * d / hz / 10 }')% of one core over 10 s"
    # A finger drags the rows up and back down, 300 pixels each way in 10-pixel steps.
    MENU_AT=$(line_of '^state: page MainMenu' "$FROM")
    read -r X Y < <(targets_after "$((MENU_AT - 1))" | topmost_row)
    if [ -n "${X:-}" ]; then
        DRAG_FROM=$(mark)
        xdotool mousemove --window "$WID" "$X" "$Y" mousedown 1
        for i in $(seq 1 30); do xdotool mousemove --window "$WID" "$X" "$((Y - 10 * i))"; sleep 0.03; done
        for i in $(seq 29 -1 0); do xdotool mousemove --window "$WID" "$X" "$((Y - 10 * i))"; sleep 0.03; done
        xdotool mouseup 1
        sleep 1
        echo "frames while a finger drags the menu rows:"
        tail -n +"$((DRAG_FROM + 1))" "$LOG" | awk '/^frame:/ { print $4 }' | sort -n | awk '{ v[NR] = $1; s += $1 } END { if (NR) printf "  %d frames, work per frame: mean %.2f ms, median %.2f ms, p90 %.2f ms, max %.2f ms\n", NR, s / NR, v[int((NR + 1) / 2)], v[int(NR * 0.9 + 0.5)], v[NR] }'
    fi
fi
screenshot menu.png

# Down the topmost row until a text page opens.
PAGE_AT=$FROM
for depth in 1 2 3 4; do
    read -r X Y < <(targets_after "$PAGE_AT" | topmost_row)
    [ -n "${X:-}" ] || fail "the menu page shows no row"
    FROM=$(mark)
    click_at "$X" "$Y"
    STATE=$(wait_for '^state: page ' 30 "$FROM") || exit 1
    PAGE_AT=$FROM
    case $STATE in *textPage) break ;; *menu) continue ;; *) fail "a row led to '$STATE'" ;; esac
done
case $STATE in *textPage) ;; *) fail "no text page within four menus" ;; esac
wait_for '^state: webview shown' 30 "$FROM" >/dev/null
wait_for '^state: webview painted' 60 "$FROM" >/dev/null
screenshot text.png

# The back key reaches the application.
FROM=$(mark)
xdotool windowfocus --sync "$WID" key BackSpace
wait_for '^state: key back' 10 "$FROM" >/dev/null

# Closing the window ends the program with status 0. Without a window manager nobody sends the
# close request, so the window's own shortcut asks for it (the same request a close button makes).
FROM=$(mark)
xdotool windowfocus --sync "$WID" key ctrl+q
wait_for '^state: exit 0' 20 "$FROM" >/dev/null
for _ in $(seq 1 200); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$PID" 2>/dev/null && fail "the program did not end after its window closed"
wait "$PID"
STATUS=$?
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
echo "desktop_xvfb: passed"
