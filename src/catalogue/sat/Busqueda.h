#pragma once
// The SAT catalogue pickers: modal windows that list the rows of one catalogue table of the
// SAT database, filter them by a typed text and hand back the chosen row's key and
// description. The seven pickers of this folder (ProductosBusqueda, RegimenFiscalBusqueda,
// UsoCfdiBusqueda, PaisBusqueda, FormaPagoBusqueda, MonedaBusqueda, ObjetoImpuestoBusqueda)
// are this one window over the row lists of their ...Modelo units; each only says its
// table, its statement and its columns. A caller:
//
//   Sat::ProductosBusqueda::TfrmProductosSat dlg(this);
//   if (ui::ExecModal(dlg) == ui::mrOk) txtClaveSat->setText(dlg.ID());
//
// The typed text reaches the statement as a bound parameter, escaped, so any character is
// searched for as itself (an apostrophe, % and _ included).
#include "catalogue/sat/Lista.h"
#include "platform/db/ZQuery.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace Sat::Busqueda {

// What tells one picker from another.
struct TDefinicion {
  QString objeto;                  // object name of the window
  QString titulo;                  // caption
  QString seccion;                 // config.ini section of the window position (Top, Left)
  QStringList columnas;            // grid columns after the hidden one and the blank strip
  bool busqueda = true;            // the search box, its label and "Buscar" are shown
  bool teclasBusqueda = true;      // Enter in the box searches; Up and Down move the grid
  bool aceptarPorDefecto = false;  // "Aceptar" is the default button: Enter accepts
};

class TModeloSat;

class TfrmBusquedaSat : public QDialog {
  Q_OBJECT
public:
  ~TfrmBusquedaSat() override;

  // The chosen row after the result OK (mrOk); empty before.
  const QString& Descripcion() const { return FDescripcion; }
  const QString& ID() const { return FID; }

  // Window position from config.ini (Top and Left, 100 when absent).
  void InicializaModulo();
  // The first showing lists the catalogue filtered by whatever the search box holds.
  void FormShow();
  // Writes the window position back.
  void FormClose();
  // "Buscar" (and Enter in the search box where the window has its keys).
  void btnBuscarClick();
  // "Aceptar" and a double click: the focused row, when there is one, closes with OK.
  void btnAceptarClick();
  void lstDataChange();
  // Refills the grid from the list.
  void MuestraLista();

  bool IsShowing() const { return FIsShowing; }
  const TDefinicion& Definicion() const { return FDefinicion; }

  // The search text as the statement gets it: trimmed, every letter capitalised (accented
  // letters and ñ included); other characters stay as typed.
  static QString TextoBusqueda(const QString& texto);

  QTreeView* lstData = nullptr;
  QLabel* lblBuscar = nullptr;
  QLineEdit* txtBuscar = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  // "Cancelar", Escape and the close box end with the result Cancel (mrCancel).
  void reject() override;

protected:
  // Runs FormCreate: position, connection to the SAT database, search controls enabled.
  TfrmBusquedaSat(const TDefinicion& definicion, QWidget* owner);

  // The catalogue's own part.
  virtual void LimpiaLista() = 0;
  // The statement's lines for the search text T (already prepared), with its parameters bound.
  virtual void ArmaConsulta(db::TZQuery& q, const QString& T) = 0;
  // One item from the query's current row.
  virtual void AgregaRenglon(db::TZQuery& q) = 0;
  virtual int Renglones() const = 0;
  // Text of catalogue column `columna` (0 = the first after the blank strip).
  virtual QString Texto(int renglon, int columna) const = 0;
  // The grid has bound row `renglon` to its item.
  virtual void EnlazaRenglon(int renglon) = 0;
  // The user moved to `renglon` (-1: to none).
  virtual void EnfocaRenglon(int renglon) = 0;
  // Key and description of the focused item; false when there is none.
  virtual bool TomaEnfocado(QString& id, QString& descripcion) const = 0;

  // A LIKE pattern that finds the text anywhere, every character of it as itself: the
  // wildcards % and _ and the escape character \ are escaped. For a condition of Como.
  static QString Contiene(const QString& texto);
  // The condition "expresion LIKE :parametro" for a pattern of Contiene: with its escape
  // character, and the parameter as long as the pattern (escaping makes it up to twice the
  // text, longer than the column compared).
  static QString Como(const QString& expresion, const QString& parametro, const QString& patron);
  // A column as the items keep it: text, trimmed.
  static QString Campo(db::TZQuery& q, const QString& columna);

  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormCreate();

  TDefinicion FDefinicion;
  TModeloSat* FModelo = nullptr;
  bool FIsShowing = false;
  QString FDescripcion;
  QString FID;

  friend class TModeloSat;
};

// The part every picker shares over its own owning list.
template <class TManager>
class TfrmBusquedaSatLista : public TfrmBusquedaSat {
public:
  using TItem = typename TManager::Item;

  const TManager& Lista() const { return FLista; }

protected:
  using TfrmBusquedaSat::TfrmBusquedaSat;

  virtual void LlenaItem(TItem& item, db::TZQuery& q) = 0;
  virtual QString TextoColumna(const TItem& item, int columna) const = 0;

  void LimpiaLista() override { FLista.Clear(); }
  void AgregaRenglon(db::TZQuery& q) override { LlenaItem(*FLista.Add(), q); }
  int Renglones() const override { return FLista.Count(); }
  QString Texto(int renglon, int columna) const override { return TextoColumna(*FLista.Items(renglon), columna); }
  void EnlazaRenglon(int renglon) override { FLista.Items(renglon)->SetTag(renglon); }
  void EnfocaRenglon(int renglon) override
  {
    FLista.SetFocusedItem(renglon >= 0 && renglon < FLista.Count() ? FLista.Items(renglon) : nullptr);
  }
  bool TomaEnfocado(QString& id, QString& descripcion) const override
  {
    const TItem* item = FLista.FocusedItem();
    if (FLista.Count() == 0 || !item) return false;
    id = item->Id();
    descripcion = item->Descripcion();
    return true;
  }

  TManager FLista;
};

} // namespace Sat::Busqueda
