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

# The ticket's arithmetic (src/sales/motor: ticket model, pricing engine, totals, sale save)
# runs without a screen: no unit there reaches a QtWidgets header, directly or through the
# headers of ours it includes.
qtw=""
for d in /usr/include/x86_64-linux-gnu/qt6/QtWidgets /usr/include/qt6/QtWidgets; do
  [ -d "$d" ] && { qtw=$(ls "$d" | grep -E '^Q[A-Za-z]+$' | tr '\n' ' '); break; }
done
# Before Qt is installed: the widget headers a unit would reach for.
[ -n "$qtw" ] || qtw="QWidget QDialog QMainWindow QApplication QMessageBox QLabel QLineEdit QPushButton \
QComboBox QCheckBox QTreeView QTableView QListView QAbstractItemView QHeaderView QMenu QAction QToolBar \
QGroupBox QLayout QBoxLayout QVBoxLayout QHBoxLayout QGridLayout QFormLayout QSpinBox QDoubleSpinBox \
QTabWidget QScrollArea QStyle QFrame QSplitter QStatusBar QProgressBar QTextEdit QPlainTextEdit QToolButton"
declare -A visto=()
pendientes=()
for f in src/sales/motor/*.h src/sales/motor/*.cpp; do pendientes+=("$f"); done
malo=0
while [ ${#pendientes[@]} -gt 0 ]; do
  f=${pendientes[0]}; pendientes=("${pendientes[@]:1}")
  [ -n "${visto[$f]:-}" ] && continue
  visto[$f]=1
  while IFS= read -r inc; do
    case "$inc" in
      \"*) p=${inc#\"}; p=${p%%\"*}
           [ -f "src/$p" ] && pendientes+=("src/$p")
           [ -f "$(dirname "$f")/$p" ] && pendientes+=("$(dirname "$f")/$p") ;;
      \<*) h=${inc#<}; h=${h%%>*}; h=${h#QtWidgets/}
           if [ "${inc#<QtWidgets}" != "$inc" ] || [[ " $qtw " == *" $h "* ]]; then
             echo "$f: includes the widget header <$h>; src/sales/motor must run without widgets"
             malo=1
           fi ;;
    esac
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1/p' "$f")
done
[ $malo -eq 0 ] || { echo "Widgets reached from src/sales/motor"; exit 1; }
echo "src/sales/motor: no widget header reached."
