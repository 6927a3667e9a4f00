/*
 * Drives the real sales screen with queued dialog answers, so a test gets sales, returns and
 * cancellations stored by the program's own save path. Answers are queued before the key press
 * that opens their dialogs, in the order the dialogs appear, and the screen is made active again
 * before and after each such key. The key of a saved sale is then read back through the data
 * module's connection as the highest ventas.clave. That number is the new sale only if the save
 * went through and nothing else wrote a sale meanwhile.
 */
#include "support/VentasGuardadas.h"

#include "support/PantallaVentas.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/dm.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "sales/screen/dialogs/Cambio.h"
#include "core/dialogs/Cantidad.h"
#include "sales/screen/dialogs/Pago.h"
#include "sales/screen/dialogs/VentaRecupera.h"
#include "sales/screen/Ventas.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace testenv {

using ui::DialogTester;

namespace {

int Entero(const QString& sql)
{
  return db::TSql(dm::dmDatos->sqlBase, sql).Escalar().toInt();
}

// The screen's window active again once a dialog closed, as the desktop gives it back.
void Activa(Ventas::TfrmVentas& frm)
{
  // A failed wait only warns: the test goes on and its later checks show whether the keys reached
  // the screen.
  frm.activateWindow();
  if (!QTest::qWaitForWindowActive(&frm))
    qWarning("the sales screen did not become active");
}

// The change dialog closed; what it showed goes to cambio when given.
void CierraCambio(money::Currency* cambio = nullptr)
{
  // The handler runs later, during the key press that opens the dialog, so the variable cambio
  // points to has to live until then.
  DialogTester::queueModal([cambio](QDialog& d) {
    auto& dlg = dynamic_cast<Cambio::TfrmCambio&>(d);
    if (cambio)
      *cambio = dlg.rCambio;
    dlg.accept();
  });
}

} // namespace

int CobraEnEfectivo(Ventas::TfrmVentas& frm)
{
  // Paying 100 over the total guarantees change is due: a total of 37.50 is paid with 137.50.
  const QString importe = (frm.rTotal + money::Currency(100)).toString();
  DialogTester::queueModal([importe](QDialog& d) {
    auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
    pago.cmbTipo->setCurrentIndex(pago.cmbTipo->findText(QStringLiteral("EFECTIVO")));
    pago.txtImporte->setFocus();
    pago.txtImporte->selectAll();
    QTest::keyClick(pago.txtImporte, Qt::Key_Delete);
    fakes::Teclea(pago.txtImporte, importe);
    clic(pago.btnAceptar);
  });
  CierraCambio();
  Activa(frm);
  QTest::keyClick(frm.txtCodigo, Qt::Key_F2);
  Activa(frm);
  return Entero(QStringLiteral("SELECT MAX(clave) FROM ventas"));
}

VentaHecha Vende(Ventas::TfrmVentas& frm, const QStringList& codigos)
{
  for (const QString& c : codigos)
    Escanea(frm, c);
  VentaHecha v;
  v.venta = CobraEnEfectivo(frm);
  v.numero = Entero(QStringLiteral("SELECT numero FROM comprobantes WHERE venta = %1").arg(v.venta));
  return v;
}

// Two dialogs follow one F4, so both answers are queued first: the chooser's, then the look-up's.
// Nothing is saved here; Devuelve does that with F2.
void PreparaDevolucion(Ventas::TfrmVentas& frm, int venta)
{
  // F4, DEVOLUCION in the chooser, then the earlier sale in the sale look-up.
  DialogTester::queueModal([](QDialog& d) {
    auto* lista = d.findChild<QTreeWidget*>(QStringLiteral("lstTipos"));
    const auto filas = lista->findItems(QStringLiteral("DEVOLUCION"), Qt::MatchExactly);
    QVERIFY(!filas.isEmpty());
    lista->setCurrentItem(filas.first());
    clic(d.findChild<QPushButton*>(QStringLiteral("btnAceptar")));
  });
  DialogTester::queueModalResult([venta](QDialog& d) {
    auto& recupera = dynamic_cast<VentaRecupera::TfrmRecuperaVenta&>(d);
    // A dialog with another title is rejected, so the sale key is never put into the wrong
    // look-up.
    if (recupera.sTitulo != QStringLiteral("Recuperar comprobante"))
      return int(QDialog::Rejected);
    recupera.sVenta = QString::number(venta);
    return int(QDialog::Accepted);
  });
  Activa(frm);
  QTest::keyClick(frm.txtCodigo, Qt::Key_F4);
  Activa(frm);
}

int Devuelve(Ventas::TfrmVentas& frm, int venta, const std::vector<money::Currency>& cantidades,
             money::Currency* efectivo, money::Currency* enPantalla)
{
  PreparaDevolucion(frm, venta);
  // Stops at the shorter of the two lists: extra quantities are ignored, and lines without a
  // quantity stay as loaded.
  for (int i = 0; i < int(cantidades.size()) && i < frm.CurrentTicket->Count(); ++i) {
    if (cantidades[size_t(i)].isZero())
      continue;
    frm.CurrentTicket->FocusedItem = frm.CurrentTicket->Items(i);
    frm.SeleccionaRenglon();
    const double q = cantidades[size_t(i)].toDouble();
    DialogTester::queueModalResult([q](QDialog& d) {
      static_cast<Cantidad::TfrmCantidad&>(d).rCantidad = q;
      return int(QDialog::Accepted);
    });
    Activa(frm);
    frm.lstArticulos->setFocus();
    QTest::keyClick(frm.lstArticulos, Qt::Key_F7);
  }
  // Read before F2, while the return is still the ticket on screen.
  if (enPantalla)
    *enPantalla = frm.rTotal;
  DialogTester::queueAnswer(ui::IDOK);   // "Se guardará la devolución"
  CierraCambio(efectivo);
  Activa(frm);
  frm.lstArticulos->setFocus();
  QTest::keyClick(frm.lstArticulos, Qt::Key_F2);
  Activa(frm);
  return Entero(QStringLiteral("SELECT MAX(clave) FROM ventas"));
}

void RespondeCancelacion(int numero, const QString& tipo)
{
  // Only queues the answers; the caller must press the cancelling key afterwards. Captures are by
  // value because this function has returned by then.
  DialogTester::queueModal([numero, tipo](QDialog& d) {
    auto& dlg = dynamic_cast<VentaRecupera::TfrmRecuperaVenta&>(d);
    clicNombre(dlg.grdComprobante, 0, tipo);
    escribe(dlg.txtNumero, QString::number(numero));
    clic(dlg.btnAceptar);
  });
  DialogTester::queueAnswer(ui::IDOK);   // "Se cancelará la venta seleccionada"
}

money::Currency Existencia(const QString& codigo)
{
  const QVariant v = db::TSql(dm::dmDatos->sqlBase,
                              QStringLiteral("SELECT SUM(ae.existencia) FROM almacen_existencia ae "
                                             "WHERE ae.cveArticulo = (SELECT FIRST 1 articulo FROM codigos "
                                             "WHERE codigo = :codigo)"))
                         .p(QStringLiteral("codigo"), codigo)
                         .Escalar();
  return v.isValid() ? v.value<money::Currency>() : money::Currency();
}

} // namespace testenv
