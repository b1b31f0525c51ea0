#!/usr/bin/env bash
# The TCP and DDE commands end to end, on 127.0.0.1 and this user's local
# sockets only: a server and a client in one program, two run-times talking,
# Python peers checking the exact bytes and the server's lists, DDE between
# two run-times, and the facts about this machine.
set -u
source "$(dirname "$0")/../harness/bounds.sh"
bin=$1; here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d); trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export TMPDIR=$work; unset XDG_RUNTIME_DIR
for f in "$here"/*.u8; do iconv -f UTF-8 -t CP932 "$f" >"$work/$(basename "$f" .u8).tmk"; done
cd "$work" || exit 1
fail=0
check() {  # what, expected, actual
  if [ "$2" != "$3" ]; then echo "FAIL $1: expected [$2], got [$3]"; fail=1; else echo "ok $1"; fi
}
run() { bounded "the run of $*" "$bin" --headless "$@"; }
# a port nobody listens on now, written where the programs read it
new_port() { free_port >port.txt; }
name=$(python3 -c 'import socket
try: print(socket.gethostbyaddr("127.0.0.1")[0])
except OSError: print("127.0.0.1")')

# --- server and client in one program
new_port
check "one program" "$(printf '%s\n' "" 起動中 "接続:127.0.0.1,$name" 接続中 サーバー受信:ping "127.0.0.1,$name" "" \
  クライアント受信:pong 切断 停止中 "")" "$(run tcp_local.tmk 2>&1)"

# --- two run-times: a server in the background, a client
new_port; rm -f ready.txt
run tcp_server.tmk >server.out 2>&1 &
server=$!
await ready.txt "the server program"
check "client" "$(printf '%s\n' 状態:接続中 返事:こんにちは 状態:切断)" "$(run tcp_client.tmk 2>&1)"
wait $server; check "server status" 0 $?
check "server" "$(printf '%s\n' "接続:127.0.0.1,$name" 受信:こんにちは 終了:停止中)" "$(cat server.out)"

# --- the server with a Python peer: exact bytes, lists after a close and a cut
new_port; rm -f ready.txt
run tcp_server.tmk >server.out 2>&1 &
server=$!
await ready.txt "the server program for the peer"
bounded "the Python client" python3 "$here/peer_client.py" "$(cat port.txt)" || fail=1
wait $server; check "server status with the peer" 0 $?
check "server with the peer" "$(printf '%s\n' "接続:127.0.0.1,$name" "接続:127.0.0.1,$name" 受信:テスト ソ表$'\t'' end' \
  "接続:127.0.0.1,$name" 終了:停止中)" "$(cat server.out)"

# --- the client with a Python peer: the bytes it sends, the bytes it gets
rm -f port.txt
sent=$(printf '漢字とカナ\r\n二行目ソ' | iconv -f UTF-8 -t CP932 | od -An -tx1 | tr -d ' \n')
reply=$(printf '受け取った\r\nok' | iconv -f UTF-8 -t CP932 | od -An -tx1 | tr -d ' \n')
bounded "the Python server" python3 "$here/peer_server.py" port.txt got.bin $(( ${#sent} / 2 )) "$reply" &
peer=$!
await port.txt "the Python server's port"
check "client with the peer" "$(printf '%s\n' 返事:受け取った ok)" "$(run tcp_peer_client.tmk 2>&1)"
wait $peer; check "peer status" 0 $?
check "bytes sent" "$sent" "$(od -An -tx1 got.bin | tr -d ' \n')"

# --- a peer sending 1,000,000 characters in small pieces while the server
# program waits in 待つ: every piece reaches the receive label, in order
new_port; rm -f ready.txt got.txt
run tcp_busy_server.tmk >busy.out 2>&1 &
server=$!
await ready.txt "the busy server program"
python3 - "$(cat port.txt)" <<'PY' || fail=1
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=30)
data = b"".join(b"%09d," % i for i in range(100000))
for i in range(0, len(data), 1000):
    s.sendall(data[i:i + 1000])
    if i % 50000 == 0: time.sleep(0.01)
s.settimeout(60)
try: s.recv(1)
except OSError: pass
s.close()
PY
wait $server; check "busy server status" 0 $?
check "busy server" 合計:1000000 "$(cat busy.out)"
check "busy server got every piece in order" ok \
  "$(python3 -c 'import sys; print("ok" if open("got.txt","rb").read() == b"".join(b"%09d," % i for i in range(100000)) else "no")')"

# --- DDE between two run-times
export XDG_RUNTIME_DIR=$work/xdg; mkdir -m 700 "$XDG_RUNTIME_DIR"
rm -f ready.txt
run dde_server.tmk >dde.out 2>&1 &
server=$!
await ready.txt "the DDE server program"
check "topic socket" 600 "$(stat -c %a "$XDG_RUNTIME_DIR"/tamakazu/dde/tamakazu/*@* 2>&1)"
check "dde client" "$(printf '%s\n' 'サーバー"tamakazu"トピック"無いトピック"でエラー。リンク出来ませんでした。' 送った)" \
  "$(run dde_client.tmk 2>&1 | sed 's/^.*行目): //')"
wait $server; check "dde server status" 0 $?
check "dde server" "$(printf '%s\n' DDE:一行目 二行目 "" DDE:終わり "")" "$(cat dde.out)"
check "topic socket removed" "" "$(ls "$XDG_RUNTIME_DIR"/tamakazu/dde/tamakazu/)"
# a stale socket of a server that is gone is passed over and removed
stale=$XDG_RUNTIME_DIR/tamakazu/dde/tamakazu/$(printf 'テスト' | iconv -f UTF-8 -t CP932)@1
python3 -c 'import os, socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM); s.bind(os.fsencode(sys.argv[1])); s.close()' "$stale"
rm -f ready.txt
run dde_server.tmk >dde.out 2>&1 &
server=$!
await ready.txt "the DDE server past a stale socket"
touch -h -d '2000-01-01' "$stale"
run dde_client.tmk >/dev/null 2>&1
wait $server; check "dde past a stale socket" 0 $?
check "stale socket removed" no "$([ -e "$stale" ] && echo yes || echo no)"
# commands that come while the server waits in 待つ: each label run sees its own
rm -f ready.txt
run dde_busy_server.tmk >busy.out 2>&1 &
server=$!
await ready.txt "the busy DDE server program"
run dde_busy_client.tmk >/dev/null 2>&1
wait $server; check "dde busy server status" 0 $?
check "dde busy server" "$(printf '%s\n' "" "" "" DDE:一 DDE:三 DDE:二)" "$(sort busy.out)"
# nothing answers: the program of DDEファイル名 is started, and it gets the command
run dde_start.tmk >start.out 2>&1; check "dde start status" 0 $?
three_lines() { [ "$(wc -l <start.out)" -ge 3 ]; }
await_until "the DDE server started by DDEファイル名" three_lines
check "dde started its server" "$(printf '%s\n' "" DDE:終わり 送った | sort)" "$(sort start.out)"

# --- facts from the system
printf 'ユーザー名取得を、表示\nコンピューター名取得を、表示\n' | iconv -f UTF-8 -t CP932 >facts.tmk
check "user and computer" "$(id -un; hostname)" "$(run facts.tmk 2>&1)"
exit $fail
