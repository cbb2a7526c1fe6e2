#!/usr/bin/env bash
# Regenerates the coefficient tables into a scratch folder and compares them with the
# committed ones. The published data lives beside the project in ../shared/data; where
# it is absent there is nothing to compare against.
set -euo pipefail
cd "$(dirname "$0")/.."
data=${LUMORA_DATA_DIR:-../shared/data}
if [ ! -d "$data" ]; then
  echo "tables-check: no data folder at $data, generated tables not compared"
  exit 0
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 tools/gen_tables.py "$data" "$scratch"
status=0
while IFS= read -r -d '' file; do
  relative=${file#"$scratch"/}
  if ! cmp -s "$file" "$relative"; then
    echo "tables-check: $relative differs from what tools/gen_tables.py writes"
    status=1
  fi
done < <(find "$scratch" -type f -print0)
[ $status -eq 0 ] && echo "tables-check: generated tables are up to date"
exit $status
