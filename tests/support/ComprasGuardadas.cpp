/*
 * Drives the purchase window by keyboard and answers its modal dialogs from handlers queued
 * beforehand. A modal dialog blocks the key press that opens it, so each action queues its answers
 * first and then sends F2, F10 or F9. Results are read back from the database through the
 * program's own connection, dm::dmDatos->sqlBase, which must be open.
 */
#include "support/ComprasGuardadas.h"

#include "support/PantallaCompras.h"
#include "support/Ventanas.h"

#include "core/dm.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EditImporte.h"
#include "purchasing_stock/purchases/CompraDoc.h"
#include "purchasing_stock/purchases/Compras.h"
#include "sales/screen/dialogs/Cambio.h"
#include "sales/screen/dialogs/DlgImpresion.h"
#include "sales/screen/dialogs/Pago.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace testenv {

using ui::DialogTester;

void RespondeDocumento(const QString& proveedor, const QString& documento)
{
  // The texts are captured by value because the handler runs later, when the dialog opens. The
  // reference cast throws if a different dialog turns up.
  DialogTester::queueModal([proveedor, documento](QDialog& d) {
    auto& doc = dynamic_cast<CompraDoc::TfrmCompraDoc&>(d);
    doc.cmbDescProv->setCurrentIndex(doc.cmbDescProv->findText(proveedor));
    doc.txtDocumento->setFocus();
    // Any text already in the box is removed first, so the typed document does not get added to
    // it.
    doc.txtDocumento->selectAll();
    QTest::keyClick(doc.txtDocumento, Qt::Key_Delete);
    fakes::Teclea(doc.txtDocumento, documento);
    clic(doc.btnAceptar);
  });
}

void Documento(Compras::TfrmCompras& frm, const QString& proveedor, const QString& documento)
{
  RespondeDocumento(proveedor, documento);
  PulsaCompra(frm, Qt::Key_F2);
}

void RespondePago(Compras::TfrmCompras& frm, const QString& tipo, bool imprime)
{
  // The handler keeps a pointer and reads rTotal only when the payment dialog opens, so the amount
  // typed is the total of that moment. The window must outlive the queued answer.
  Compras::TfrmCompras* f = &frm;
  DialogTester::queueModal([f, tipo](QDialog& d) {
    auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
    pago.cmbTipo->setCurrentIndex(pago.cmbTipo->findText(tipo));
    pago.txtImporte->setFocus();
    pago.txtImporte->selectAll();
    QTest::keyClick(pago.txtImporte, Qt::Key_Delete);
    fakes::Teclea(pago.txtImporte, f->rTotal.toString());
    clic(pago.btnAceptar);
  });
  // The print answer and the change dialog are queued after the payment, in the order the screen
  // asks for them.
  DialogTester::queueModalResult(imprime ? ui::mrYes : ui::mrCancel);
  DialogTester::queueModal([](QDialog& d) { dynamic_cast<Cambio::TfrmCambio&>(d).accept(); });
}

int GuardaEnEfectivo(Compras::TfrmCompras& frm, bool imprime)
{
  // A save is recognised by the highest key growing: 7 before and 8 after returns 8, while 7 and 7
  // returns 0.
  const int antes = UltimaCompra();
  RespondePago(frm, QStringLiteral("EFECTIVO"), imprime);
  PulsaCompra(frm, Qt::Key_F10);
  const int despues = UltimaCompra();
  return despues > antes ? despues : 0;
}

void CancelaAnterior(Compras::TfrmCompras& frm, const QString& proveedor, const QString& documento)
{
  RespondeDocumento(proveedor, documento);
  DialogTester::queueAnswer(ui::IDOK);   // "Se cancelará el documento ..."
  PulsaCompra(frm, Qt::Key_F9);
}

money::Currency ExistenciaEn(int articulo, int almacen)
{
  // SUM joins the stock of several rows for the same warehouse. Without rows it has no value,
  // which is turned into zero below.
  const QVariant v = db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT SUM(existencia) FROM almacen_existencia "
                                                                   "WHERE cveArticulo = :a AND cveAlmacen = :w"))
                         .p(QStringLiteral("a"), articulo)
                         .p(QStringLiteral("w"), almacen)
                         .Escalar();
  return v.isValid() ? v.value<money::Currency>() : money::Currency();
}

int UltimaCompra()
{
  return db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT COALESCE(MAX(clave), 0) FROM compras")).Escalar().toInt();
}

} // namespace testenv
