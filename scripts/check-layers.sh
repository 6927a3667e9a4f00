#!/usr/bin/env bash
# Fails when a unit under src/ includes a later layer. Each layer uses only itself and the
# ones before it: platform, core, catalogue, sales, cash_reports, purchasing_stock, online,
# settings, app. A call that must run the other way goes through a hook of the lower layer.
set -euo pipefail
cd "$(dirname "$0")/.."
grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src --include='*.h' --include='*.cpp' |
awk '
BEGIN {
  n = split("platform core catalogue sales cash_reports purchasing_stock online settings app", L, " ")
  for (i = 1; i <= n; i++) rank[L[i]] = i
  bad = 0
}
{
  split($0, p, ":")
  file = p[1]; line = p[2]
  split(file, f, "/"); own = f[2]
  inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
  if (index(inc, "/") == 0) next            # a file of the same folder
  split(inc, t, "/"); target = t[1]
  if (!(target in rank)) next               # not a layer of ours
  if (!(own in rank)) { print file ": not in a known layer"; bad = 1; next }
  if (rank[target] > rank[own]) {
    printf "%s:%s: %s includes the later layer %s (\"%s\")\n", file, line, own, target, inc
    bad = 1
  }
}
END {
  if (bad) { print "Include order broken: see the layers in scripts/check-layers.sh"; exit 1 }
  print "Include order: every unit includes only its own layer and earlier ones."
}'
