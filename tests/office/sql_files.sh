#!/usr/bin/env bash
# Files made by SQL statements: at the default level a statement may not make
# or attach a database outside the program folder without the question
# (headless: refused), a database outside is read only when the question is
# refused, and at level high nothing is written and no driver is used. The
# run folder and a database beside it are the test's own; Python checks
# afterwards that nothing outside changed.
set -u
source "$(dirname "$0")/../harness/bounds.sh"
bin=$1; dir=$2
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
cp "$dir/sql_files.tmk" "$dir/sql_high.tmk" "$work/run/"
/usr/bin/python3 - "$work" <<'PY' || exit 1
import sqlite3, sys
c = sqlite3.connect(sys.argv[1] + "/outside.db")
c.execute("CREATE TABLE old (v)")
c.execute("INSERT INTO old VALUES ('kept')")
c.commit()
PY
fail=0
run() {  # name, options...
  local name=$1; shift
  ( cd "$work/run" && TMPDIR="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
      bounded "the run of $name.tmk" "$bin" --headless "$@" "$name.tmk" >"$work/$name.stdout" 2>"$work/$name.stderr" )
  local code=$?
  if [ "$code" != 0 ]; then echo "$name: exit status $code"; fail=1; fi
  if ! diff -u "$dir/$name.out" "$work/$name.stdout"; then echo "$name: standard output differs"; fail=1; fi
  if ! diff -u "$dir/$name.err" "$work/$name.stderr"; then echo "$name: standard error differs"; fail=1; fi
}
run sql_files
run sql_high -security high
# nothing was made or changed outside the program folder
left=$(cd "$work" && ls | grep -v -x -e run -e outside.db -e 'sql_.*\.std\(out\|err\)')
if [ -n "$left" ]; then echo "made outside the program folder: $left"; fail=1; fi
/usr/bin/python3 - "$work" <<'PY' || fail=1
import sqlite3, sys
rows = sqlite3.connect(sys.argv[1] + "/outside.db").execute("SELECT v FROM old").fetchall()
if rows != [("kept",)]:
    print("the database outside changed:", rows)
    sys.exit(1)
PY
exit $fail
