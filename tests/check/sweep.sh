#!/usr/bin/env bash
# Every test program and every example passes the check without a warning:
# what they do on purpose carries the comment that silences its line.
# Programs a test runs with --normalize are texts for the normaliser, never
# run, and are left out.
set -u
source "$(dirname "$0")/../harness/bounds.sh"
bin=$1; root=$2
fail=0; count=0
while IFS= read -r prog; do
  base=${prog%.tmk}
  if [ -f "$base.args" ] && grep -q -- --normalize "$base.args"; then continue; fi
  count=$((count + 1))
  out=$(cd "$(dirname "$prog")" && bounded "--check $prog" "$bin" --check "$(basename "$prog")" 2>&1)
  code=$?
  if [ "$code" -ne 0 ] || [ -n "$out" ]; then
    echo "$prog: status $code"
    printf '%s\n' "$out"
    fail=1
  fi
done < <(find "$root/tests" "$root/examples" -name '*.tmk' | sort)
[ "$count" -gt 100 ] || { echo "only $count programs found under $root"; fail=1; }
exit $fail
