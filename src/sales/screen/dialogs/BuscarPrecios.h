#pragma once
// The price check: the cashier types or picks a code (an article code or the code of one of
// its units) and sees the article, the unit, its price and, when the workstation allows it,
// its cost, without touching the ticket. The window's popup menu (a right click, or the menu
// key in the code box) lists the article's units with a price and shows the one chosen.
//
//   BuscarPrecios::TfrmBuscarPrecios dlg(this);
//   dlg.ShowModal();
//   if (dlg.bSelec) codigo = dlg.GetCode();   // the code box text, found or not
//
// The modal result is OK after "Aceptar" and Cancel otherwise, but callers test bSelec.
// Nothing is written to config.ini.
#include "platform/money/Currency.h"
#include "platform/ui/DialogoBusqueda.h"

#include <QString>

#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace BuscarPrecios {

// One entry of the unit menu.
struct aData {
  QString Index;   // the article key as decimal text
  int Clave = 0;   // a unit key
  QString Nombre;  // that unit's name
};

class TfrmBuscarPrecios : public ui::TDialogoBusqueda {
  Q_OBJECT
public:
  // Runs FormCreate.
  explicit TfrmBuscarPrecios(QWidget* owner = nullptr);
  ~TfrmBuscarPrecios() override;

  // Shows the dialog modally (through the dialog service).
  int ShowModal();
  QString GetCode() const { return sCodigo; }

  // "Aceptar" was pressed.
  bool bSelec = false;
  // The code box text when "Aceptar" was pressed.
  QString sCodigo;

  // --- Handlers --------------------------------------------------------------------
  void FormCreate();
  void FormShow();
  void FormClose();
  // Enter released in the code box.
  void txtCodigoKeyUp(int Key);
  // "Buscar": the article picker.
  void dxButton1Click();
  void btnAceptarClick();
  void btnCancelarClick();
  // Looks up the code box text and shows the article, unit, price and cost.
  void BuscaPrecio();
  // A unit chosen from the popup menu.
  void UnidadClick(const aData& Data);

  // --- Read-only views for the tests --------------------------------------------------
  const std::vector<std::unique_ptr<aData>>& Unidades() const { return lstUnidades; }
  bool MuestraCosto() const { return bShowCosto; }
  bool LetrasEnCodigo() const { return bLetras; }

  // --- Controls (object names as the fields) ----------------------------------------
  QLineEdit* txtCodigo = nullptr;
  QLabel* lblArticulo = nullptr;
  QLabel* lblUnidad = nullptr;
  QFrame* pnlPrecio = nullptr;
  QLabel* txtPrecio = nullptr;
  QLabel* txtCosto = nullptr;
  QPushButton* dxButton1 = nullptr;   // "Buscar"
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;
  QMenu* UnidadesPopupMenu = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void RecuperaConfig();
  void FocoCodigo();
  void CargaUnidades(int Articulo);
  void LimpiaUnidades();
  void MuestraImportes(money::Currency Precio, money::Currency Costo);
  void MuestraError();

  int UnidadBase = 0;
  money::Currency CostoUnitario;
  bool bShowCosto = false;
  bool bLetras = true;
  std::vector<std::unique_ptr<aData>> lstUnidades;
};

} // namespace BuscarPrecios
