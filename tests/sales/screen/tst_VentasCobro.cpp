// The checks the sales screen runs before a ticket is paid or saved: a customer for invoices
// and layaways, every piece of data an electronic invoice needs (company, customer, units,
// articles, payment kinds, in that order), and returns no larger than what is left to return.
#include "support/Autorizacion.h"
#include "support/ComandosVentas.h"
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"
#include "support/VentasGuardadas.h"
#include "support/VentasFixture.h"

#include "core/dm.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/dialogs/Pago.h"
#include "sales/screen/Ventas.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using Ventas::TfrmVentas;
using ui::DialogTester;

namespace {

db::TZConnection& base() { return dm::dmDatos->sqlBase; }

void ejecuta(const QString& sql) { base().ExecuteDirect(sql); }

int clienteFacturable()
{
  return db::TSql(base(), QStringLiteral("SELECT clave FROM clientes WHERE nombre = 'MARIA OLIVIA MARTINEZ SAGAZ'"))
      .Escalar()
      .toInt();
}

const QString kAtun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");
const QString kArroz = QStringLiteral("ARROZ A GRANEL");

const QString kEmpresa = QStringLiteral("\rDirijase a Sistema -> Datos de la Empresa.");
const QString kClientes = QStringLiteral("\rDirijase a Catálogos -> Clientes.");
const QString kArticulos = QStringLiteral("\rDirijase a Catálogos -> Artículos o haga doble clic sobre el artículo.");

} // namespace

class TestVentasCobro : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  void ini(const QString& clave, const QString& valor)
  {
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteString(QStringLiteral("Empresa"), clave, valor);
  }

  // The screen with one line of tuna, as the document type given, for the customer given.
  std::unique_ptr<TfrmVentas> ticket(const QString& tipo, int cliente)
  {
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    frm->txtComprobante->setText(tipo);
    frm->CurrentTicket->Cliente = cliente;
    return frm;
  }

