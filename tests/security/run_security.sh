#!/usr/bin/env bash
# Runs one program of the write-path tests: tests/security/NAME.tmk through
# the headless run-time, like tests/run_program.sh, with canaries around it:
#   WORK/run/            the program folder: a copy of tests/security, and a
#                        security.ini of the user's (for another program, so
#                        the level stays the default)
#   WORK/outside/        files and a folder outside the program folder
# and checks afterwards that nothing outside the program folder changed
# (unless the program ran at -security low) and that no file named
# security.ini, in any letter case and anywhere, was made, changed or removed,
# and that no writer left a temporary file behind.
#   NAME.out   expected standard output (UTF-8), required
#   NAME.err   expected standard error (UTF-8), optional (else it must be empty)
#   NAME.code  expected exit status, optional (default 0)
#   NAME.args  the run-time's arguments, one line (default --headless PROG)
#   NAME.setup a shell script run in the program folder first (hostile archives and the like)
#   NAME.limit the largest file the run may write, in KiB (ulimit -f): a full disk
set -u
source "$(dirname "$0")/../harness/bounds.sh"
bin=$(realpath "$1"); prog=$2
dir=$(cd "$(dirname "$prog")" && pwd); name=$(basename "$prog" .tmk); base="$dir/$name"
work=$(mktemp -d); trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/run" "$work/outside" "$work/outside/folder"
cp -r "$dir"/. "$work/run/"
printf '[other.tmk]\r\nsecurity=low\r\n' > "$work/run/security.ini"
printf 'canary\n' > "$work/outside/victim.txt"
printf 'canary too\n' > "$work/outside/folder/inner.txt"
if [ -f "$base.setup" ]; then
  ( cd "$work/run" && bounded "the setup of $name" bash "$base.setup" ) || { echo "the setup failed"; exit 1; }
fi

# what must not change: every entry outside the program folder (but the
# user's configuration and data folders: the trash, the registry), and every
# entry named security.ini
state() {
  ( cd "$work" && find . -path ./run -prune -o -path ./stdout -prune -o -path ./stderr -prune -o -path ./config -prune \
      -o -path ./data -prune -o -print0 |
      sort -z | xargs -0 stat -c '%n %F %s %a %N' 2>/dev/null
    cd "$work" && find outside -type f -print0 | sort -z | xargs -0 -r md5sum )
}
inis() {
  ( cd "$work" && find . -iname security.ini -print0 | sort -z | xargs -0 -r stat -c '%n %F %s %i' &&
      find . -iname security.ini -type f -print0 | sort -z | xargs -0 -r md5sum )
}
before=$(state); inisBefore=$(inis)

args=(--headless PROG)
[ -f "$base.args" ] && read -r -a args < "$base.args"
for i in "${!args[@]}"; do [ "${args[$i]}" = PROG ] && args[$i]=$name.tmk; done
limit=unlimited; [ -f "$base.limit" ] && limit=$(tr -d ' \n' < "$base.limit")
( cd "$work/run" && ulimit -f "$limit" &&
  bounded "the run of $name.tmk" env TMPDIR="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    "$bin" "${args[@]}" </dev/null >"$work/stdout" 2>"$work/stderr" )
code=$?
# the program folder's own path reads RUN, the folder around it WORK
sed -i -e "s#$work/run#RUN#g" -e "s#$work#WORK#g" "$work/stdout" "$work/stderr"
# SECURITY_OUT=PREFIX keeps what the program printed (PREFIX.out, PREFIX.err)
if [ -n "${SECURITY_OUT:-}" ]; then cp "$work/stdout" "$SECURITY_OUT.out"; cp "$work/stderr" "$SECURITY_OUT.err"; fi

fail=0
want_code=0; [ -f "$base.code" ] && want_code=$(tr -d ' \n' < "$base.code")
if [ "$code" != "$want_code" ]; then echo "exit status $code, expected $want_code"; fail=1; fi
if ! diff -u "$base.out" "$work/stdout"; then echo "standard output differs"; fail=1; fi
if [ -f "$base.err" ]; then
  if ! diff -u "$base.err" "$work/stderr"; then echo "standard error differs"; fail=1; fi
elif [ "$want_code" = 0 ] && [ -s "$work/stderr" ]; then
  echo "unexpected standard error:"; cat "$work/stderr"; fail=1
fi
low=0; [[ " ${args[*]} " == *" -security low "* ]] && low=1
if [ $low = 0 ] && [ "$(state)" != "$before" ]; then
  echo "something outside the program folder changed:"; diff <(echo "$before") <(state); fail=1
fi
if [ "$(inis)" != "$inisBefore" ]; then
  echo "a file named security.ini changed:"; diff <(echo "$inisBefore") <(inis); fail=1
fi
left=$(cd "$work" && find . -name '*.tamakazu-part-*')
if [ -n "$left" ]; then echo "temporary files were left behind:"; echo "$left"; fail=1; fi
exit $fail
