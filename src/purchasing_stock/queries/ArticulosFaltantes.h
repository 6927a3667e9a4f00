#pragma once

// The shop's list of missing articles ("Consulta de Faltantes"): articles typed by code (with
// an optional quantity prefix "3*"), chosen in the article picker or found by description,
// each with a quantity and unit. The list is table ArtFaltantes, one list for the whole
// database, written at once on every change: row i of the grid is the row with orden i.
// It prints on the ticket printer from the template "TicketFaltantes.fr3", which reads the
// table itself.
//
// A module tab of the main window (Módulos > "Artículos faltantes"):
//   auto* frm = new ArticulosFaltantes::TfrmArticulosFaltantes(owner);
//   frm->InicializaModulo();
#include "core/VentanaAlojada.h"
#include "platform/money/Currency.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeView;

namespace Modulos {
class TRegistro;
}

namespace ArticulosFaltantesTypes {

// One line of the list (a reduced sales line). Amounts are exact; quantities may be
// fractional (bulk articles, equivalence units).
struct TArticuloItem {
  money::Currency CostoPromedio;
  QString NombreUnidad;
  int Clave = 0;
  QChar ControlInventario;
  double Porcentaje = 0;
  QString PxP;
  money::Currency Costo;
  double DescuentoUsuario = 0;
  QString Notas;
  double IVA = 0;
  double CantidadPromocion = 0;
  money::Currency Importe;
  QString Comentario;
  int ClaveUnidad = 0;
  double CantidadVendida = 0;
  double Descuento = 0;
  QString Codigo;
  QDate Fecha;
  money::Currency Precio;
  QChar DescuentoAutomatico;
  double DescuentoFechas = 0;
  QString Articulo;
  int Promocion = -1;
  money::Currency PrecioSinIva;
  int Categoria = 0;
  bool IsEquivalencia = false;
  int Departamento = 0;
  bool IsExcluido = false;
  double Cantidad = 0;
  int Orden = -1;
  double Existencia = 0;
  int Tipo = 0;
  money::Currency PrecioNeto;
  bool UseSN = false;

  // Importe and PrecioNeto from Precio, Cantidad and Descuento.
  void Recalcula();
};

} // namespace ArticulosFaltantesTypes

namespace ArticulosFaltantes {

inline const QString kNoExiste = QStringLiteral("El artículo no existe");
inline const QString kSinPlantilla = QStringLiteral("El archivo de Faltantes especificado no existe");
inline const QString kPreguntaEliminar = QStringLiteral("¿Desea eliminar el artículo seleccionado?");
inline const QString kPreguntaImprimir = QStringLiteral("Esta seguro de querer imprimir los Faltantes?");
// A quantity prefix that is not a number above 0.
inline const QString kCantidadIncorrecta = QStringLiteral("La cantidad es Incorrecta!!!");
inline const QString kPlantilla = QStringLiteral("TicketFaltantes.fr3");
// The quantity and removal commands without a row of the list.
inline const QString kSeleccionaArticulo = QStringLiteral("Seleccione un artículo");
// A row of the screen no longer stored as shown: another register changed the shared list.
inline const QString kListaCambiada =
    QStringLiteral("La lista de faltantes cambió en otra caja. Se muestra la lista como está ahora.");

// Módulos > "Artículos faltantes": a locked tab showing the stored list.
void Registra(Modulos::TRegistro& registro);

class TModeloFaltantes;

class TfrmArticulosFaltantes : public QWidget, public VentanaAlojada::IVentanaAlojada {
  Q_OBJECT
public:
  explicit TfrmArticulosFaltantes(QWidget* owner = nullptr);
  ~TfrmArticulosFaltantes() override;

  // Loads the stored list; the last row selected, the focus in the code box.
  void InicializaModulo();

  // --- Commands ----------------------------------------------------------------------------
  // Enter in the code box: [quantity "*"] code.
  void BuscaArticulo();
  void txtDescripcionEnter();
  void mnuCantidadClick();
  void mnuArticulosClick();
  void mnuDeleteClick();
  void mnuDeleteAllClick();
  void mnuImprimirClick();

  void CodigoFoco() override;

  const std::vector<std::unique_ptr<ArticulosFaltantesTypes::TArticuloItem>>& Lista() const;
  int FilaActual() const;

  // --- Controls ----------------------------------------------------------------------------
  QTreeView* lstArticulos = nullptr;
  QLineEdit* txtCodigo = nullptr;
  QLineEdit* txtDescripcion = nullptr;
  QPushButton* btnEliminarTodos = nullptr;
  QPushButton* btnCantidad = nullptr;
  QPushButton* btnArticulos = nullptr;
  QPushButton* btnEliminar = nullptr;
  QPushButton* btnImprimir = nullptr;
  QMenu* pmArticulos = nullptr;
  QAction* mnuCantidad = nullptr;
  QAction* mnuArticulos = nullptr;
  QAction* mnuDelete = nullptr;
  QAction* mnuDeleteAll = nullptr;
  QAction* mnuImprimir = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreaControles();
  // The quantity prefix of the code box up to and including the first "*".
  QString Prefijo() const;
  void Selecciona(int fila);
  // Runs Cambio in one transaction holding the stored row at position fila locked, when that
  // row is still the screen's line (same article, code and unit). Otherwise nothing changes:
  // the window says so, shows the list as stored and answers false.
  bool EnFilaVigente(int fila, const std::function<void()>& Cambio);
  // Says that another register changed the shared list and shows it as stored.
  void ListaCambiada();
  // Runs the picker (with a preset description when given); true when an article was chosen,
  // the code box then holding the prefix and its code.
  bool Elige(const QString& descripcion);

  TModeloFaltantes* modelo_ = nullptr;
};

} // namespace ArticulosFaltantes
