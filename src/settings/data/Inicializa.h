#pragma once
// The data reset "Inicializar" (Sistema > Herramientas > "Inicializar datos"): empties the
// checked groups of business data. After the question, and only when some group is checked,
// the database is first backed up into [REZ] BackupDir (made when missing) by gbak, as every
// backup of the program is (Respaldo::EjecutaRespaldo: its bounds, its partial file, its
// reasons), while the window's Cancelar ends it; a failed or cancelled backup stops the reset
// with its reason. A database opened in-process is let go while gbak reads it. Then every
// checked group is deleted in one transaction (all or none; a register saving rows it changes
// or adds is waited for and the whole run made again over what that one stored; one that
// does not finish in time fails the reset with kOcupada), and after the commit the key
// generators of those groups restart just above the largest key still named by a row the
// reset kept (sale and purchase lines, stock history, receivables, discounts, ...; read in the
// reset's transaction, a register saving such a row waited for, and again once committed), and never
// below a key the generator gave while the reset ran (another register's row committed after
// it): new rows are numbered from 1 again when nothing names the old keys, and a new row never
// takes over what still points at an old one.
//
// What each group deletes, beyond its own table: "&Artículos" also the articles' codes, stock
// rows, taxes, kit components, supplier links, unit equivalences, prices, quantity tiers,
// exclusions, service commissions and label queue, and the lines of open tickets, counts,
// shrinkage and purchases that name an article gone; "&Proveedores" also their article links,
// fingerprints and warehouse exclusions; "E&xistencias" also the stock per warehouse
// (almacen_existencia, where stock lives); "C&ompras" their lines and payments;
// "&Comprobantes" also the FOLIOS rows, so those numberings restart at 1 (TICKET and FACTURA
// go on from their counters); "Tipos de pa&go" their discount and commission rows, and the
// default payment kinds of sales and purchases (config pagodef, pagocompras) are cleared; the
// receivables and payables their payments; "Inventarios fis." their lines; "Cortes" the cash
// counted at each cut; "Ven&tas" the lines, line taxes, payments and dollars of the sales of
// the dates. "&Usuarios" keeps the active administrators (with their permissions), so the
// shop can still log in, and takes the others' open tickets and purchases; without one the
// reset is refused.
#include "platform/db/Reintentos.h"
#include "settings/Respaldo.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace Inicializa {

inline const QString kTitulo = QStringLiteral("Inicializar");
inline const QString kFechas = QStringLiteral("La fecha final debe ser mayor o igual que la fecha inicial");
inline const QString kPregunta = QStringLiteral("Advertencia: esta operación es irreversible, ¿Deseas continuar?");
inline const QString kCierreVentanas =
    QStringLiteral("Cierre las ventanas de Ventas y Compras antes de inicializar los datos.");
inline const QString kFinalizo = QStringLiteral("Finalizó la operación");
inline const QString kSinAdministrador =
    QStringLiteral("No se pueden inicializar los usuarios: no hay un administrador activo con el que volver a entrar.");
inline const QString kOcupada = QStringLiteral(
    "Otra caja está guardando datos que la inicialización borra y no terminó a tiempo; no se borró nada. "
    "Intente de nuevo.");
inline const QString kSinRespaldo = QStringLiteral("No se pudo respaldar la base de datos; no se borró nada.");

class TfrmInicializa : public QDialog {
  Q_OBJECT
public:
  explicit TfrmInicializa(QWidget* owner = nullptr);

  QCheckBox *chkArtEliminados, *chkArticulos, *chkEquivalencias, *chkPrecios, *chkExistencias, *chkCajas,
      *chkCategorias, *chkClientes, *chkCompras, *chkComprobantes, *chkCortes, *chkDescuentos, *chkDepartamentos,
      *chkEmpresa, *chkProveedores, *chkRetiros, *chkUsuarios, *chkTicket, *chkTiposPago, *chkVentas,
      *chkVentasPendientes, *chkXCobrar, *chkXPagar, *chkInventario;
  QDateEdit* dtInicio = nullptr;
  QDateEdit* dtFinal = nullptr;
  QLabel* lblAl = nullptr;
  QLabel* lblRespaldo = nullptr;   // shown while the backup runs
  QPushButton* btnAceptar = nullptr;
  QPushButton* btnCancelar = nullptr;

  // True while this register has a sales or purchase tab open (set by the menu command): the
  // groups that delete open tickets' or purchases' lines are refused meanwhile.
  std::function<bool()> VentanasAbiertas;
  // Called inside the transaction after each group deleted, with its table order (tests make
  // a group fail with it).
  std::function<void(int Orden)> DespuesDeGrupo;
  // How long the reset waits for other registers' saves, run again after each (tests
  // shorten it); past it the reset fails with kOcupada and deletes nothing.
  db::TReintentos Reintentos;
  // The backup file made before the last reset; empty when none.
  QString ArchivoRespaldo;

  void btnAceptarClick();

protected:
  void done(int r) override;

private:
  void chkVentasClick();
  // The backup made before the reset.
  Respaldo::TResultadoGbak Respalda();
  QGroupBox* datos = nullptr;
  bool respaldando_ = false;
  std::atomic<bool> cancelar_{false};
};

} // namespace Inicializa
