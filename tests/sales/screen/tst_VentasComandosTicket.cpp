// The ticket commands of the sales screen from the cashier's keys: cancelling the current
// sale (Ctrl+Y), the document type (F4, Ctrl+F), the discounts (Ctrl+G, Ctrl+I, Ctrl+E), the
// sale at cost (Ctrl+F4), closing a ticket tab (Ctrl+X), the drawer (Ctrl+A), the calculator
// (Ctrl+U), and the commands handed to the cash register (F11, Ctrl+M, Ctrl+R).
#include "support/ComandosVentas.h"
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"
#include "support/Ventanas.h"
#include "support/VentasGuardadas.h"
#include "support/VentasFixture.h"

#include "catalogue/ArticuloBusq.h"
#include "core/dialogs/Calculadora.h"
#include "core/rezConsts.h"
#include "core/controls/rkAeroTabs.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/DialogTesterMeanwhile.h"
#include "sales/GanchosVenta.h"
#include "sales/screen/dialogs/BuscarPrecios.h"
#include "sales/screen/dialogs/TipoComprobante.h"
#include "sales/screen/Ventas.h"
#include "sales/screen/VentasRejilla.h"
#include "sales/motor/VentasTypes.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeWidget>

using money::Currency;
using testenv::Valor;
using ui::DialogTester;
using Ventas::TfrmVentas;
using VentasTypes::TArticuloItem;

namespace {

const QString kAtun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");
const QString kArroz = QStringLiteral("ARROZ A GRANEL");
const QString kRefresco = QStringLiteral("REFRESCO COLA COLA REAL 600 ML");

QString codigo(const QString& d) { return testenv::CodigoDe(d); }

int filasGuardadas(const TfrmVentas& frm, const QString& condicion = QString())
{
  return Valor(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = :t AND caja = :c AND usuario = :u ") +
                   condicion,
               {{QStringLiteral("t"), frm.CurrentTicket->Ticket},
                {QStringLiteral("c"), frm.iCaja},
                {QStringLiteral("u"), frm.iUsuario}})
      .toInt();
}

// While the result lives, the withdrawal watcher says the sales are locked (when Bloqueada):
// the screen then keeps its commands as the lock found them.
auto VigilanteBloqueado(bool Bloqueada)
{
  auto& vigilante = GanchosVenta::VigilanteRetiro();
  auto antes = vigilante.Bloqueado;
  if (Bloqueada)
    vigilante.Bloqueado = [] { return true; };
  return qScopeGuard([&vigilante, antes] { vigilante.Bloqueado = antes; });
}

} // namespace

class TestVentasComandosTicket : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  GanchosVenta::TComandosCaja comandos_;

  void ini(const QString& s, const QString& k, const QString& v)
  {
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteString(s, k, v);
  }

  std::unique_ptr<TfrmVentas> abre(int usuario = 1)
  {
    auto frm = testenv::AbreVentas(false, usuario);
    testenv::AseguraTicket(*frm);
    frm->CodigoFoco();
    return frm;
  }

  std::unique_ptr<TfrmVentas> conTresRenglones(int usuario = 1)
  {
    auto frm = abre(usuario);
    testenv::Escanea(*frm, codigo(kRefresco));
    testenv::Escanea(*frm, QStringLiteral("2*") + codigo(kAtun));
    testenv::Escanea(*frm, codigo(kArroz));
    return frm;
  }

