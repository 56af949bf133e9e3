#!/usr/bin/env bash
# The book in the real window on a virtual X display, driven the way a reader drives it: wait for
# the home screen, click the main-menu button, click the first row, see the text page's web view,
# go home with the home button (the web view goes with the page), open the main menu again, open
# the text page again and leave it with the back button, go home and open the home screen's text
# page, close it and open it again (the same document comes back), press the back key, close the
# window, and expect exit status 0.
# Clicks and keys are X events (xdotool), so they come through the window's own input path.
#
#   desktop_xvfb.sh VOREL BOOK_DIR OUT_DIR [--measure | --broken | --page-clicks | --close-at-intro |
#                                            --text-page]
#
# The program tells its states on stderr (VOREL_STATE_LOG=1); every step waits for a state line,
# never for a fixed time (but the second look at a text page below), and every wait has an upper
# bound. OUT_DIR receives the log, the
# screenshots of the menu page (menu.png), of the text page (text.png), of the home screen
# after it (home.png) and of the home screen's text page opened again (reopened.png) as the
# window shows them (the program writes one on SIGUSR2), and
# steps.txt, the state lines each step waited for. With --measure it also reports the CPU use on
# the home screen and on the opened menu page over 10 seconds each, the frame times while the
# page area opens and while a finger drags the menu's rows, at 1024x768, and the time from each
# click to the state it led to, from the frame log. With --broken the book is expected not to
# open: the window shows why (error.png), and closing it ends the program with status 1. With
# --page-clicks the text page's document is clicked instead of going on: first in its upper part
# (a form's button, which must be refused), then in its lower part (a link, which must load
# something), and the window is closed after a screenshot of what the link led to (clicked.png).
# With --close-at-intro the window is closed as soon as the intro shows, whatever the book is
# still loading, and the program must end (with either status: the book may have failed by then).
# With --text-page the walk stops at the first text page: once it is painted (text.png) and again
# 3 seconds later (text-later.png), the program's own child processes are listed (children.txt:
# pid, state and name of each) and the window is closed. OUT_DIR/vorel.pid holds the program's process id while it runs.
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
rm -f "$OUT"/shot-*.png "$OUT"/menu.png "$OUT"/text.png "$OUT"/home.png "$OUT"/reopened.png "$OUT"/error.png \
    "$OUT"/clicked.png "$OUT"/children.txt

export VOREL_STATE_LOG=1 VOREL_SCREENSHOT_DIR=$OUT
# In a sanitizer build, GTK's and WebKit's allocations for the life of the process would be
# reported as leaks at exit and change the exit status this test checks.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
[ "$MEASURE" = --measure ] && export VOREL_FRAME_LOG=1
"$VOREL" "$BOOK" 2>"$LOG" &
PID=$!
echo "$PID" >"$OUT/vorel.pid"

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
    local ended=0
    while :; do
        line=$(tail -n +"$((from + 1))" "$LOG" | grep -m1 -E "$pattern")
        if [ -n "$line" ]; then
            echo "$line" >>"$STEPS"
            echo "$line"
            return 0
        fi
        # A program that wrote the line and ended between the look and this check has said it:
        # the log is read once more after it ended before that counts as a failure.
        [ "$ended" = 1 ] && fail "the program ended while waiting for '$pattern'"
        kill -0 "$PID" 2>/dev/null || { ended=1; continue; }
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

close_window() {
    # Without a window manager nobody sends the close request, so the window's own shortcut asks
    # for it (the same request a close button makes).
    local from
    from=$(mark)
    xdotool windowfocus --sync "$WID" key ctrl+q
    wait_for "^state: exit $1" 20 "$from" >/dev/null
    for _ in $(seq 1 200); do
        kill -0 "$PID" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$PID" 2>/dev/null && fail "the program did not end after its window closed"
    wait "$PID"
    local status=$?
    [ "$2" = any ] || [ "$status" -eq "$2" ] || fail "exit status $status, expected $2"
}

