#!/usr/bin/env bash
# The host program ends, and takes its private X server with it, however it
# is stopped: "quit", the end of its input, SIGTERM (also during start-up),
# SIGHUP, SIGINT and kill -9; with --seconds it runs its time with no input.
# Usage: stops.sh <ferrulo_host> <Ferrulo.vst3>
set -uo pipefail
host="$1"
plugin="$2"
work="$(mktemp -d)"
started=()
cleanup() {
  for pid in "${started[@]}"; do kill -9 "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
passed=0

# Without a display, so that the program starts a private X server.
unset DISPLAY

# launch NAME ARGS...: starts the program with a pipe as its input (held open
# through the file descriptor 3 of this script) and its output in a file.
launch() {
  local name="$1"
  shift
  rm -f "$work/$name.in"
  mkfifo "$work/$name.in"
  HOME="$work" "$host" --plugin "$plugin" --no-demo-graph "$@" <"$work/$name.in" >"$work/$name.out" 2>&1 &
  pid=$!
  started+=("$pid")
  exec 3>"$work/$name.in"
}

# wait_for TEXT FILE: waits up to 60 s for TEXT in FILE.
wait_for() {
  for _ in $(seq 600); do
    grep -q "$1" "$2" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# x_server_of PID: the private X server the program started (its child).
x_server_of() {
  for _ in $(seq 300); do
    local child
    child="$(pgrep -P "$1" -x Xvfb || true)"
    [ -n "$child" ] && { echo "$child"; return 0; }
    sleep 0.1
  done
  return 1
}

# gone PID SECONDS: true once the process has ended (or is a zombie of ours).
gone() {
  for _ in $(seq $(($2 * 10))); do
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null | tr -d ' ')"
    [ -z "$state" ] || [[ "$state" == Z* ]] && return 0
    sleep 0.1
  done
  return 1
}

check() {
  local name="$1" result="$2"
  if [ "$result" = ok ]; then
    passed=$((passed + 1))
    echo "ok: $name"
  else
    failures=$((failures + 1))
    echo "FAILED: $name ($result)"
    sed 's/^/  | /' "$work/$name.out" | tail -n 20
  fi
}

# stop_case NAME HOW: starts the program, waits until it runs, stops it HOW,
# and checks that the program and its X server are both gone.
stop_case() {
  local name="$1" how="$2"
  launch "$name"
  local xserver
  if ! xserver="$(x_server_of "$pid")"; then
    exec 3>&-
    check "$name" "no private X server started"
    return
  fi
  [ "$how" = TERM-at-start ] || wait_for "Editor page: http" "$work/$name.out" || true
  case "$how" in
    quit) echo quit >&3 ;;
    end-of-input) exec 3>&- ;;
    TERM-at-start | TERM) kill -TERM "$pid" ;;
    HUP) kill -HUP "$pid" ;;
    INT) kill -INT "$pid" ;;
    KILL) kill -KILL "$pid" ;;
  esac
  local result=ok
  if ! gone "$pid" 60; then
    result="the program is still running"
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null
  local status=$?
  if ! gone "$xserver" 10; then
    result="its X server $xserver is still running"
    kill -KILL "$xserver" 2>/dev/null
  fi
  if [ "$result" = ok ] && [ "$how" != KILL ] && [ "$status" -ne 0 ]; then
    result="exit status $status"
  fi
  exec 3>&- 2>/dev/null
  check "$name" "$result"
}

stop_case quit quit
stop_case end-of-input end-of-input
stop_case sigterm TERM
stop_case sigterm-during-start-up TERM-at-start
stop_case sighup HUP
stop_case sigint INT
stop_case kill-9 KILL

# --seconds: the input ends at once, the program still runs its time.
name=seconds
start=$SECONDS
HOME="$work" "$host" --plugin "$plugin" --no-demo-graph --seconds 3 </dev/null >"$work/$name.out" 2>&1 &
pid=$!
started+=("$pid")
wait "$pid"
status=$?
took=$((SECONDS - start))
if [ "$status" -eq 0 ] && [ "$took" -ge 3 ] && grep -q "stopped after" "$work/$name.out"; then
  check "$name" ok
else
  check "$name" "exit status $status after $took s"
fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
