/*
 * Lists up to four price levels and returns the one accepted with Enter, as a price and a
 * zero-based level. Listar builds PreciosManager and the visible rows together and in the same
 * order, so one index serves both; SetPrecio and lstPreciosEnter rely on that. The mode or the
 * article must be set before Listar, and SetActivePrice and SetPrecio come after it, because they
 * work on existing rows. Closing by any result passes through done, which stores the window
 * position.
 */
#include "sales/screen/dialogs/CambiarMultiprecio.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Posicion.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace CambiarMultiprecioTypes {

// The manager keeps ownership of the entry. The returned pointer survives later additions, since
// the vector moves only its unique_ptrs, and ends when the entry is deleted or the list cleared.
TPrecioItem* TPreciosManager::Add()
{
  FItems.push_back(std::make_unique<TPrecioItem>());
  return FItems.back().get();
}

// Copies are appended to the entries already present: 2 copied into a list of 3 gives 5.
// FocusedItem is not carried over.
void TPreciosManager::Assign(const TPreciosManager& Source)
{
  for (const auto& i : Source.FItems)
    Add()->Assign(*i);
}

void TPreciosManager::Clear()
{
  // Dropped before the entries are destroyed, so it never points at a freed one.
  FocusedItem = nullptr;
  while (!FItems.empty())
    FItems.pop_back();
}

void TPreciosManager::Delete(int Index)
{
  if (Index < 0 || Index >= Count())
    throw std::runtime_error("El Indice es incorrecto");
  // Must be checked before the erase, while the entry still exists. Afterwards the later entries
  // move down one place, so an index kept from before may name another entry.
  if (FocusedItem == Items(Index))
    FocusedItem = nullptr;
  FItems.erase(FItems.begin() + Index);
}

// Compares addresses, not contents: a different entry with the same caption and price is not found
// and gives -1.
int TPreciosManager::IndexOf(const TPrecioItem* Item) const
{
  for (int i = 0; i < Count(); ++i)
    if (Items(i) == Item)
      return i;
  return -1;
}

void TPreciosManager::Remove(const TPrecioItem* Item)
{
  const int i = IndexOf(Item);
  if (i < 0)
    throw std::runtime_error("No se encontró el elemento");
  Delete(i);
}

} // namespace CambiarMultiprecioTypes

