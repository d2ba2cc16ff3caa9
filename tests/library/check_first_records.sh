#!/usr/bin/env bash
# A database made as the README tells a host to: create-demo-db --schema-only, then the rows of
# the README's "First rows." paragraph through isql-fb. The host (outside_host/first_records)
# saves a customer and a first receivable on it; isql-fb attaches only after the host's Close.
#   check_first_records.sh CREATE_DB README HOST
set -euo pipefail
createDb="$1"
readme="$2"
host="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
db="$work/first.fdb"

"$createDb" --schema-only "$db"
count() { echo "select count(*) from $1;" | isql-fb -q -user SYSDBA "$db" | awk 'NF == 1 && $1 ~ /^[0-9]+$/ { print $1 }'; }
for table in EMP EST CRD CLI CRE AUD; do
  [ "$(count "$table")" = 0 ] || { echo "the schema-only database has rows in $table"; exit 1; }
done
[ "$(echo "select VERSAOBD from INFO;" | isql-fb -q -user SYSDBA "$db" | awk '$1 ~ /^[0-9]+$/ { print $1 }')" = 461 ]

# The indented block of the paragraph that begins "First rows.".
awk '/^First rows\./ { inside = 1 } inside && /^    / { print substr($0, 5); block = 1; next } block { exit }' \
  "$readme" >"$work/rows.sql"
[ -s "$work/rows.sql" ] || { echo "no rows under \"First rows.\" in $readme"; exit 1; }
cat "$work/rows.sql"
{ echo "connect '$db' user 'SYSDBA';"; cat "$work/rows.sql"; } | isql-fb -q -bail -ch UTF8

attach="echo 'select count(*) from CLI;' | isql-fb -q -bail -user SYSDBA '$db' >/dev/null 2>>'$work/attach.err'"
"$host" "$db" "$attach" | tee "$work/out"
grep -qx "customer 000001" "$work/out"
grep -qE "^receivable [0-9]{11} value 1000\.00$" "$work/out"
grep -qx "while open: refused" "$work/out"
grep -q "Database already opened with engine instance, incompatible with current" "$work/attach.err"
grep -qx "after close: attached" "$work/out"
[ "$(count CLI)" = 1 ] && [ "$(count CRE)" = 1 ] && [ "$(count SCR)" = 1 ] && [ "$(count VDR)" = 2 ] ||
  { echo "stored: CLI $(count CLI), CRE $(count CRE), SCR $(count SCR), VDR $(count VDR)"; exit 1; }