# The processes whose parent is $1: the id, state and name of each, from /proc.
list_children() {
    local stat line name
    for stat in /proc/[0-9]*/stat; do
        read -r line <"$stat" 2>/dev/null || continue
        name=${line#*(}
        set -- "$1" ${line##*) }
        [ "$3" = "$1" ] && echo "${line%% *} $2 ${name%)*}"
    done
}

find_window() {
    WID=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vorel' | head -n 1)
    [ -n "$WID" ] || fail "no window named Vorel"
}

if [ "$MEASURE" = --close-at-intro ]; then
    wait_for '^state: intro' 60 0 >/dev/null
    find_window
    close_window '[01]' any
    echo "desktop_xvfb: passed"
    exit 0
fi

if [ "$MEASURE" = --broken ]; then
    wait_for '^state: error ' 60 0 >/dev/null
    find_window
    screenshot error.png
    close_window 1 1
    echo "desktop_xvfb: passed"
    exit 0
fi

wait_for '^state: home' 120 0 >/dev/null
find_window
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

# A button of the state told at or after line FROM.
button_of() { targets_after "$1" | awk -v name="$2" '$2 == "button" && $3 == name { print $4, $5; exit }'; }
# Presses the button NAME shown since log line $1 and waits for a state line matching $3; AT is
# where the log stood at the press.
press_and_wait() {
    read -r X Y < <(button_of "$1" "$2")
    [ -n "${X:-}" ] || fail "no $2 button"
    FROM=$(mark)
    click_at "$X" "$Y"
    wait_for "$3" 30 "$FROM" >/dev/null
    AT=$FROM
}

# Opens the main menu from the home screen told after line FROM; PAGE_AT is where its state starts.
open_main_menu() {
    press_and_wait "$1" MainMenu '^state: page MainMenu'
    PAGE_AT=$AT
}

# Down the first row (row 0, the top one on the screen) until a text page opens.
open_text_page() {
    local depth
    for depth in 1 2 3 4; do
        read -r X Y < <(targets_after "$PAGE_AT" | topmost_row)
        [ -n "${X:-}" ] || fail "the menu page shows no row"
        read -r X0 Y0 < <(targets_after "$PAGE_AT" | awk '$2 == "row" && $3 == "0" { print $4, $5; exit }')
        [ "$X $Y" = "${X0:-} ${Y0:-}" ] || fail "row 0 ($X0 $Y0) is not the top row on the screen ($X $Y)"
        FROM=$(mark)
        click_at "$X" "$Y"
        STATE=$(wait_for '^state: page ' 30 "$FROM") || exit 1
        PAGE_AT=$FROM
        case $STATE in *textPage) break ;; *menu) continue ;; *) fail "a row led to '$STATE'" ;; esac
    done
    case $STATE in *textPage) ;; *) fail "no text page within four menus" ;; esac
    wait_for '^state: webview shown' 30 "$FROM" >/dev/null
}

open_main_menu "$((HOME_AT - 1))"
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

open_text_page
wait_for '^state: webview painted' 60 "$FROM" >/dev/null
screenshot text.png

if [ "$MEASURE" = --text-page ]; then
    # The engine may put a page on the screen some frames after it says it painted (on a loaded
    # machine): a second look, a few seconds on, tells a slow page from one that never shows.
    sleep 3
    screenshot text-later.png
    list_children "$PID" >"$OUT/children.txt"
    close_window 0 0
    echo "desktop_xvfb: passed"
    exit 0
fi

if [ "$MEASURE" = --page-clicks ]; then
    read -r WX WY WW WH < <(tail -n +"$((FROM + 1))" "$LOG" | awk '/^state: webview shown/ { print $4, $5, $6, $7; exit }')
    FROM=$(mark)
    click_at "$((WX + WW / 2))" "$((WY + WH / 5))"
    wait_for '^vorel: text page: a form is not sent' 20 "$FROM" >/dev/null
    FROM=$(mark)
    click_at "$((WX + WW / 2))" "$((WY + WH * 13 / 20))"
    wait_for '^state: webview loaded' 30 "$FROM" >/dev/null
    wait_for '^state: webview painted' 30 "$FROM" >/dev/null
    screenshot clicked.png
    close_window 0 0
    echo "desktop_xvfb: passed"
    exit 0
fi

# Home from the text page: the web view goes as the page area closes, and the home screen's own
# main button opens the menu again.
press_and_wait "$PAGE_AT" homePage '^state: webview hidden'
wait_for '^state: home' 30 "$AT" >/dev/null
HOME_AT=$AT
screenshot home.png
open_main_menu "$HOME_AT"

# The text page again, left with the back button: the web view goes, the menu comes back.
open_text_page
press_and_wait "$PAGE_AT" backButtonDispatcher '^state: webview hidden'
wait_for '^state: page MainMenu' 30 "$AT" >/dev/null
PAGE_AT=$AT

# The home screen's own text page, closed and opened again without another page between: the
# web view comes back with the same document (not loaded again) where it stood.
press_and_wait "$PAGE_AT" homePage '^state: home'
press_and_wait "$AT" aboutBook '^state: page aboutBook'
wait_for '^state: webview painted' 60 "$AT" >/dev/null
press_and_wait "$AT" homePage '^state: home'
press_and_wait "$AT" aboutBook '^state: page aboutBook'
wait_for '^state: webview shown' 10 "$AT" >/dev/null
tail -n +"$((AT + 1))" "$LOG" | grep -q '^state: webview loaded' && fail "the text page was loaded again"
screenshot reopened.png

# The back key reaches the application.
FROM=$(mark)
xdotool windowfocus --sync "$WID" key BackSpace
wait_for '^state: key back' 10 "$FROM" >/dev/null

if [ "$MEASURE" = --measure ]; then
    echo "from each click to the state it led to (the first frame after the state line):"
    awk '/^input: release/ { rel = $4; waiting = 1; next }
         waiting && /^state: (home|page )/ { st = substr($0, 8); got = 1; waiting = 0; next }
         got && /^frame:/ { for (i = 1; i <= NF; i++) if ($i == "at") t = $(i + 1); printf "  %-28s %6.0f ms\n", st, t - rel; got = 0 }' "$LOG"
fi

close_window 0 0
echo "desktop_xvfb: passed"