namespace CambiarMultiprecio {

namespace {
const QString kSeccion = QStringLiteral("CambiarMultiprecio");
const QString kCaptions = QStringLiteral("CaptionPrecios");
} // namespace

TfrmCambiarMultiprecio::TfrmCambiarMultiprecio(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("frmCambiarMultiprecio"));
  setWindowTitle(QStringLiteral("Seleccionar Precio"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  lstPrecios = new QTreeWidget(this);
  lstPrecios->setObjectName(QStringLiteral("lstPrecios"));
  lstPrecios->setColumnCount(2);
  lstPrecios->setHeaderLabels({QStringLiteral("Tipo Precio"), QStringLiteral("Precio")});
  lstPrecios->setRootIsDecorated(false);
  // Lets eventFilter see Enter before the list does, which is how a level is accepted.
  lstPrecios->installEventFilter(this);
  layout->addWidget(lstPrecios);
  resize(360, 180);

  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  FPosy = f.ReadInteger(kSeccion, QStringLiteral("Posy"), 10);
  FPosx = f.ReadInteger(kSeccion, QStringLiteral("Posx"), 10);
  ui::MueveAPosicionGuardada(this, FPosx, FPosy);
  CaptionPrecio[0] = QStringLiteral("Precio Publico");
  // Levels count from 1 and the arrays from 0: n = 2 reads CaptionPrecio2 and Precio2Active into
  // position 1. A missing caption becomes "Precio 2", and a missing active flag leaves the level
  // off. Position 0 is not read, so the first level keeps the true it was declared with.
  for (int n = 2; n <= 4; ++n) {
    CaptionPrecio[n - 1] = f.ReadString(kCaptions, QStringLiteral("CaptionPrecio%1").arg(n), QStringLiteral("Precio %1").arg(n));
    PrecioValido[n - 1] = f.ReadBool(kCaptions, QStringLiteral("Precio%1Active").arg(n), false);
  }
}

TfrmCambiarMultiprecio::~TfrmCambiarMultiprecio() = default;

// Call it before Listar, which looks at OnlyPriceName to decide whether to query the article at
// all.
void TfrmCambiarMultiprecio::ShowOnlyPriceName()
{
  OnlyPriceName = true;
  resize(240, height());
  lstPrecios->setColumnHidden(1, true);
}

// Can be called again: entries and rows are cleared together, so they stay in step. Inactive
// levels are listed too and are refused only on Enter. If the article is not found the list stays
// empty, and Enter then does nothing.
void TfrmCambiarMultiprecio::Listar()
{
  PreciosManager.Clear();
  lstPrecios->clear();
  if (OnlyPriceName) {
    for (int i = 0; i < 4; ++i) {
      auto* p = PreciosManager.Add();
      p->Caption = CaptionPrecio[i];
      p->Enable = PrecioValido[i];
    }
  } else {
    db::TSql sql(dm::dmDatos->sqlBase, QStringLiteral("SELECT Precio1, Precio2, Precio3, Precio4 FROM articulos "
                                                      "WHERE clave = :clave"));
    db::TZQuery& q = sql.p(QStringLiteral("clave"), iClave).Abre();
    if (!q.IsEmpty())
      for (int i = 0; i < 4; ++i) {
        auto* p = PreciosManager.Add();
        p->Caption = CaptionPrecio[i];
        p->Enable = PrecioValido[i];
        // Field i is column Precio(i+1), so the order of the SELECT must match that of the
        // captions.
        p->Precio = q.Fields(i).AsCurrency();
      }
  }
  for (int i = 0; i < PreciosManager.Count(); ++i) {
    auto* p = PreciosManager.Items(i);
    p->Tag = i;
    // Not a leak: building the item with the tree as parent adds it as the last row and gives the
    // tree ownership.
    new QTreeWidgetItem(lstPrecios, {p->Caption, ui::FormatCurr(QStringLiteral("#,##0.00"), p->Precio)});
  }
}

// An index outside the list is ignored. The focus goes to the list because eventFilter handles
// Enter only there.
void TfrmCambiarMultiprecio::SetActivePrice(int Index)
{
  if (Index < 0 || Index >= lstPrecios->topLevelItemCount())
    return;
  lstPrecios->setCurrentItem(lstPrecios->topLevelItem(Index));
  lstPrecios->setFocus();
}

void TfrmCambiarMultiprecio::SetPrecio(int Index, money::Currency Valor)
{
  if (Index < 0 || Index >= PreciosManager.Count() || Index >= lstPrecios->topLevelItemCount())
    return;
  // Both copies change: the entry is what GetPrecio returns after Enter, the cell is what the
  // cashier sees. A later Listar replaces them with the article's own prices.
  PreciosManager.Items(Index)->Precio = Valor;
  lstPrecios->topLevelItem(Index)->setText(1, ui::FormatCurr(QStringLiteral("#,##0.00"), Valor));
}

bool TfrmCambiarMultiprecio::eventFilter(QObject* watched, QEvent* e)
{
  if (watched == lstPrecios && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      lstPreciosEnter();
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

// Accepts the current row. An inactive level shows a warning and returns before Precio and
// SelectedPrice are touched, so the dialog stays open with its earlier result.
void TfrmCambiarMultiprecio::lstPreciosEnter()
{
  QTreeWidgetItem* item = lstPrecios->currentItem();
  if (!item)
    return;
  const int fila = lstPrecios->indexOfTopLevelItem(item);
  if (fila < 0 || fila >= PreciosManager.Count())
    return;
  const auto* p = PreciosManager.Items(fila);
  if (!p->Enable) {
    ui::MessageBox(QStringLiteral("El precio seleccionado no se encuentra activo."), QStringLiteral("Preco no válido"),
                   ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  Precio = p->Precio;
  SelectedPrice = fila;
  done(QDialog::Accepted);
}

// Escape and the window's close button arrive here as well, so the position is saved on cancel
// too. A failed write is ignored and the dialog still closes.
void TfrmCambiarMultiprecio::done(int result)
{
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    // The remembered position stays 0, so only a non-zero coordinate is written.
    if (y() != 0)
      f.WriteString(kSeccion, QStringLiteral("Posy"), QString::number(y()));
    if (x() != 0)
      f.WriteString(kSeccion, QStringLiteral("Posx"), QString::number(x()));
  } catch (const ini::EIniFileException&) {
  }
  QDialog::done(result);
}

} // namespace CambiarMultiprecio
