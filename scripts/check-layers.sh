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

# Feature folders: inside a subsystem, a unit of a feature folder (src/<subsystem>/<feature>/...)
# reaches another feature folder of the same subsystem only through the subsystem's root headers
# (its shared types, hooks and window registry). The base folders below serve every feature
# folder of their subsystem as the root does, and include no feature folder themselves. The
# exceptions that remain are listed with their reason.
subsistemas="core catalogue sales cash_reports purchasing_stock online settings"
bases="sales/motor catalogue/sat"    # the ticket's arithmetic; the SAT catalogues
excepciones=(
  # The cash entry reports a failed save through the login's Acceso::MuestraExcepcion.
  "src/core/dialogs/EntradaEfectivo.cpp core/users/Acceso.h"
  # The purchase screen imports a stored purchase by way of the purchase search.
  "src/purchasing_stock/purchases/ComprasImportar.cpp purchasing_stock/queries/BusquedaCompra.h"
)
grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src --include='*.h' --include='*.cpp' |
awk -v subsistemas="$subsistemas" -v bases="$bases" -v excepciones="$(printf '%s\n' "${excepciones[@]}")" '
BEGIN {
  n = split(subsistemas, S, " "); for (i = 1; i <= n; i++) regido[S[i]] = 1
  n = split(bases, B, " "); for (i = 1; i <= n; i++) base[B[i]] = 1
  n = split(excepciones, E, "\n"); for (i = 1; i <= n; i++) if (E[i] != "") permitida[E[i]] = 1
  bad = 0
}
{
  split($0, p, ":"); file = p[1]; line = p[2]
  nf = split(file, f, "/")
  if (nf < 4) next                          # a unit at a subsystem root (or a layer root)
  own = f[2]; feat = f[3]
  if (!(own in regido)) next                # platform and app: folders of another kind
  inc = $0; sub(/^[^"]*"/, "", inc); sub(/".*$/, "", inc)
  nt = split(inc, t, "/")
  if (nt < 3 || t[1] != own) next           # another layer, or a root header
  target = t[2]
  if (target == feat) next                  # its own feature folder
  if (((own "/" target) in base) && !((own "/" feat) in base)) next
  if ((file " " inc) in permitida) next
  printf "%s:%s: the feature folder %s/%s includes its sibling %s/%s (\"%s\"); go through a header at src/%s/\n", file, line, own, feat, own, target, inc, own
  bad = 1
}
END {
  if (bad) { print "Feature folders broken: see the rule at the end of scripts/check-layers.sh"; exit 1 }
  print "Feature folders: siblings meet only through their subsystem'"'"'s root headers."
}'
