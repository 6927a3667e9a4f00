#pragma once
// TfrmCambiarMultiprecio ("Seleccionar Precio"): the four price levels of the catalogue,
// chosen with the keyboard. For a ticket line it lists the article's four prices; in
// names-only mode it lists the level captions, to choose the ticket's level.
//
//   CambiarMultiprecio::TfrmCambiarMultiprecio dlg(owner);
//   dlg.FindPrecio(articulo); dlg.Listar(); dlg.SetActivePrice(nivel - 1);
//   if (ui::ExecModal(dlg) == QDialog::Accepted) precio = dlg.GetPrecio();
//
//   dlg.ShowOnlyPriceName(); dlg.Listar();
//   if (ui::ExecModal(dlg) == QDialog::Accepted) nivel = dlg.GetSelectedPrice() + 1;
//
// Enter on an active level accepts it; on a level switched off in config.ini
// [CaptionPrecios] PrecioNActive it says so and stays open. Escape cancels. Level 1 is
// always active and always "Precio Publico". Position: [CambiarMultiprecio] Posx / Posy.
#include "platform/money/Currency.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QTreeWidget;

namespace CambiarMultiprecioTypes {

class TPrecioItem {
public:
  money::Currency Precio;
  QString Caption;
  bool Enable = false;
  int Tag = 0;
  void Assign(const TPrecioItem& Source) { *this = Source; }
};

// Owns its entries; Delete and Remove raise std::runtime_error with "El Indice es
// incorrecto" / "No se encontró el elemento".
class TPreciosManager {
public:
  void Add(std::unique_ptr<TPrecioItem> Item) { FItems.push_back(std::move(Item)); }
  TPrecioItem* Add();
  void Assign(const TPreciosManager& Source);
  void Clear();
  void Delete(int Index);
  int IndexOf(const TPrecioItem* Item) const;
  void Remove(const TPrecioItem* Item);
  int Count() const { return static_cast<int>(FItems.size()); }
  TPrecioItem* Items(int Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
  TPrecioItem* FocusedItem = nullptr;

private:
  std::vector<std::unique_ptr<TPrecioItem>> FItems;
};

} // namespace CambiarMultiprecioTypes

namespace CambiarMultiprecio {

class TfrmCambiarMultiprecio : public QDialog {
  Q_OBJECT

public:
  explicit TfrmCambiarMultiprecio(QWidget* owner = nullptr);
  ~TfrmCambiarMultiprecio() override;

  void FindPrecio(int Articulo) { iClave = Articulo; }
  void ShowOnlyPriceName();
  void Listar();
  void SetActivePrice(int Index);
  // The price row Index (0 to 3) offers, in place of the one Listar read: a caller that prices
  // the level otherwise (a line sold in another unit). An index outside the list changes nothing.
  void SetPrecio(int Index, money::Currency Valor);
  money::Currency GetPrecio() const { return Precio; }
  int GetSelectedPrice() const { return SelectedPrice; }

  bool OnlyPriceName = false;
  int iClave = 0;
  QString CaptionPrecio[4];
  bool PrecioValido[4] = {true, false, false, false};
  money::Currency Precio;
  int SelectedPrice = 0;
  CambiarMultiprecioTypes::TPreciosManager PreciosManager;

  QTreeWidget* lstPrecios = nullptr;

  void done(int result) override;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void lstPreciosEnter();
  int FPosx = 10, FPosy = 10;
};

} // namespace CambiarMultiprecio