private slots:
  void init()
  {
    testenv::AbreDemo(folder_);
    // A shop ready to invoice.
    ini(QStringLiteral("DirFacturas"), QStringLiteral("Facturas"));
    ini(QStringLiteral("FileKey"), QStringLiteral("csd.key"));
    ini(QStringLiteral("FileCer"), QStringLiteral("csd.cer"));
    ejecuta(QStringLiteral("UPDATE empresa SET rfc = 'EKU9003173C9', claveregimenfiscal = '601', cp = '76800'"));
    ejecuta(QStringLiteral("UPDATE unidades SET clavesat = 'H87' WHERE clavesat IS NULL OR TRIM(clavesat) = ''"));
    ejecuta(QStringLiteral("UPDATE tipopago SET clavesat = '01' WHERE clavesat IS NULL OR TRIM(clavesat) = ''"));
    ejecuta(QStringLiteral("UPDATE articulos SET clavesat = '50192100', claveobjetoimpuesto = '02'"));
  }
  void cleanup() { testenv::CierraDemo(folder_); }

  void cliente_data()
  {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("pasa");
    QTest::newRow("ticket") << "TICKET" << true;
    QTest::newRow("nota") << "NOTA" << true;
    QTest::newRow("factura") << "FACTURA" << false;
    QTest::newRow("apartado") << "APARTADO" << false;
  }
  void cliente()
  {
    QFETCH(QString, tipo);
    QFETCH(bool, pasa);
    auto frm = ticket(tipo, 0);
    DialogTester::clear();
    QCOMPARE(frm->ValidaVenta(), pasa);
    if (pasa) {
      QVERIFY(DialogTester::records().isEmpty());
    } else {
      QCOMPARE(DialogTester::last().caption, QStringLiteral("Error!!!"));
      QCOMPARE(DialogTester::last().text, QStringLiteral("Selecciona un cliente."));
      QVERIFY(frm->txtCodigo->hasFocus());
    }
  }

  // Each missing piece of an invoice is named by its own message; the checks stop at the
  // first one, in their order.
  void factura_data()
  {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("claveIni");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("completa") << QString() << QString() << QString();
    QTest::newRow("rfc del emisor") << "UPDATE empresa SET rfc = '  '" << QString()
                                    << QStringLiteral("El RFC del Emisor no se encuentra asignado.") + kEmpresa;
    QTest::newRow("régimen del emisor")
        << "UPDATE empresa SET claveregimenfiscal = NULL" << QString()
        << QStringLiteral("El Regimen Fiscal del Emisor no se encuentra asignado.") + kEmpresa;
    // Without the folder and without the postal code, the folder is named first.
    QTest::newRow("carpeta antes que el código postal")
        << "UPDATE empresa SET cp = ''" << "DirFacturas"
        << QStringLiteral("La carpeta donde se almacenarán las facturas no se encuentra asignada.") + kEmpresa;
    QTest::newRow("código postal") << "UPDATE empresa SET cp = ''" << QString()
                                   << QStringLiteral("El Codigo Postal de la empresa no se encuentra Asignado.") + kEmpresa;
    QTest::newRow("archivo key") << QString() << "FileKey"
                                 << QStringLiteral("No se encuentra seleccionado el Archivo Key.") + kEmpresa;
    QTest::newRow("archivo cer") << QString() << "FileCer"
                                 << QStringLiteral("No se encuentra seleccionado el Archivo Cer.") + kEmpresa;
    QTest::newRow("rfc del cliente en blanco")
        << "UPDATE clientes SET rfcemp = '   ' WHERE nombre = 'MARIA OLIVIA MARTINEZ SAGAZ'" << QString()
        << QStringLiteral("El cliente seleccionado no tiene el RFC asignado.") + kClientes;
    QTest::newRow("nombre del cliente")
        << "UPDATE clientes SET empresa = '' WHERE nombre = 'MARIA OLIVIA MARTINEZ SAGAZ'" << QString()
        << QStringLiteral("El cliente seleccionado no tiene el Nombre asignado.") + kClientes;
    QTest::newRow("régimen del cliente")
        << "UPDATE clientes SET claveregimenfiscal = NULL WHERE nombre = 'MARIA OLIVIA MARTINEZ SAGAZ'" << QString()
        << QStringLiteral("El cliente seleccionado no tiene la clave del régimen fiscal asignada.") + kClientes;
    QTest::newRow("unidad sin clave") << "UPDATE unidades SET clavesat = NULL" << QString()
                                      << QStringLiteral("Una o más unidades no tienen asignada la clave del SAT.\r"
                                                        "Dirijase a Catálogos -> Unidades de Medida.");
    QTest::newRow("tipo de pago sin clave") << "UPDATE tipopago SET clavesat = ''" << QString()
                                            << QStringLiteral("Uno o más tipos de pago no tienen asignada la clave del "
                                                              "SAT.\rDirijase a Catalogos -> Tipos de Pago.");
    QTest::newRow("sin tipos de pago") << "DELETE FROM tipopago" << QString() << QString();
  }
  void factura()
  {
    QFETCH(QString, sql);
    QFETCH(QString, claveIni);
    QFETCH(QString, mensaje);
    if (!sql.isEmpty())
      ejecuta(sql);
    if (!claveIni.isEmpty())
      ini(claveIni, QString());
    auto frm = ticket(QStringLiteral("FACTURA"), clienteFacturable());
    DialogTester::clear();
    QCOMPARE(frm->ValidaVenta(), mensaje.isEmpty());
    if (mensaje.isEmpty()) {
      QVERIFY(DialogTester::records().isEmpty());
      return;
    }
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error!!!"));
    QCOMPARE(DialogTester::last().text, mensaje);
    QVERIFY(frm->SystemStates.Contains(Ventas::stMostrarArticulosSat));
  }

  // The article checks read the line's SAT state (set when the line was added) and the
  // article's tax object; the grid then marks the lines concerned.
  void articulosDeLaFactura()
  {
    ejecuta(QStringLiteral("UPDATE articulos SET clavesat = '' WHERE desc_larga = 'ATUN EN AGUA MAR AZUL 140 G'"));
    {
      auto frm = ticket(QStringLiteral("FACTURA"), clienteFacturable());
      DialogTester::clear();
      QVERIFY(!frm->ValidaVenta());
      QCOMPARE(DialogTester::last().text,
               QStringLiteral("Uno o más artículos no tienen asignada la clave del SAT.") + kArticulos);
      QCOMPARE(frm->ArticuloRequerimientoSat, VentasTypes::arNoAssignedClaveSat);
    }
    ejecuta(QStringLiteral("UPDATE articulos SET clavesat = '50192100', claveobjetoimpuesto = '' "
                           "WHERE desc_larga = 'ATUN EN AGUA MAR AZUL 140 G'"));
    {
      auto frm = ticket(QStringLiteral("FACTURA"), clienteFacturable());
      DialogTester::clear();
      QVERIFY(!frm->ValidaVenta());
      QCOMPARE(DialogTester::last().text,
               QStringLiteral("Uno o más artículos no tienen asignada la Clave de Objeto de Impuesto.") + kArticulos);
    }
    // Tax object 02 without taxes.
    ejecuta(QStringLiteral("UPDATE articulos SET claveobjetoimpuesto = '02' WHERE desc_larga = 'ATUN EN AGUA MAR AZUL 140 G'"));
    ejecuta(QStringLiteral("DELETE FROM articulosimpuestos WHERE articulo = (SELECT clave FROM articulos "
                           "WHERE desc_larga = 'ATUN EN AGUA MAR AZUL 140 G')"));
    auto frm = ticket(QStringLiteral("FACTURA"), clienteFacturable());
    DialogTester::clear();
    QVERIFY(!frm->ValidaVenta());
    QCOMPARE(DialogTester::last().text,
             QStringLiteral("Uno o más artículos tiene asignado el Objeto de impuesto = 02, pero no tiene impuestos "
                            "asignados.") +
                 kArticulos);
    QCOMPARE(frm->ArticuloRequerimientoSat, VentasTypes::arNoAssignedImpuestos02);
    QVERIFY(frm->CurrentTicket->Items(0)->SatStates.Contains(VentasTypes::arNoAssignedImpuestos02));
  }

  // A return gives back at most what is left of each line of the returned sale.
  void devolucion_data()
  {
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<int>("orden");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("lo que queda") << "2" << 0 << QString();
    QTest::newRow("más de lo que queda") << "3" << 0
                                         << QStringLiteral("El máximo a devolver para ATUN EN AGUA MAR AZUL 140 G es: 2");
    QTest::newRow("renglón que no está en la venta")
        << "1" << 7 << QStringLiteral("El máximo a devolver para ATUN EN AGUA MAR AZUL 140 G es: 0");
  }
  void devolucion()
  {
    QFETCH(QString, cantidad);
    QFETCH(int, orden);
    QFETCH(QString, mensaje);
    testenv::VentaFixture v;
    v.renglones = {testenv::RenglonFixture(testenv::CodigoDe(kAtun), money::Currency(5), money::Currency(3))};
    const int venta = testenv::EscribeVenta(base(), v);

    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, cantidad + QStringLiteral("*") + testenv::CodigoDe(kAtun));
    frm->txtComprobante->setText(QStringLiteral("DEVOLUCION"));
    frm->CurrentTicket->VentaRef = QString::number(venta);
    frm->CurrentTicket->Items(0)->OrdenVentaRef = orden;
    DialogTester::clear();
    QCOMPARE(frm->ValidaVenta(), mensaje.isEmpty());
    if (!mensaje.isEmpty()) {
      QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
      QCOMPARE(DialogTester::last().text, mensaje);
    }
  }

  // The save is made in the name of the screen's user as stored when it is saved: one
  // deactivated, deleted or no longer granted "Ventas" since the screen opened stores nothing,
  // is told so and finds the ticket still on screen; another right taken away changes nothing.
  void usuarioComoEstaGuardado_data()
  {
    QTest::addColumn<QStringList>("cambios");
    QTest::addColumn<QString>("mensaje");   // empty: the sale is saved
    const QString inactivo = QStringLiteral("Su usuario ya no está activo: se desactivó o se eliminó mientras esta "
                                            "pantalla estaba abierta. La venta no se guardó y sigue en pantalla.");
    const QString sinVentas = QStringLiteral("Su usuario ya no tiene permiso para la opción \"Ventas\": se le quitó "
                                             "mientras esta pantalla estaba abierta. La venta no se guardó y sigue en "
                                             "pantalla.");
    QTest::newRow("desactivado") << QStringList{"UPDATE usuarios SET estatus = 'I' WHERE clave = 1"} << inactivo;
    QTest::newRow("eliminado") << QStringList{"DELETE FROM usuarios WHERE clave = 1"} << inactivo;
    QTest::newRow("sin la opción Ventas")
        << QStringList{"UPDATE permisos SET permiso = 65535 - 32 WHERE usuario = 1 AND menu = 0"} << sinVentas;
    QTest::newRow("sin el menú Módulos") << QStringList{"UPDATE permisos SET permiso = 0 WHERE usuario = 1 AND menu = 0"}
                                          << sinVentas;
    QTest::newRow("sin permisos") << QStringList{"DELETE FROM permisos WHERE usuario = 1"} << sinVentas;
    QTest::newRow("sin otras opciones ni privilegios")
        << QStringList{"UPDATE permisos SET permiso = 32 WHERE usuario = 1 AND menu = 0",
                       "UPDATE permisos SET permiso = 0 WHERE usuario = 1 AND menu > 0", "DELETE FROM privilegios"}
        << QString();
  }
  void usuarioComoEstaGuardado()
  {
    QFETCH(QStringList, cambios);
    QFETCH(QString, mensaje);
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, QStringLiteral("2*") + testenv::CodigoDe(kAtun));
    const money::Currency total = frm->rTotal;
    const QString ventas = testenv::scalar(base(), QStringLiteral("SELECT COUNT(*) FROM ventas"));
    for (const QString& sql : cambios)
      ejecuta(sql);
    DialogTester::clear();
    testenv::CobraEnEfectivo(*frm);

    QVERIFY(!base().InTransaction());
    if (mensaje.isEmpty()) {
      QCOMPARE(testenv::scalar(base(), QStringLiteral("SELECT COUNT(*) FROM ventas")), QString::number(ventas.toInt() + 1));
      QCOMPARE(frm->CurrentTicket->Count(), 0);
      return;
    }
    QCOMPARE(testenv::scalar(base(), QStringLiteral("SELECT COUNT(*) FROM ventas")), ventas);
    QCOMPARE(DialogTester::pendingModals(), 1);   // no change dialog: nothing was paid
    QCOMPARE(DialogTester::last().text, mensaje);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->Items(0)->Cantidad, money::Currency(2));
    QCOMPARE(frm->rTotal, total);
  }

  // A layaway accepted without its forced advance by the supervisor's leave (V23) is stored only
  // while the supervisor still holds it: taken away at another workstation after he authorized,
  // nothing is stored, the cashier is told why and the layaway stays on screen; another
  // privilege of his taken away does not stand in the way.
  void apartadoSinAnticipoAutorizado_data()
  {
    QTest::addColumn<QString>("cambio");   // run once the supervisor authorized
    QTest::addColumn<bool>("guarda");
    QTest::newRow("V23 retirado") << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V23'" << false;
    QTest::newRow("supervisor desactivado") << "UPDATE usuarios SET estatus = 'I' WHERE clave = 1" << false;
    QTest::newRow("otro privilegio retirado") << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V06'" << true;
  }
  void apartadoSinAnticipoAutorizado()
  {
    QFETCH(QString, cambio);
    QFETCH(bool, guarda);
    // The cashier sells; the administrator (user 1) holds V23 and authorizes.
    testenv::AltaCajera();
    ejecuta(QStringLiteral("INSERT INTO permisos (usuario, menu, opciones, permiso) "
                           "SELECT 2, menu, opciones, permiso FROM permisos WHERE usuario = 1"));
    ejecuta(QStringLiteral("INSERT INTO privilegios (usuario, clave, adicional) VALUES (1, 'V23', '')"));
    ejecuta(QStringLiteral("UPDATE config SET anticipo = 100, tipoanticipo = 0"));
    auto frm = testenv::AbreVentas(true, 2);
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    frm->txtComprobante->setText(QStringLiteral("APARTADO"));
    frm->CurrentTicket->Comprobante = QStringLiteral("APARTADO");
    frm->CurrentTicket->TipoComprobante = QStringLiteral("R");
    frm->CurrentTicket->Cliente = clienteFacturable();
    const QString ventas = testenv::scalar(base(), QStringLiteral("SELECT COUNT(*) FROM ventas"));
    const QString apartados = testenv::scalar(base(), QStringLiteral("SELECT COUNT(*) FROM apartados"));
    DialogTester::clear();
    // Nothing paid: the advance is asked, and the supervisor lets it through.
    DialogTester::queueModal([cambio, guarda](QDialog& d) {
      auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
      pago.cmbTipo->setCurrentIndex(pago.cmbTipo->findText(QStringLiteral("EFECTIVO")));
      pago.txtImporte->setFocus();
      pago.txtImporte->selectAll();
      QTest::keyClick(pago.txtImporte, Qt::Key_Delete);
      testenv::AutorizaYLuego([cambio] { ejecuta(cambio); });
      if (guarda)
        DialogTester::queueModal([](QDialog& c) { c.accept(); });   // the change
      pago.btnAceptar->click();
      QVERIFY(pago.bAceptar);
    });
    frm->mnuPagar->trigger();

    QVERIFY(!base().InTransaction());
    QCOMPARE(DialogTester::pendingModals(), 0);
    if (guarda) {
      QCOMPARE(testenv::scalar(base(), QStringLiteral("SELECT COUNT(*) FROM apartados")),
               QString::number(apartados.toInt() + 1));
      QCOMPARE(frm->CurrentTicket->Count(), 0);
      return;
    }
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
    QCOMPARE(DialogTester::last().text,
             testenv::AutorizacionRetirada(QStringLiteral("V23"), QStringLiteral(" La venta no se guardó y sigue en pantalla.")));
    QCOMPARE(testenv::scalar(base(), QStringLiteral("SELECT COUNT(*) FROM ventas")), ventas);
    QCOMPARE(testenv::scalar(base(), QStringLiteral("SELECT COUNT(*) FROM apartados")), apartados);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->txtComprobante->text(), QStringLiteral("APARTADO"));
  }

  // Once the save has committed the sale is stored: the connection lost while the change
  // dialog is open makes the till's next read fail, which is reported, and the stored sale
  // still leaves the screen, so the pay key cannot charge and store it a second time.
  void guardadaSaleDePantalla()
  {
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    const int antes = testenv::scalar(base(), QStringLiteral("SELECT COUNT(*) FROM ventas")).toInt();
    DialogTester::clear();
    auto reconecta = qScopeGuard([] {
      if (!base().Connected())
        base().Connect();
    });
    DialogTester::queueModal([](QDialog& d) {
      auto& pago = dynamic_cast<Pago::TfrmPago&>(d);
      pago.cmbTipo->setCurrentIndex(pago.cmbTipo->findText(QStringLiteral("EFECTIVO")));
      pago.txtImporte->setFocus();
      pago.txtImporte->selectAll();
      QTest::keyClick(pago.txtImporte, Qt::Key_Delete);
      fakes::Teclea(pago.txtImporte, QStringLiteral("100.00"));
      pago.btnAceptar->click();
    });
    // The change dialog: the connection is lost while the cashier hands the change.
    DialogTester::queueModal([](QDialog& d) {
      base().Disconnect();
      d.accept();
    });
    frm->mnuPagar->trigger();
    QVERIFY(!base().Connected());
    QCOMPARE(DialogTester::last().text, QStringLiteral("No hay conexión con la base de datos"));
    QCOMPARE(frm->CurrentTicket->Count(), 0);
    QCOMPARE(frm->rTotal, money::Currency());

    // Back on line: the pay key finds nothing to charge.
    base().Connect();
    DialogTester::clear();
    QTest::keyClick(frm->txtCodigo, Qt::Key_F2);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(testenv::scalar(base(), QStringLiteral("SELECT COUNT(*) FROM ventas")).toInt(), antes + 1);
  }
};

TOLVAR_TEST_MAIN(TestVentasCobro)
#include "tst_VentasCobro.moc"