private slots:
  void initTestCase() { comandos_ = GanchosVenta::ComandosCaja(); }
  void init() { testenv::AbreDemo(folder_); }
  void cleanup()
  {
    GanchosVenta::ComandosCaja() = comandos_;
    Calculadora::LanzaPrograma() = [](const QString&) { return false; };
    rezConsts::sPuertoCajon.clear();
    testenv::CierraDemo(folder_);
  }

  // --- The screen's menu by keys --------------------------------------------------------------

  // The Menu key in the code box opens the screen's menu (not the box's edit menu); the
  // additional actions without a key of their own are reached in it by the arrows.
  void teclaMenu()
  {
    auto frm = testenv::AbreVentas(true);
    frm->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frm->window()));
    frm->txtCodigo->setFocus();
    // What the window system sends for the Menu key.
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(2, 2), frm->txtCodigo->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(frm->txtCodigo, &menu);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(frm->ppmMenu));
    frm->ppmMenu->setActiveAction(frm->Otrasacciones1->menuAction());
    QTest::keyClick(frm->ppmMenu, Qt::Key_Right);
    QTRY_COMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(frm->Otrasacciones1));
    for (QAction* a : {frm->mnuConsecutivos, frm->mnuNotaCredito, frm->Comentarios1})
      QVERIFY2(frm->Otrasacciones1->actions().contains(a) && a->isVisible(), qPrintable(a->text()));
    QTest::keyClick(frm->Otrasacciones1, Qt::Key_Escape);
    QTest::keyClick(frm->ppmMenu, Qt::Key_Escape);
    QTRY_VERIFY(!frm->ppmMenu->isVisible());
  }

  // The commands the menu shows with nothing behind them are greyed out, so the cashier is not
  // led to think a balance, a credit note or a seller was recorded.
  void comandosSinAccion()
  {
    auto frm = testenv::AbreVentas(true);
    for (QAction* a : {frm->mnuSaldoFavor, frm->mnuNotaCredito, frm->mnuAsignarVendedor})
      QVERIFY2(a->isVisible() && !a->isEnabled(), qPrintable(a->text()));
  }

  // --- Cancel the current sale ---------------------------------------------------------------

  void cancelaVentaActual()
  {
    rezConsts::iTipoCobroComision = 0;
    rezConsts::cComisionTarjeta = Currency(3);
    auto sinComision = qScopeGuard([] { rezConsts::cComisionTarjeta = Currency(); });
    auto frm = conTresRenglones();
    QCOMPARE(filasGuardadas(*frm), 3);
    // A ticket paid by card, a layaway of 0 days: neither goes on to the next sale.
    frm->mnuPagoTarjetaClick();
    QVERIFY(frm->CurrentTicket->IsPagoTarjeta);
    frm->CurrentTicket->DaysToApartado = 0;
    DialogTester::queueAnswer(ui::IDOK);
    testenv::Pulsa(*frm, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(testenv::Mensajes(), QStringList{QStringLiteral("Cancelar: Se eliminarán los artículos de la venta actual")});
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    QCOMPARE(filasGuardadas(*frm), 0);
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ArtEliminados WHERE usuario = 1")).toInt(), 3);
    QCOMPARE(frm->txtComprobante->text(), frm->Config.sComprobanteDef);
    QCOMPARE(frm->Modelo->rowCount(), 0);
    QVERIFY(!frm->CurrentTicket->IsPagoTarjeta);
    QVERIFY(!frm->mnuPagoTarjeta->isChecked());
    QCOMPARE(frm->CurrentTicket->DaysToApartado, frm->Config.FDiasApartado);
    testenv::Escanea(*frm, codigo(kAtun));
    QCOMPARE(frm->CurrentTicket->Items(0)->ComisionTarjeta, Currency());
  }

  // A return loaded and then cancelled with Ctrl+Y leaves no trace of the sale it returned:
  // the next sale on the ticket is a sale of its own, referring to none.
  void cancelaDevolucionCargada()
  {
    testenv::VentaFixture v;
    v.fecha = QDate::currentDate().addDays(-3);
    v.renglones = {testenv::RenglonFixture(codigo(kAtun), Currency(2))};
    const int vendida = testenv::EscribeVenta(dm::dmDatos->sqlBase, v);
    auto frm = testenv::AbreVentas(true);
    frm->CurrentTicket->Comprobante = QStringLiteral("DEVOLUCION");
    frm->CurrentTicket->TipoComprobante = QStringLiteral("D");
    frm->txtComprobante->setText(QStringLiteral("DEVOLUCION"));
    frm->CurrentTicket->VentaRef = QString::number(vendida);
    frm->CargaVenta();
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    DialogTester::queueAnswer(ui::IDOK);
    testenv::Pulsa(*frm, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    QCOMPARE(frm->txtComprobante->text(), frm->Config.sComprobanteDef);

    testenv::Escanea(*frm, codigo(kAtun));
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->OrdenVentaRef, -1);
    const int nueva = testenv::CobraEnEfectivo(*frm);
    QVERIFY(nueva > vendida);
    QVERIFY(Valor(QStringLiteral("SELECT ventaref FROM ventas WHERE clave = :v"), {{QStringLiteral("v"), nueva}}).isNull());
  }

  void cancelaVentaActualRechazada()
  {
    auto frm = conTresRenglones();
    DialogTester::queueAnswer(ui::IDCANCEL);
    testenv::Pulsa(*frm, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(frm->CurrentTicket->Count(), 3);
    QCOMPARE(filasGuardadas(*frm), 3);
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ArtEliminados")).toInt(), 0);
  }

  // The leave of Ctrl+Y counts as stored once the question is answered: V19 taken from the
  // cashier, or the cashier deactivated, meanwhile keeps the ticket, its stored rows and its
  // customer, records no line as removed, and says so; another privilege taken away meanwhile
  // changes nothing.
  void cancelaVentaActualSinPermiso_data()
  {
    QTest::addColumn<QString>("cambio");   // made while the question is open
    QTest::addColumn<bool>("cancela");
    QTest::newRow("sin V19") << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V19'" << false;
    QTest::newRow("desactivado") << "UPDATE usuarios SET estatus = 'I' WHERE clave = 1" << false;
    QTest::newRow("sin V08") << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V08'" << true;
  }
  void cancelaVentaActualSinPermiso()
  {
    QFETCH(QString, cambio);
    QFETCH(bool, cancela);
    auto frm = conTresRenglones();
    frm->CurrentTicket->Cliente = 1;
    ui::queueAnswerMeanwhile(ui::IDOK, [cambio] { testenv::Ejecuta(cambio); });
    testenv::Pulsa(*frm, Qt::Key_Y, Qt::ControlModifier);
    QStringList mensajes{QStringLiteral("Cancelar: Se eliminarán los artículos de la venta actual")};
    if (!cancela)
      mensajes << QStringLiteral("Error: El usuario que autorizó \"Borrar todos los articulos de la pantalla actual "
                                 "(Ventas)\" ya no está activo o ya no tiene ese privilegio. La venta actual no se canceló.");
    QCOMPARE(testenv::Mensajes(), mensajes);
    QCOMPARE(frm->CurrentTicket->Count(), cancela ? 0 : 3);
    QCOMPARE(filasGuardadas(*frm), cancela ? 0 : 3);
    QCOMPARE(frm->CurrentTicket->Cliente, cancela ? 0 : 1);
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ArtEliminados")).toInt(), cancela ? 3 : 0);
    QVERIFY(!dm::dmDatos->sqlBase.InTransaction());
  }

  // An empty ticket: with a customer a cashier needs V19, without one it resets silently.
  void cancelaVacia_data()
  {
    QTest::addColumn<int>("cliente");
    QTest::addColumn<QStringList>("ventanas");
    QTest::newRow("con cliente") << 1 << QStringList{QStringLiteral("frmAutoriza")};
    QTest::newRow("sin cliente") << 0 << QStringList{};
  }
  void cancelaVacia()
  {
    QFETCH(int, cliente);
    QFETCH(QStringList, ventanas);
    testenv::AltaCajera();
    auto frm = abre(2);
    frm->CurrentTicket->Cliente = cliente;
    testenv::AutorizaSupervisor(true);
    testenv::Pulsa(*frm, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(testenv::Ventanas(), ventanas);
    QVERIFY(testenv::Mensajes().isEmpty());
    QCOMPARE(frm->CurrentTicket->Cliente, 0);
    DialogTester::clear();
  }

  // The discounts taken off (Ctrl+E) a ticket whose lines were then deleted one by one: Ctrl+Y
  // on the empty ticket starts the next sale with its discounts, as the same ticket has after
  // a restart (its stored rows are gone). With a 4 % discount on tickets of 10.00 or more, a
  // tuna (19.50) is 18.72 again.
  void cancelaVaciaDevuelveDescuentos()
  {
    testenv::Ejecuta(QStringLiteral("INSERT INTO descuentos (total, porcentaje, cantidad, fechaini, fechafin) "
                                    "VALUES (10, 4, 0, :d, :h)"),
                     {{QStringLiteral("d"), QDate::currentDate().addDays(-1)},
                      {QStringLiteral("h"), QDate::currentDate().addDays(1)}});
    auto frm = abre();
    testenv::Escanea(*frm, codigo(kAtun));
    DialogTester::queueAnswer(ui::IDOK);   // "Se eliminarán todos los descuentos"
    testenv::Pulsa(*frm, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(frm->rTotal, *Currency::parse(QStringLiteral("19.50")));
    DialogTester::queueAnswer(ui::IDOK);   // "¿Desea eliminar el artículo seleccionado?"
    testenv::Pulsa(*frm, Qt::Key_F10);
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    DialogTester::clear();
    testenv::Pulsa(*frm, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(testenv::Mensajes().isEmpty());
    QVERIFY(!frm->FSinDescuento);
    QVERIFY(!frm->CurrentTicket->SinDescuento);
    testenv::Escanea(*frm, codigo(kAtun));
    QCOMPARE(frm->rTotal, *Currency::parse(QStringLiteral("18.72")));
  }

  // --- Document type ---------------------------------------------------------------------------

  // A return starts from an empty ticket: with lines the chooser refuses it and stays open.
  void devolucionConRenglones()
  {
    auto frm = conTresRenglones();
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<TipoComprobante::TfrmTipoComprobante&>(d);
      dlg.lstTipos->setCurrentItem(dlg.lstTipos->findItems(QStringLiteral("DEVOLUCION"), Qt::MatchExactly).value(0));
      dlg.btnAceptar->click();
      QVERIFY(dlg.isVisible());
      dlg.btnCancelar->click();
    });
    testenv::Pulsa(*frm, Qt::Key_F4);
    QVERIFY(DialogTester::last().text.startsWith(QStringLiteral("Para este de tipo de comprobante, la lista de artículos")));
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Atención!!!"));
    QCOMPARE(frm->CurrentTicket->Count(), 3);
    QVERIFY(frm->txtComprobante->text() != QStringLiteral("DEVOLUCION"));
  }

  void comprobanteNota()
  {
    auto frm = conTresRenglones();
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<TipoComprobante::TfrmTipoComprobante&>(d);
      QCOMPARE(dlg.lstTipos->topLevelItemCount(), 3);
      dlg.lstTipos->setCurrentItem(dlg.lstTipos->topLevelItem(0));
      QTest::keyClick(dlg.lstTipos, Qt::Key_Return);
    });
    testenv::Pulsa(*frm, Qt::Key_F4);
    QCOMPARE(testenv::Ventanas(), QStringList{QStringLiteral("frmTipoComprobante")});
    QCOMPARE(frm->txtComprobante->text(), QStringLiteral("NOTA"));
    QCOMPARE(frm->CurrentTicket->TipoComprobante, QStringLiteral("N"));
    QCOMPARE(frm->btn1->text(), QStringLiteral("Cobrar - Enter"));
    QCOMPARE(filasGuardadas(*frm, QStringLiteral("AND comprobante = 'N'")), 3);
    QCOMPARE(ini::TIniFile(folder_->file(QStringLiteral("config.ini")))
                 .ReadString(QStringLiteral("TipoComprobante"), QStringLiteral("VENTA"), QString()),
             QStringLiteral("NOTA"));
  }

  void comprobanteCanceladoVuelveAlDefault()
  {
    auto frm = conTresRenglones();
    testenv::Pulsa(*frm, Qt::Key_F, Qt::ControlModifier);
    DialogTester::queueModalResult(QDialog::Rejected);
    testenv::Pulsa(*frm, Qt::Key_F4);
    QCOMPARE(frm->txtComprobante->text(), frm->Config.sComprobanteDef);
    QVERIFY(frm->CurrentTicket->TipoComprobante != QStringLiteral("F"));
    QCOMPARE(filasGuardadas(*frm, QStringLiteral("AND comprobante = 'F'")), 0);
  }

  // F4, DEVOLUCION and no sale chosen on an empty ticket that has a customer (10 %, level 2):
  // the ticket starts over without the customer, so milk scanned next costs 2 × 27.50 on
  // screen and again when the screen is opened after a restart, never the customer's
  // 2 × 26.60 less 10 % that its stored rows would give it back.
  void devolucionSinVentaQuitaCliente()
  {
    const int cliente = Valor(QStringLiteral("SELECT MIN(clave) FROM clientes WHERE clave > 1")).toInt();
    testenv::Ejecuta(QStringLiteral("UPDATE clientes SET credencial = 'C-77', descuento = 10, precio = 2, "
                                    "vencimcreden = CURRENT_DATE + 30 WHERE clave = :c"),
                     {{QStringLiteral("c"), cliente}});
    const Currency esperado = *Currency::parse(QStringLiteral("55.00"));
    auto frm = testenv::AbreVentas();
    DialogTester::queueInput(QStringLiteral("C-77"));
    testenv::Pulsa(*frm, Qt::Key_F8);
    QCOMPARE(frm->CurrentTicket->Cliente, cliente);
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<TipoComprobante::TfrmTipoComprobante&>(d);
      dlg.lstTipos->setCurrentItem(dlg.lstTipos->findItems(QStringLiteral("DEVOLUCION"), Qt::MatchExactly).value(0));
      dlg.btnAceptar->click();
    });
    DialogTester::queueModalResult(QDialog::Rejected);   // the sale look-up, closed
    testenv::Pulsa(*frm, Qt::Key_F4);
    QCOMPARE(frm->txtComprobante->text(), frm->Config.sComprobanteDef);
    testenv::Escanea(*frm, QStringLiteral("2*") + codigo(QStringLiteral("LECHE ENTERA VACA FELIZ 1 L")));
    QCOMPARE(frm->CurrentTicket->Cliente, 0);
    QVERIFY(frm->txtCliente->isHidden());
    QCOMPARE(frm->rTotal, esperado);
    frm.reset();

    auto otra = testenv::AbreVentas();
    QCOMPARE(otra->CurrentTicket->Cliente, 0);
    QCOMPARE(otra->rTotal, esperado);
  }

  void comprobanteFactura()
  {
    auto frm = conTresRenglones();
    testenv::Pulsa(*frm, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(frm->txtComprobante->text(), QStringLiteral("FACTURA"));
    QCOMPARE(frm->btn1->text(), QStringLiteral("Cobrar - Enter"));
    QCOMPARE(filasGuardadas(*frm, QStringLiteral("AND comprobante = 'F'")), 3);
    QVERIFY(DialogTester::records().isEmpty());
  }

  // --- Discounts -------------------------------------------------------------------------------

  // A user's limit above 100 (the user window takes any number) still gives no line more than
  // its whole price: a discount over 100% would sell it at a negative amount.
  void descuentoLimite_data()
  {
    QTest::addColumn<QString>("limiteUsuario");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("aplicado");   // empty: not applied
    QTest::addColumn<QString>("mensaje");
    const QString limite = QStringLiteral("Error: El descuento otorgado no puede ser mayor a 10%");
    QTest::newRow("igual") << "10" << "10" << "10" << QString();
    QTest::newRow("arriba") << "10" << "10.01" << QString() << limite;
    QTest::newRow("negativo") << "10" << "-5" << QString() << limite;
    QTest::newRow("menos uno") << "10" << "-1" << QString() << QString();
    QTest::newRow("límite sobre cien, todo el precio") << "150" << "100" << "100" << QString();
    QTest::newRow("límite sobre cien, más del precio")
        << "150" << "120" << QString() << QStringLiteral("Error: El descuento otorgado no puede ser mayor a 100%");
  }
  void descuentoLimite()
  {
    QFETCH(QString, limiteUsuario);
    QFETCH(QString, valor);
    QFETCH(QString, aplicado);
    QFETCH(QString, mensaje);
    testenv::Ejecuta(QStringLiteral("UPDATE usuarios SET descuento = %1 WHERE clave = 1").arg(limiteUsuario));
    auto frm = conTresRenglones();
    QString titulo;
    testenv::TecleaNumero(valor, false, &titulo);
    testenv::Pulsa(*frm, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(titulo, QStringLiteral("Descuento (Porcentaje)"));
    QCOMPARE(testenv::Mensajes(), mensaje.isEmpty() ? QStringList{} : QStringList{mensaje});
    const Currency esperado = aplicado.isEmpty() ? Currency() : *Currency::parse(aplicado);
    for (const auto& r : frm->CurrentTicket->List()) {
      QCOMPARE(r->DescuentoUsuario, esperado);
      QCOMPARE(testenv::ColumnaGuardada(*frm, *r, QStringLiteral("descusuario")).toDouble(), esperado.toDouble());
    }
  }

  // The leave and the limit count as stored when the discount is applied: V13 taken from its
  // giver, or the user deactivated, while the percentage was typed applies nothing and says
  // so; a limit lowered meanwhile is the one the percentage is held to.
  void descuentoComoEstaGuardado_data()
  {
    QTest::addColumn<QString>("cambio");     // made while the prompt is open
    QTest::addColumn<QString>("aplicado");   // empty: not applied
    QTest::addColumn<QString>("mensaje");
    const QString retirada = QStringLiteral("Error: El usuario que autorizó \"Otorgar Descuentos (Ventas)\" ya no está "
                                            "activo o ya no tiene ese privilegio. No se aplicó el descuento.");
    QTest::newRow("sin V13") << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V13'" << QString() << retirada;
    QTest::newRow("desactivado") << "UPDATE usuarios SET estatus = 'I' WHERE clave = 1" << QString() << retirada;
    QTest::newRow("límite bajado") << "UPDATE usuarios SET descuento = 5 WHERE clave = 1" << QString()
                                   << QStringLiteral("Error: El descuento otorgado no puede ser mayor a 5%");
    QTest::newRow("sin V08") << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V08'" << "10" << QString();
  }
  void descuentoComoEstaGuardado()
  {
    QFETCH(QString, cambio);
    QFETCH(QString, aplicado);
    QFETCH(QString, mensaje);
    testenv::Ejecuta(QStringLiteral("UPDATE usuarios SET descuento = 10 WHERE clave = 1"));
    auto frm = conTresRenglones();
    DialogTester::queueModal([cambio](QDialog& d) {
      testenv::Ejecuta(cambio);
      auto& dlg = static_cast<Cantidad::TfrmCantidad&>(d);
      dlg.txtCantidad->selectAll();
      QTest::keyClicks(dlg.txtCantidad, QStringLiteral("10"));
      dlg.btnAceptar->click();
    });
    testenv::Pulsa(*frm, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(testenv::Mensajes(), mensaje.isEmpty() ? QStringList{} : QStringList{mensaje});
    const Currency esperado = aplicado.isEmpty() ? Currency() : *Currency::parse(aplicado);
    for (const auto& r : frm->CurrentTicket->List())
      QCOMPARE(r->DescuentoUsuario, esperado);
  }

  // An article that takes no discounts: refused alone, included in the general discount.
  void descuentoArticuloSinDescuento_data()
  {
    QTest::addColumn<bool>("individual");
    QTest::newRow("individual") << true;
    QTest::newRow("general") << false;
  }
  void descuentoArticuloSinDescuento()
  {
    QFETCH(bool, individual);
    testenv::Ejecuta(QStringLiteral("UPDATE usuarios SET descuento = 50 WHERE clave = 1"));
    testenv::Ejecuta(QStringLiteral("UPDATE articulos SET desc_auto = 'N' WHERE desc_larga = :d"),
                     {{QStringLiteral("d"), kArroz}});
    auto frm = conTresRenglones();
    TArticuloItem* arroz = frm->CurrentTicket->FocusedItem;
    QCOMPARE(arroz->Clave, testenv::ClaveDe(kArroz));
    testenv::TecleaNumero(QStringLiteral("5"));
    testenv::Pulsa(*frm, individual ? Qt::Key_I : Qt::Key_G, Qt::ControlModifier);
    if (individual) {
      QCOMPARE(testenv::Mensajes(), QStringList{QStringLiteral("Error: No se puede aplicar descuento al artículo seleccionado")});
      QCOMPARE(arroz->Descuento, Currency());
    } else {
      QVERIFY(testenv::Mensajes().isEmpty());
      for (const auto& r : frm->CurrentTicket->List())
        QCOMPARE(r->Descuento, Currency(5));
    }
  }

  void eliminarDescuentosCancelado()
  {
    auto frm = conTresRenglones();
    DialogTester::queueAnswer(ui::IDCANCEL);
    testenv::Pulsa(*frm, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(testenv::Mensajes(), QStringList{QStringLiteral("Eliminar descuentos: Se eliminarán todos los descuentos")});
    QVERIFY(frm->FSinDescuento);
  }

  // Taking the discounts off one ticket leaves the other tickets their discounts: with a 4 %
  // discount on tickets of 10.00 or more, a tuna (19.50) on a second ticket is 18.72 while the
  // first ticket, without discounts, stays at 19.50, on either side of a tab change.
  void sinDescuentosEsDelTicket()
  {
    auto m = [](const char* t) { return *Currency::parse(QString::fromLatin1(t)); };
    testenv::Ejecuta(QStringLiteral("INSERT INTO descuentos (total, porcentaje, cantidad, fechaini, fechafin) "
                                    "VALUES (10, 4, 0, :d, :h)"),
                     {{QStringLiteral("d"), QDate::currentDate().addDays(-1)},
                      {QStringLiteral("h"), QDate::currentDate().addDays(1)}});
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, codigo(kAtun));
    QCOMPARE(frm->rTotal.toSqlText(), m("18.72").toSqlText());
    DialogTester::queueAnswer(ui::IDOK);
    testenv::Pulsa(*frm, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(frm->rTotal.toSqlText(), m("19.50").toSqlText());
    VentasTypes::TVenta* primero = frm->CurrentTicket;

    frm->mnuNuevaVenta->trigger();
    QVERIFY(frm->CurrentTicket != primero);
    QVERIFY(!frm->FSinDescuento);
    testenv::Escanea(*frm, codigo(kAtun));
    QCOMPARE(frm->rTotal.toSqlText(), m("18.72").toSqlText());
    testenv::Escanea(*frm, codigo(kAtun));
    QCOMPARE(frm->rTotal.toSqlText(), (m("18.72") * Currency(2)).toSqlText());

    frm->TaskBar->SetActiveTab(frm->TaskBar->IndexOfObject(primero));
    QCOMPARE(frm->CurrentTicket, primero);
    QVERIFY(frm->FSinDescuento);
    testenv::Escanea(*frm, codigo(kAtun));
    QCOMPARE(frm->rTotal.toSqlText(), (m("19.50") * Currency(2)).toSqlText());
    frm->TaskBar->SetActiveTab(frm->TaskBar->IndexOfObject(primero) == 0 ? 1 : 0);
    QVERIFY(!frm->FSinDescuento);
    QCOMPARE(frm->rTotal.toSqlText(), (m("18.72") * Currency(2)).toSqlText());
  }

  // With the discounts taken off (Ctrl+E, even declined) a line gains no discount, but one
  // nobody gives any more goes: a customer's 5 % leaves the lines with the customer, and the
  // next customer's 10 % does not come.
  void sinDescuentosCambiaCliente()
  {
    struct {
      const char* nombre;
      const char* credencial;
      int descuento;
    } socios[] = {{"JOSE LUIS HERNANDEZ ROBLES", "SOCIO0001", 5}, {"XOCHILT CASAS CHAVEZ", "SOCIO0002", 10}};
    for (const auto& s : socios)
      testenv::Ejecuta(QStringLiteral("UPDATE clientes SET credencial = :c, vencimcreden = :v, descuento = :d WHERE nombre = :n"),
                       {{QStringLiteral("c"), QString::fromLatin1(s.credencial)},
                        {QStringLiteral("v"), QDate::currentDate().addDays(30)},
                        {QStringLiteral("d"), s.descuento},
                        {QStringLiteral("n"), QString::fromLatin1(s.nombre)}});
    auto frm = conTresRenglones();
    DialogTester::queueInput(QStringLiteral("SOCIO0001"));
    testenv::Pulsa(*frm, Qt::Key_F8);
    TArticuloItem* atun = frm->CurrentTicket->Items(1);
    QCOMPARE(atun->Descuento, Currency(5));
    DialogTester::queueAnswer(ui::IDCANCEL);
    testenv::Pulsa(*frm, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(frm->FSinDescuento);
    QCOMPARE(atun->Descuento, Currency(5));   // declined: what the lines have stays
    testenv::clic(frm->btnClearCliente);
    QCOMPARE(frm->CurrentTicket->Cliente, 0);
    QCOMPARE(atun->Descuento, Currency());
    DialogTester::queueInput(QStringLiteral("SOCIO0002"));
    testenv::Pulsa(*frm, Qt::Key_F8);
    QVERIFY(frm->CurrentTicket->Cliente > 0);
    for (const auto& r : frm->CurrentTicket->List())
      QCOMPARE(r->Descuento, Currency());
  }

  // --- Sale at cost --------------------------------------------------------------------------

  void alCostoDosVeces()
  {
    auto frm = conTresRenglones();
    TArticuloItem* atun = frm->CurrentTicket->Items(1);
    const Currency catalogo = atun->PrecioOriginal;
    atun->Precio = atun->PrecioOriginal = Currency(99);   // a price typed before
    testenv::Pulsa(*frm, Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(frm->VentaAlCosto);
    for (const auto& r : frm->CurrentTicket->List())
      QCOMPARE(r->PrecioOriginal, r->Costo);
    testenv::Pulsa(*frm, Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(!frm->VentaAlCosto);
    QCOMPARE(atun->PrecioOriginal, catalogo);
    QCOMPARE(testenv::ColumnaGuardada(*frm, *atun, QStringLiteral("precio")).toDouble(), atun->Precio.toDouble());
  }

  // The sale at cost is the ticket's own: with the first ticket at cost, the command on a
  // second ticket puts that ticket at cost (its typed price is not replaced by the catalogue's),
  // and back on the first it prices the first back at the catalogue.
  void alCostoEsDelTicket()
  {
    auto frm = testenv::AbreVentas();
    VentasTypes::TVenta* primero = frm->CurrentTicket;
    frm->mnuNuevaVenta->trigger();
    VentasTypes::TVenta* segundo = frm->CurrentTicket;
    QVERIFY(segundo != primero);
    testenv::Escanea(*frm, codigo(kAtun));
    TArticuloItem* atunB = segundo->Items(0);
    atunB->Precio = atunB->PrecioOriginal = Currency(99);   // a price typed before
    frm->TaskBar->SetActiveTab(frm->TaskBar->IndexOfObject(primero));
    QCOMPARE(frm->CurrentTicket, primero);
    testenv::Escanea(*frm, codigo(kAtun));
    TArticuloItem* atunA = primero->Items(0);
    const Currency catalogo = atunA->PrecioOriginal;
    testenv::Pulsa(*frm, Qt::Key_F4, Qt::ControlModifier);
    QCOMPARE(atunA->PrecioOriginal, atunA->Costo);

    frm->TaskBar->SetActiveTab(frm->TaskBar->IndexOfObject(segundo));
    QCOMPARE(frm->CurrentTicket, segundo);
    QVERIFY(!frm->VentaAlCosto);
    testenv::Pulsa(*frm, Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(frm->VentaAlCosto);
    QCOMPARE(atunB->PrecioOriginal, atunB->Costo);

    frm->TaskBar->SetActiveTab(frm->TaskBar->IndexOfObject(primero));
    QVERIFY(frm->VentaAlCosto);
    testenv::Pulsa(*frm, Qt::Key_F4, Qt::ControlModifier);
    QVERIFY(!frm->VentaAlCosto);
    QCOMPARE(atunA->PrecioOriginal, catalogo);
    QCOMPARE(atunB->PrecioOriginal, atunB->Costo);
  }

  // The lines of a loaded return are refunded at the price and discount they were sold at
  // (12.50 less 10 %): the sale at cost, the discount commands and the price command are not
  // offered for a return, and it still gives back what was paid for 2 of them, never their cost.
  // Also when the return was chosen while the withdrawal watcher held the screen locked (the
  // menu then keeps the commands as the lock found them).
  void devolucionAlPrecioVendido_data()
  {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<bool>("bloqueada");
    QTest::addColumn<QString>("tecleado");   // what the cashier types if the command asks
    for (bool bloqueada : {false, true}) {
      const char* b = bloqueada ? " (pantalla bloqueada)" : "";
      QTest::addRow("al costo%s", b) << int(Qt::Key_F4) << int(Qt::ControlModifier) << bloqueada << "0";
      QTest::addRow("eliminar descuentos%s", b) << int(Qt::Key_E) << int(Qt::ControlModifier) << bloqueada << "0";
      QTest::addRow("descuento general%s", b) << int(Qt::Key_G) << int(Qt::ControlModifier) << bloqueada << "0";
      QTest::addRow("descuento individual%s", b) << int(Qt::Key_I) << int(Qt::ControlModifier) << bloqueada << "0";
      QTest::addRow("cambiar precio%s", b) << int(Qt::Key_F3) << int(Qt::NoModifier) << bloqueada << "20";
    }
  }
  void devolucionAlPrecioVendido()
  {
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(bool, bloqueada);
    QFETCH(QString, tecleado);
    const auto vigilante = VigilanteBloqueado(bloqueada);
    const Currency vendido = *Currency::parse(QStringLiteral("12.50"));
    const Currency devuelto = *Currency::parse(QStringLiteral("22.50"));
    testenv::VentaFixture v;
    v.renglones = {testenv::RenglonFixture(codigo(kAtun), Currency(5))};
    v.renglones[0].precio = vendido;
    const int venta = testenv::EscribeVenta(dm::dmDatos->sqlBase, v);
    testenv::Ejecuta(QStringLiteral("UPDATE ventasdet SET descuento = 10, costo = 3 WHERE venta = :v"),
                     {{QStringLiteral("v"), venta}});
    auto frm = abre();
    testenv::PreparaDevolucion(*frm, venta);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    TArticuloItem* r = frm->CurrentTicket->Items(0);
    DialogTester::queueModalResult([](QDialog& d) {
      static_cast<Cantidad::TfrmCantidad&>(d).rCantidad = 2;
      return int(QDialog::Accepted);
    });
    testenv::Pulsa(*frm, Qt::Key_F7);
    QCOMPARE(r->Cantidad, Currency(2));
    QCOMPARE(frm->rTotal, devuelto);
    DialogTester::clear();

    // What the cashier would answer if the command asked.
    auto sinRespuestas = qScopeGuard([] { DialogTester::clear(); });
    DialogTester::queueAnswer(ui::IDOK);
    testenv::TecleaNumero(tecleado);
    testenv::Pulsa(*frm, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
    QCOMPARE(r->PrecioOriginal, vendido);
    QCOMPARE(r->Precio, vendido);
    QCOMPARE(r->Descuento, Currency(10));
    QCOMPARE(frm->rTotal, devuelto);
    QVERIFY(!frm->VentaAlCosto);
  }

  // A return gives back lines of the returned sale only: neither the article search (F9, also
  // when the return was chosen while the withdrawal lock held the screen, which keeps the menu
  // as it found it) nor the price look-up (Ctrl+B) adds an article to it.
  void devolucionSinArticulosNuevos_data()
  {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificadores");
    QTest::addColumn<bool>("bloqueada");
    QTest::newRow("busqueda de articulos (pantalla bloqueada)") << int(Qt::Key_F9) << int(Qt::NoModifier) << true;
    QTest::newRow("buscar precio") << int(Qt::Key_B) << int(Qt::ControlModifier) << false;
    QTest::newRow("buscar precio (pantalla bloqueada)") << int(Qt::Key_B) << int(Qt::ControlModifier) << true;
  }
  void devolucionSinArticulosNuevos()
  {
    QFETCH(int, tecla);
    QFETCH(int, modificadores);
    QFETCH(bool, bloqueada);
    const auto vigilante = VigilanteBloqueado(bloqueada);
    testenv::VentaFixture v;
    v.renglones = {testenv::RenglonFixture(codigo(kAtun), Currency(5))};
    const int venta = testenv::EscribeVenta(dm::dmDatos->sqlBase, v);
    auto frm = abre();
    testenv::PreparaDevolucion(*frm, venta);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    const Currency total = frm->rTotal;
    // The cashier picks the sold article again, as either window offers it.
    auto sinRespuestas = qScopeGuard([] { DialogTester::clear(); });
    DialogTester::queueModalResult([&](QDialog& d) {
      if (auto* precios = dynamic_cast<BuscarPrecios::TfrmBuscarPrecios*>(&d)) {
        precios->bSelec = true;
        precios->sCodigo = codigo(kAtun);
        return int(QDialog::Accepted);
      }
      auto& dlg = dynamic_cast<ArticuloBusq::TfrmArticuloBusq&>(d);
      dlg.chkCodigo->setChecked(true);
      dlg.txtCodigoBusq->setText(codigo(kAtun));
      dlg.btnBuscar->click();
      QTest::keyClick(dlg.lstArticulos, Qt::Key_Down);
      dlg.btnSeleccionar->click();
      return dlg.result();
    });
    testenv::Pulsa(*frm, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
    QCOMPARE(frm->rTotal, total);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
  }

  // --- Ticket tabs ---------------------------------------------------------------------------

  void cerrarUnicaPestana()
  {
    auto frm = testenv::AbreVentas(true);
    QCOMPARE(frm->TaskBar->TabCount(), 1);
    testenv::Pulsa(*frm, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(testenv::Mensajes(),
             QStringList{QStringLiteral("Error: No se puede eliminar, al menos debe existir una venta abierta.")});
    QCOMPARE(frm->TaskBar->TabCount(), 1);
  }

  void cerrarUltimaDeTres()
  {
    auto frm = testenv::AbreVentas(true);
    testenv::Escanea(*frm, codigo(kAtun));
    frm->TaskBarAddClick();
    testenv::Escanea(*frm, codigo(kArroz));
    VentasTypes::TVenta* segunda = frm->CurrentTicket;
    frm->TaskBarAddClick();
    QCOMPARE(frm->TaskBar->TabCount(), 3);
    const int tercera = frm->CurrentTicket->Ticket;
    testenv::Escanea(*frm, codigo(kRefresco));
    testenv::Pulsa(*frm, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(frm->TaskBar->TabCount(), 2);
    QCOMPARE(frm->CurrentTicket, segunda);
    // The closed ticket keeps its stored rows.
    QCOMPARE(Valor(QStringLiteral("SELECT COUNT(*) FROM ventasareas WHERE ticket = :t"), {{QStringLiteral("t"), tercera}}).toInt(),
             1);
  }

  // --- Drawer and calculator -----------------------------------------------------------------

  // The drawer asks a supervisor even of a holder of V01; refused, nothing is sent.
  void abrirCajon_data()
  {
    QTest::addColumn<bool>("autoriza");
    QTest::newRow("autorizado") << true;
    QTest::newRow("rechazado") << false;
  }
  void abrirCajon()
  {
    QFETCH(bool, autoriza);
    QTemporaryDir dir;
    const QString puerto = dir.filePath(QStringLiteral("cajon"));
    QFile(puerto).open(QIODevice::WriteOnly);
    rezConsts::iIndexPrinterConection = 0;
    rezConsts::bUseCajonSerial = false;
    rezConsts::sPuertoCajon = puerto;
    auto frm = abre(1);
    testenv::AutorizaSupervisor(autoriza);
    testenv::Pulsa(*frm, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(testenv::Ventanas(), QStringList{QStringLiteral("frmAutoriza")});
    QFile f(puerto);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().isEmpty(), !autoriza);
  }

  void calculadora_data()
  {
    QTest::addColumn<QString>("propia");
    QTest::addColumn<bool>("arranca");
    QTest::newRow("configurada") << "mi-calculadora" << true;
    QTest::newRow("no arranca") << "mi-calculadora" << false;
  }
  void calculadora()
  {
    QFETCH(QString, propia);
    QFETCH(bool, arranca);
    ini(QStringLiteral("Config"), QStringLiteral("Calculadora"), propia);
    QStringList lanzados;
    Calculadora::LanzaPrograma() = [&](const QString& p) {
      lanzados << p;
      return arranca;
    };
    auto frm = abre();
    testenv::Pulsa(*frm, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(lanzados, QStringList{propia});
    QCOMPARE(testenv::Mensajes().isEmpty(), arranca);
  }

  // --- Commands of the cash register ---------------------------------------------------------

  void comandosCaja_data()
  {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("comando");
    QTest::newRow("F11") << int(Qt::Key_F11) << int(Qt::NoModifier) << "Retirar";
    QTest::newRow("Ctrl+M") << int(Qt::Key_M) << int(Qt::ControlModifier) << "RetirosConTarjeta";
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << int(Qt::ControlModifier) << "Reimprimir";
  }
  void comandosCaja()
  {
    QFETCH(int, tecla);
    QFETCH(int, mods);
    QFETCH(QString, comando);
    // The withdrawal commands come filled by the cash register at start.
    QVERIFY(GanchosVenta::ComandosCaja().Retirar);
    QVERIFY(GanchosVenta::ComandosCaja().RetirosConTarjeta);
    QStringList llamadas;
    auto& caja = GanchosVenta::ComandosCaja();
    caja.Retirar = [&](const GanchosVenta::TContextoCaja& c) {
      llamadas << QStringLiteral("Retirar %1 %2").arg(c.iCaja).arg(c.iUsuario);
      c.CodigoFoco();
    };
    caja.RetirosConTarjeta = [&](const GanchosVenta::TContextoCaja& c) {
      llamadas << QStringLiteral("RetirosConTarjeta %1 %2").arg(c.iCaja).arg(c.iUsuario);
      c.BlinkTimerReset();
    };
    caja.Reimprimir = [&](const GanchosVenta::TContextoCaja& c) {
      llamadas << QStringLiteral("Reimprimir %1 %2").arg(c.iCaja).arg(c.owner != nullptr);
    };
    auto frm = abre();
    testenv::Pulsa(*frm, Qt::Key(tecla), Qt::KeyboardModifiers(mods));
    QCOMPARE(llamadas.size(), 1);
    QVERIFY(llamadas.first().startsWith(comando));
    QVERIFY(!testenv::Ventanas().contains(QStringLiteral("frmAutoriza")));
    if (comando == QStringLiteral("Retirar")) {
      frm->btn10->click();
      QCOMPARE(llamadas.size(), 2);
    }
  }

  // Reprinting is guarded by V09: a cashier refused by the supervisor reprints nothing.
  void reimprimirSinPrivilegio()
  {
    testenv::AltaCajera();
    int llamadas = 0;
    GanchosVenta::ComandosCaja().Reimprimir = [&](const GanchosVenta::TContextoCaja&) { ++llamadas; };
    auto frm = abre(2);
    testenv::AutorizaSupervisor(false);
    testenv::Pulsa(*frm, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(DialogTester::records().first().caption, QStringLiteral("Autorización - Reimprimir comprobantes (Ventas)"));
    QCOMPARE(llamadas, 0);
  }

  // Ctrl+R opens the reprint window for the screen's cash box.
  void reimprimirAbreLaVentana()
  {
    QString ventana;
    DialogTester::queueModal([&](QDialog& d) {
      ventana = d.objectName();
      d.reject();
    });
    auto frm = abre();
    testenv::Pulsa(*frm, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(ventana, QStringLiteral("frmReimprimir"));
  }

  // Without a reprint window the command is not offered.
  void reimprimirSinVentana()
  {
    GanchosVenta::ComandosCaja().Reimprimir = nullptr;
    auto frm = abre();
    QVERIFY(!frm->mnuReimprimir->isEnabled());
  }
};

TOLVAR_TEST_MAIN(TestVentasComandosTicket)
#include "tst_VentasComandosTicket.moc"
