// Part of the article window (TfrmArticulos, Articulos.h).
// The article window's "Códigos Alternos" page: the article's alternate codes.
#include "catalogue/articles/Articulos.h"
#include "catalogue/articles/ArticulosComun.h"
#include "platform/ui/Mayusculas.h"

#include <QGridLayout>

#include <algorithm>

namespace Articulos {

// --- Construction --------------------------------------------------------------------------

QWidget* TfrmArticulos::CreaPaginaCodigos() {
  tabCodigos = new QWidget;
  tabCodigos->setObjectName(QStringLiteral("tabCodigos"));
  auto* l = new QGridLayout(tabCodigos);
  txtCodigoAlt = Edit(QStringLiteral("txtCodigoAlt"), 20, tabCodigos);
  ui::MayusculasAlEditar(txtCodigoAlt);
  btnCodigoAltAdd = Boton(QStringLiteral("btnCodigoAltAdd"), QStringLiteral("Agregar"), tabCodigos);
  lstCodigos = Grid(QStringLiteral("lstCodigos"), tabCodigos);
  lstCodigos->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The model holds no copy: both lambdas read FCodigos at each call, and the pointers they hand
  // out belong to its unique_ptrs. So each change to the list must be followed by RefrescaCodigos,
  // or the grid keeps a stale row count.
  modeloCodigos_ = new TModeloLista<TCodigoItem>(
      [this] { return int(FCodigos.size()); }, [this](int i) { return FCodigos[size_t(i)].get(); },
      {{QStringLiteral("Código"), Texto<TCodigoItem>([](const TCodigoItem& c) { return c.Codigo; })}}, this);
  lstCodigos->setModel(modeloCodigos_);
  mnuDeleteCodigoItem = new QAction(QStringLiteral("Eliminar"), lstCodigos);
  mnuDeleteCodigoItem->setObjectName(QStringLiteral("mnuDeleteCodigoItem"));
  mnuDeleteCodigoItem->setShortcut(QKeySequence::Delete);
  // With the widget context, Delete removes rows only while the grid has the focus; in
  // txtCodigoAlt the key still edits text.
  mnuDeleteCodigoItem->setShortcutContext(Qt::WidgetShortcut);
  lstCodigos->addAction(mnuDeleteCodigoItem);
  lstCodigos->setContextMenuPolicy(Qt::ActionsContextMenu);
  l->addWidget(new QLabel(QStringLiteral("Código:"), tabCodigos), 0, 0);
  l->addWidget(txtCodigoAlt, 0, 1);
  l->addWidget(btnCodigoAltAdd, 0, 2);
  l->addWidget(lstCodigos, 1, 0, 1, 3);
  connect(btnCodigoAltAdd, &QPushButton::clicked, this, [this] { Protege([this] { btnCodigoAltAddClick(); }); });
  connect(mnuDeleteCodigoItem, &QAction::triggered, this, [this] { mnuDeleteCodigoItemClick(); });
  return tabCodigos;
}

// --- Load ----------------------------------------------------------------------------------

void TfrmArticulos::CargaCodigos() {
  // Type 'P' is the main code, which CargaArticulo puts in txtCodigo. Rows are appended here, so
  // the caller must clear FCodigos first, as CargaArticulo does, or a reload would double the
  // list.
  TSql s(QStringLiteral("SELECT codigo FROM codigos WHERE tipo <> 'P' AND articulo = :clave"));
  s.p(QStringLiteral("clave"), iClave);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    auto c = std::make_unique<TCodigoItem>();
    c->Codigo = Recorta(q.Fields(0).AsString());
    FCodigos.push_back(std::move(c));
  }
  RefrescaCodigos();
}

// --- Validation ----------------------------------------------------------------------------

bool TfrmArticulos::ValidaCodigosAlternos() {
  txtCodigo->setText(Recorta(txtCodigo->text()));
  const QString principal = txtCodigo->text();
  bool resultado = true;
  const auto senala = [this](int fila) {
    pgeOpciones->setCurrentWidget(tabCodigos);
    lstCodigos->selectRow(fila);
    lstCodigos->setCurrentIndex(modeloCodigos_->index(fila, 0));
    lstCodigos->setFocus();
  };
  // An alternate equal to the main code is reported and the loop goes on, so several messages can
  // appear and the last row flagged stays selected. A code already taken ends the check at once.
  for (size_t i = 0; i < FCodigos.size(); ++i) {
    const QString alterno = FCodigos[i]->Codigo;
    if (alterno == principal) {
      MuestraError(QStringLiteral("El código alterno no puede ser igual que el código principal"));
      senala(int(i));
      resultado = false;
      continue;
    }
    bool ocupado = false;
    // This table holds main and alternate codes alike. When article 7 is modified, a row owned by
    // 7 passes and one owned by 9 blocks. In an insert every row found blocks, because iClave may
    // still be another article's: a clone of 7 keeps iClave 7 until it is saved.
    TSql s(QStringLiteral("SELECT articulo FROM codigos WHERE codigo = :codigo"));
    s.p(QStringLiteral("codigo"), alterno);
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      if (FSystemStates.contains(tmInsert) || q.Fields(0).AsInteger() != iClave)
        ocupado = true;
    // A unit's code reads as that unit in the sales screen: it cannot be an alternate code too.
    if (!ocupado) {
      // The owner is not compared here: a unit code of this same article blocks too.
      TSql e(QStringLiteral("SELECT articulo FROM equivalencias WHERE codigo = :codigo"));
      e.p(QStringLiteral("codigo"), alterno);
      ocupado = !e.Abre().IsEmpty();
    }
    if (ocupado) {
      MuestraError(QStringLiteral("El código alterno ya existe"));
      senala(int(i));
      return false;
    }
  }
  return resultado;
}

// --- Alternate codes -----------------------------------------------------------------------

void TfrmArticulos::RefrescaCodigos() {
  modeloCodigos_->Refresca();
}

// Changes only the list in memory. Clashes with stored codes wait for ValidaCodigosAlternos, and
// storing waits for the save, which takes the codes through LeeRegistro. A refused code stays in
// the box to be corrected.
void TfrmArticulos::btnCodigoAltAddClick() {
  const QString codigo = Recorta(txtCodigoAlt->text());
  if (!codigo.isEmpty()) {
    QStringList lista;
    for (const auto& c : FCodigos)
      lista << c->Codigo;
    const QString error = ArticulosTypes::ValidaCodigoAlterno(codigo, lista, bLetras);
    if (!error.isEmpty()) {
      MuestraError(error);
    } else {
      auto c = std::make_unique<TCodigoItem>();
      c->Codigo = codigo;
      FCodigos.push_back(std::move(c));
      RefrescaCodigos();
      txtCodigoAlt->clear();
    }
  }
  txtCodigoAlt->setFocus();
}

void TfrmArticulos::mnuDeleteCodigoItemClick() {
  if (!Editando())
    return;
  std::vector<int> filas;
  for (const QModelIndex& i : lstCodigos->selectionModel()->selectedRows())
    filas.push_back(i.row());
  // Highest row first, since each erase shifts the rows after it. With A, B, C, D and rows 1 and 3
  // chosen, D goes, then B. In ascending order, erasing B would leave three items, row 3 would be
  // out of range and D would stay.
  std::sort(filas.rbegin(), filas.rend());
  for (int f : filas)
    if (f >= 0 && f < int(FCodigos.size()))
      FCodigos.erase(FCodigos.begin() + f);
  RefrescaCodigos();
}

}  // namespace Articulos
