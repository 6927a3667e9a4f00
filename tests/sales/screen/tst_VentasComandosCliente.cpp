// The customer, card, seller and layaway-days commands of the sales screen: the customer
// dialog (F5) and search (F6) with credentials that expired or not, the credential number
// (F8), clearing the customer, detaching the loyalty card (Ctrl+F3) across a restart, the
// points left on a card (Ctrl+F2), clearing the seller and the layaway days.
#include "support/ComandosVentas.h"
#include "support/PantallaVentas.h"
#include "support/RenglonesVentas.h"
#include "support/TestEnv.h"
#include "support/VentasGuardadas.h"

#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/EditImporte.h"
#include "sales/screen/dialogs/Cliente.h"
#include "sales/ClientesBusq.h"
#include "sales/screen/dialogs/PuntosPago.h"
#include "sales/screen/Ventas.h"
#include "sales/screen/VentasAreas.h"
#include "sales/motor/VentasTypes.h"

#include <QDate>
#include <QLabel>
#include <QToolBar>

using money::Currency;
using testenv::Valor;
using ui::DialogTester;
using Ventas::TfrmVentas;

namespace {

const QString kAtun = QStringLiteral("ATUN EN AGUA MAR AZUL 140 G");
const QString kSocio = QStringLiteral("JOSE LUIS HERNANDEZ ROBLES");   // credential SOCIO0001, 5 %
const QString kRefresco = QStringLiteral("REFRESCO COLA COLA REAL 600 ML");
const QString kGalletas = QStringLiteral("GALLETAS SALADAS%");

int claveCliente(const QString& nombre)
{
  return Valor(QStringLiteral("SELECT clave FROM clientes WHERE nombre = :n"), {{QStringLiteral("n"), nombre}}).toInt();
}

QString columna(const TfrmVentas& frm, const QString& col)
{
  return Valor(QStringLiteral("SELECT FIRST 1 %1 FROM ventasareas WHERE ticket = :t AND caja = :c AND usuario = :u").arg(col),
               {{QStringLiteral("t"), frm.CurrentTicket->Ticket},
                {QStringLiteral("c"), frm.iCaja},
                {QStringLiteral("u"), frm.iUsuario}})
      .toString();
}

// Articles at 20 on level 1 and 15 on level 2, and the customer at level 2; its key.
int socioNivel2()
{
  for (const QString& d : {kAtun, kRefresco, kGalletas})
    testenv::Ejecuta(QStringLiteral("UPDATE articulos SET precio1 = 20, precio2 = 15 WHERE desc_larga LIKE :d"),
                     {{QStringLiteral("d"), d}});
  const int socio = claveCliente(kSocio);
  testenv::Ejecuta(QStringLiteral("UPDATE clientes SET precio = 2 WHERE clave = :c"), {{QStringLiteral("c"), socio}});
  return socio;
}

// A customer chosen at a level, in the customer window (F5) or the search (F6, which also
// hands back the customer's credential).
void eligeCliente(TfrmVentas& frm, int clave, const QString& nombre, int nivel, Qt::Key tecla,
                  const QString& credencial = QString())
{
  if (tecla == Qt::Key_F5) {
    DialogTester::queueModal([=](QDialog& d) {
      auto& dlg = static_cast<Cliente::TfrmCliente&>(d);
      dlg.iCliente = clave;
      dlg.sCliente = nombre;
      dlg.iPrecio = nivel;
      dlg.bAceptar = true;
      dlg.accept();
    });
  } else {
    DialogTester::queueModal([=](QDialog& d) {
      auto& dlg = static_cast<ClientesBusq::TfrmClientesBusq&>(d);
      dlg.sClave = QString::number(clave);
      dlg.sCliente = nombre;
      dlg.sCreden = credencial;
      dlg.iPrecio = nivel;
      dlg.bSelec = true;
      dlg.accept();
    });
  }
  testenv::Pulsa(frm, tecla);
}

// The customer chosen with its level 2: in the customer window (F5), the search (F6) or by
// its credential (F8).
void eligeSocio(TfrmVentas& frm, int socio, Qt::Key tecla = Qt::Key_F6)
{
  if (tecla == Qt::Key_F8) {
    testenv::Ejecuta(QStringLiteral("UPDATE clientes SET vencimcreden = :v WHERE clave = :c"),
                     {{QStringLiteral("v"), QDate::currentDate().addDays(30)}, {QStringLiteral("c"), socio}});
    DialogTester::queueInput(QStringLiteral("SOCIO0001"));
    testenv::Pulsa(frm, tecla);
    return;
  }
  eligeCliente(frm, socio, kSocio, 2, tecla);
}

} // namespace

class TestVentasComandosCliente : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  void ini(const QString& s, const QString& k, const QString& v)
  {
    ini::TIniFile(folder_->file(QStringLiteral("config.ini"))).WriteString(s, k, v);
  }

  std::unique_ptr<TfrmVentas> abre(int usuario = 1, bool recupera = false)
  {
    auto frm = testenv::AbreVentas(recupera, usuario);
    testenv::AseguraTicket(*frm);
    frm->CodigoFoco();
    return frm;
  }

private slots:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() { testenv::CierraDemo(folder_); }

  // F5 and F6: a credential valid through today gives its discount; one that expired
  // yesterday gives none and says so only when the customer has a credential number.
  void credencialVencida_data()
  {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("dias");        // expiry relative to today
    QTest::addColumn<QString>("credencial");
    QTest::addColumn<QString>("descuento");
    QTest::addColumn<bool>("mensaje");
    for (int tecla : {int(Qt::Key_F5), int(Qt::Key_F6)}) {
      const char* n = tecla == Qt::Key_F5 ? "F5 " : "F6 ";
      QTest::newRow(QByteArray(n) + "vence hoy") << tecla << 0 << "SOCIO0001" << "5.00%" << false;
      QTest::newRow(QByteArray(n) + "vencio ayer") << tecla << -1 << "SOCIO0001" << "0.00%" << true;
      QTest::newRow(QByteArray(n) + "sin credencial") << tecla << -1 << "" << "0.00%" << false;
    }
  }
  void credencialVencida()
  {
    QFETCH(int, tecla);
    QFETCH(int, dias);
    QFETCH(QString, credencial);
    QFETCH(QString, descuento);
    QFETCH(bool, mensaje);
    ini(QStringLiteral("Config"), QStringLiteral("MsgCredencialVencida"), QStringLiteral("1"));
    auto frm = abre();
    testenv::AgregaRenglon(*frm, testenv::CodigoDe(kAtun));
    const int clave = claveCliente(kSocio);
    const QDate vence = QDate::currentDate().addDays(dias);
    testenv::Ejecuta(QStringLiteral("UPDATE clientes SET descuento = 5, vencimcreden = :v WHERE clave = :c"),
                     {{QStringLiteral("v"), vence}, {QStringLiteral("c"), clave}});
    if (tecla == Qt::Key_F5) {
      DialogTester::queueModal([=](QDialog& d) {
        auto& dlg = static_cast<Cliente::TfrmCliente&>(d);
        dlg.iCliente = clave;
        dlg.sCliente = kSocio;
        dlg.rDescuento = 5;
        dlg.iPrecio = 1;
        dlg.sCreden = credencial;
        dlg.dteFechaVencim = vence;
        dlg.bAceptar = true;
        dlg.accept();
      });
    } else {
      DialogTester::queueModal([=](QDialog& d) {
        auto& dlg = static_cast<ClientesBusq::TfrmClientesBusq&>(d);
        dlg.sClave = QString::number(clave);
        dlg.sCliente = kSocio;
        dlg.rDescuento = 5;
        dlg.rLimiteCredito = 1500;
        dlg.iPrecio = 1;
        dlg.sCreden = credencial;
        dlg.dteFechaVencim = vence;
        dlg.bSelec = true;
        dlg.accept();
      });
    }
    testenv::Pulsa(*frm, Qt::Key(tecla));
    QCOMPARE(frm->CurrentTicket->Cliente, clave);
    QCOMPARE(frm->txtCliente->text(), kSocio);
    QVERIFY(frm->txtCliente->isVisible());
    QCOMPARE(frm->txtDescuento->text(), descuento);
    QCOMPARE(frm->CurrentTicket->Descuento, descuento == QStringLiteral("5.00%") ? 5.0 : 0.0);
    QCOMPARE(testenv::Mensajes(),
             mensaje ? QStringList{QStringLiteral("Error: La credencial especificada ha vencido")} : QStringList{});
    // Both store the customer at once: the open ticket comes back with it after a restart.
    QCOMPARE(columna(*frm, QStringLiteral("cliente")).toInt(), clave);
    frm.reset();
    auto otra = testenv::AbreVentas(true);
    QCOMPARE(otra->CurrentTicket->Cliente, clave);
    QCOMPARE(otra->txtCliente->text(), kSocio);
    QCOMPARE(otra->txtDescuento->text(), descuento);
  }

  void busquedaClientesPideV02()
  {
    testenv::AltaCajera();
    auto frm = abre(2);
    testenv::AutorizaSupervisor(false);
    testenv::Pulsa(*frm, Qt::Key_F6);
    QCOMPARE(testenv::Ventanas(), QStringList{QStringLiteral("frmAutoriza")});
    QCOMPARE(DialogTester::records().first().caption, QStringLiteral("Autorización - Buscar clientes (Ventas)"));
    QCOMPARE(frm->CurrentTicket->Cliente, 0);
  }

  // The leave of F6 counts once the customer is chosen: V02 taken from the cashier or the
  // supervisor who gave it, or its giver deactivated, while the search was open gives the
  // ticket no customer, stored or shown, and says so.
  void busquedaClientesPermisoRetirado_data()
  {
    QTest::addColumn<int>("usuario");
    QTest::addColumn<QString>("cambio");   // made while the search is open
    QTest::addColumn<bool>("asigna");
    const QString sinV02 = QStringLiteral("DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V02'");
    QTest::newRow("sin V02") << 1 << sinV02 << false;
    QTest::newRow("desactivado") << 1 << "UPDATE usuarios SET estatus = 'I' WHERE clave = 1" << false;
    QTest::newRow("sin V08") << 1 << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V08'" << true;
    QTest::newRow("supervisor, sin V02") << 2 << sinV02 << false;
  }
  void busquedaClientesPermisoRetirado()
  {
    QFETCH(int, usuario);
    QFETCH(QString, cambio);
    QFETCH(bool, asigna);
    if (usuario != 1)
      testenv::AltaCajera();
    auto frm = abre(usuario);
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    const int socio = claveCliente(kSocio);
    if (usuario != 1)
      testenv::AutorizaSupervisor(true);
    DialogTester::queueModal([=](QDialog& d) {
      testenv::Ejecuta(cambio);
      auto& dlg = static_cast<ClientesBusq::TfrmClientesBusq&>(d);
      dlg.sClave = QString::number(socio);
      dlg.sCliente = kSocio;
      dlg.iPrecio = 1;
      dlg.bSelec = true;
      dlg.accept();
    });
    const bool cajaVisible = frm->txtCliente->isVisibleTo(frm.get());
    testenv::Pulsa(*frm, Qt::Key_F6);
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(frm->CurrentTicket->Cliente, asigna ? socio : 0);
    QCOMPARE(columna(*frm, QStringLiteral("cliente")).toInt(), asigna ? socio : 0);
    QCOMPARE(frm->txtCliente->isVisibleTo(frm.get()), asigna || cajaVisible);
    QCOMPARE(frm->txtCliente->text(), asigna ? QString(kSocio) : QString());
    QCOMPARE(testenv::Mensajes(),
             asigna ? QStringList{}
                    : QStringList{QStringLiteral("Error: El usuario que autorizó \"Buscar clientes (Ventas)\" ya no está "
                                                 "activo o ya no tiene ese privilegio. No se asignó el cliente.")});
  }

  void credencial_data()
  {
    QTest::addColumn<QString>("numero");
    QTest::addColumn<bool>("encontrada");
    QTest::newRow("del socio") << "SOCIO0001" << true;
    QTest::newRow("desconocida") << "NADIE" << false;
    // Longer than the credential column (30): not found, never an error of the engine.
    QTest::newRow("31 caracteres") << QString(31, QLatin1Char('S')) << false;
    QTest::newRow("GS1") << "]d201075010000000171725123110LOTE4521" << false;
  }
  void credencial()
  {
    QFETCH(QString, numero);
    QFETCH(bool, encontrada);
    testenv::Ejecuta(QStringLiteral("UPDATE clientes SET vencimcreden = :v WHERE credencial = 'SOCIO0001'"),
                     {{QStringLiteral("v"), QDate::currentDate().addDays(30)}});
    auto frm = abre();
    DialogTester::queueInput(numero);
    testenv::Pulsa(*frm, Qt::Key_F8);
    const ui::DialogRecord pregunta = DialogTester::records().first();
    QCOMPARE(pregunta.caption, QStringLiteral("Credencial del cliente"));
    QCOMPARE(pregunta.text, QStringLiteral("Credencial"));
    if (encontrada) {
      QCOMPARE(frm->CurrentTicket->Cliente, claveCliente(kSocio));
      QCOMPARE(frm->txtDescuento->text(), QStringLiteral("5.00%"));
    } else {
      QCOMPARE(DialogTester::last().caption + QStringLiteral(": ") + DialogTester::last().text,
               QStringLiteral("Error: No se encontró la credencial especificada"));
      QCOMPARE(frm->CurrentTicket->Cliente, 0);
    }
  }

  // Clearing the customer takes its discount with it and empties the stored customer.
  void quitaCliente()
  {
    auto frm = abre();
    testenv::AgregaRenglon(*frm, testenv::CodigoDe(kAtun));
    frm->CurrentTicket->Cliente = claveCliente(kSocio);
    frm->CurrentTicket->Descuento = 5;
    frm->btnClearCliente->show();
    frm->btnClearCliente->click();
    QCOMPARE(frm->CurrentTicket->Cliente, 0);
    QCOMPARE(frm->CurrentTicket->Descuento, 0.0);
    QCOMPARE(frm->txtDescuento->text(), QStringLiteral("0.00%"));
    QVERIFY(frm->txtCliente->isHidden());
    QVERIFY(columna(*frm, QStringLiteral("cliente")).isEmpty());
  }

  // A customer with a level of its own prices the ticket's new lines at it; once no customer
  // is chosen the ticket goes back to the screen's level, however the customer went (the
  // "X", the loyalty card detached, a new ticket, "Cancelar venta actual", a saved sale, another
  // tab), and each ticket
  // keeps its level when the tabs are switched.
  void nivelSinCliente_data()
  {
    QTest::addColumn<QString>("como");
    QTest::addColumn<int>("tecla");
    QTest::newRow("X") << "X" << int(Qt::Key_F6);
    QTest::newRow("X tras F5") << "X" << int(Qt::Key_F5);
    QTest::newRow("X tras F8") << "X" << int(Qt::Key_F8);
    QTest::newRow("desasignar tarjeta") << "tarjeta" << int(Qt::Key_F8);
    QTest::newRow("desasignar tarjeta tras F6") << "tarjeta" << int(Qt::Key_F6);
    QTest::newRow("nuevo ticket") << "nuevo" << int(Qt::Key_F6);
    QTest::newRow("cancelar venta actual") << "cancela" << int(Qt::Key_F6);
    QTest::newRow("venta guardada") << "cobra" << int(Qt::Key_F6);
    QTest::newRow("otra pestana") << "pestana" << int(Qt::Key_F6);
  }
  void nivelSinCliente()
  {
    QFETCH(QString, como);
    QFETCH(int, tecla);
    const int socio = socioNivel2();
    // The tickets as the menu opens the screen: tabs over the stored tickets.
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->iPrecio, 1);
    VentasTypes::TVenta* sinCliente = frm->CurrentTicket;
    if (como == QStringLiteral("pestana"))
      frm->mnuNuevaVenta->trigger();
    eligeSocio(*frm, socio, Qt::Key(tecla));
    VentasTypes::TVenta* conCliente = frm->CurrentTicket;
    QCOMPARE(conCliente->TipoPrecio, 2);
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    QCOMPARE(frm->CurrentTicket->FocusedItem->PrecioOriginal, Currency(15));

    if (como == QStringLiteral("X")) {
      frm->btnClearCliente->click();
    } else if (como == QStringLiteral("tarjeta")) {
      testenv::Pulsa(*frm, Qt::Key_F3, Qt::ControlModifier);
    } else if (como == QStringLiteral("nuevo")) {
      frm->mnuNuevaVenta->trigger();
    } else if (como == QStringLiteral("cancela")) {
      DialogTester::queueAnswer(ui::IDOK);
      testenv::Pulsa(*frm, Qt::Key_Y, Qt::ControlModifier);
    } else if (como == QStringLiteral("cobra")) {
      testenv::CobraEnEfectivo(*frm);
    } else {
      frm->TaskBar->SetActiveTab(frm->TaskBar->IndexOfObject(sinCliente));
    }
    QCOMPARE(frm->CurrentTicket->Cliente, 0);
    testenv::Escanea(*frm, testenv::CodigoDe(kRefresco));
    QCOMPARE(frm->CurrentTicket->FocusedItem->PrecioOriginal, Currency(20));
    QCOMPARE(frm->cmbPrecio->currentData().toInt(), 1);
    QCOMPARE(frm->CurrentTicket->TipoPrecio, 1);

    // Away from the ticket and back: the ticket without customer stays at the screen's level,
    // the customer's ticket (when still open) at the customer's.
    VentasTypes::TVenta* actual = frm->CurrentTicket;
    if (actual == conCliente)
      frm->mnuNuevaVenta->trigger();
    else
      frm->TaskBar->SetActiveTab(frm->TaskBar->IndexOfObject(conCliente));
    if (frm->CurrentTicket == conCliente) {
      QCOMPARE(frm->cmbPrecio->currentData().toInt(), 2);
      testenv::Escanea(*frm, testenv::CodigoDe(kGalletas));
      QCOMPARE(frm->CurrentTicket->FocusedItem->PrecioOriginal, Currency(15));
    }
    frm->TaskBar->SetActiveTab(frm->TaskBar->IndexOfObject(actual));
    QCOMPARE(frm->CurrentTicket, actual);
    QCOMPARE(frm->cmbPrecio->currentData().toInt(), 1);
    testenv::Escanea(*frm, testenv::CodigoDe(kGalletas));
    QCOMPARE(frm->CurrentTicket->FocusedItem->PrecioOriginal, Currency(20));
  }

  // The open ticket comes back after a restart with its customer and so at the customer's
  // level, the level its new lines had before, the customer chosen in the search (F6) or by
  // its credential (F8); without the customer it is at the screen's level again.
  void nivelClienteTrasReinicio_data()
  {
    QTest::addColumn<int>("tecla");
    QTest::newRow("F6") << int(Qt::Key_F6);
    QTest::newRow("F8") << int(Qt::Key_F8);
  }
  void nivelClienteTrasReinicio()
  {
    QFETCH(int, tecla);
    const int socio = socioNivel2();
    {
      auto frm = testenv::AbreVentas();
      eligeSocio(*frm, socio, Qt::Key(tecla));
      QCOMPARE(frm->CurrentTicket->Cliente, socio);
      testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
      QCOMPARE(frm->CurrentTicket->FocusedItem->PrecioOriginal, Currency(15));
    }
    auto frm = testenv::AbreVentas(true);
    QCOMPARE(frm->CurrentTicket->Cliente, socio);
    QCOMPARE(frm->CurrentTicket->TipoPrecio, 2);
    QCOMPARE(frm->cmbPrecio->currentData().toInt(), 2);
    testenv::Escanea(*frm, testenv::CodigoDe(kRefresco));
    QCOMPARE(frm->CurrentTicket->FocusedItem->PrecioOriginal, Currency(15));
    frm->btnClearCliente->click();
    QCOMPARE(frm->cmbPrecio->currentData().toInt(), 1);
    testenv::Escanea(*frm, testenv::CodigoDe(kGalletas));
    QCOMPARE(frm->CurrentTicket->FocusedItem->PrecioOriginal, Currency(20));
  }

  // The customer's level goes with the customer: a ticket whose customer was deleted while it
  // waited comes back at the screen's level, its new lines priced there, as after clearing the
  // customer.
  void nivelDeClienteBorradoTrasReinicio()
  {
    const int socio = socioNivel2();
    {
      auto frm = testenv::AbreVentas();
      eligeSocio(*frm, socio);
      testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
      QCOMPARE(frm->CurrentTicket->FocusedItem->PrecioOriginal, Currency(15));
    }
    testenv::Ejecuta(QStringLiteral("DELETE FROM clientes WHERE clave = :c"), {{QStringLiteral("c"), socio}});
    auto frm = testenv::AbreVentas(true);
    QCOMPARE(frm->CurrentTicket->Cliente, 0);
    QCOMPARE(frm->CurrentTicket->TipoPrecio, 1);
    QCOMPARE(frm->cmbPrecio->currentData().toInt(), 1);
    QCOMPARE(columna(*frm, QStringLiteral("TipoPrecio")).toInt(), 1);
    testenv::Escanea(*frm, testenv::CodigoDe(kRefresco));
    QCOMPARE(frm->CurrentTicket->FocusedItem->PrecioOriginal, Currency(20));
  }

  // Detaching the card is kept with the open ticket: a restart brings back neither the card
  // nor the customer it carried, nor the customer's level.
  void desasignarTarjetaSobreviveReinicio()
  {
    const int socio = socioNivel2();
    {
      auto frm = abre();
      testenv::AgregaRenglon(*frm, testenv::CodigoDe(kAtun));
      eligeSocio(*frm, socio);
      QCOMPARE(frm->CurrentTicket->TipoPrecio, 2);
      frm->AsignaTarjeta(QStringLiteral("TARJETA-77"));
      QVERIFY(frm->CurrentTicket->CveIDCard > 0);
      QVERIFY(columna(*frm, QStringLiteral("cvecard")).toInt() > 0);
      testenv::Pulsa(*frm, Qt::Key_F3, Qt::ControlModifier);
      QCOMPARE(frm->CurrentTicket->CveIDCard, 0);
      QCOMPARE(frm->CurrentTicket->Cliente, 0);
      QVERIFY(frm->txtCardID->isHidden());
      QVERIFY(frm->lblPuntos->isHidden());
      QCOMPARE(columna(*frm, QStringLiteral("cvecard")).toInt(), 0);
    }
    auto frm = testenv::AbreVentas(true);
    QVERIFY(frm->CurrentTicket);
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->CveIDCard, 0);
    QCOMPARE(frm->CurrentTicket->Cliente, 0);
    QCOMPARE(frm->CurrentTicket->TipoPrecio, 1);
    testenv::Escanea(*frm, testenv::CodigoDe(kRefresco));
    QCOMPARE(frm->CurrentTicket->FocusedItem->PrecioOriginal, Currency(20));
  }

  // A ticket reopened after a restart with its loyalty card shows the card and the balance the
  // card holds then (another register's sale may have changed it meanwhile), not zero.
  void saldoTarjetaTrasReinicio()
  {
    ini(QStringLiteral("Extra"), QStringLiteral("PuntosPromocion"), QStringLiteral("1"));
    ini(QStringLiteral("Extra"), QStringLiteral("Choice"), QStringLiteral("0"));
    testenv::Ejecuta(QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('TARJETA-88', 150)"));
    {
      auto frm = abre();
      testenv::AgregaRenglon(*frm, testenv::CodigoDe(kAtun));
      frm->AsignaTarjeta(QStringLiteral("TARJETA-88"));
      QCOMPARE(frm->lblPuntos->text(), QStringLiteral("Puntos Acumulados: $150.00"));
    }
    testenv::Ejecuta(QStringLiteral("UPDATE puntos SET puntos = 175.5 WHERE idcard = 'TARJETA-88'"));
    auto frm = testenv::AbreVentas(true);
    QVERIFY(frm->CurrentTicket->CveIDCard > 0);
    QCOMPARE(frm->CurrentTicket->MonederoElectronico, Currency::fromDouble(175.5));
    QCOMPARE(frm->txtCardID->text(), QStringLiteral("TARJETA-88"));
    QVERIFY(frm->lblPuntos->isVisible());
    QCOMPARE(frm->lblPuntos->text(), QStringLiteral("Puntos Acumulados: $175.50"));
  }

  // The customer came with its loyalty card (its credential scanned, or its search with the
  // card scheme on): the card is the customer's and goes with it, however the customer leaves
  // the ticket (the "X", another customer chosen with F6 or F5). The next sale of the ticket
  // neither earns points on the card nor can pay with them, also after a restart; the card
  // keeps its points.
  void tarjetaSeVaConElCliente_data()
  {
    QTest::addColumn<QString>("llega");   // how the customer and its card came: "escanea" or "F6"
    QTest::addColumn<QString>("sale");    // "X", "F6" or "F5" (another customer without card)
    for (const char* llega : {"escanea", "F6"})
      for (const char* sale : {"X", "F6", "F5"})
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(llega), QLatin1String(sale))))
            << llega << sale;
  }
  void tarjetaSeVaConElCliente()
  {
    QFETCH(QString, llega);
    QFETCH(QString, sale);
    for (const char* l : {"PuntosPromocion=1", "IDCard=99", "From1=100", "To1=199", "Choice=0", "PPesos=10", "PPuntos=1"}) {
      const QString linea = QString::fromLatin1(l);
      ini(QStringLiteral("Extra"), linea.section(QLatin1Char('='), 0, 0), linea.section(QLatin1Char('='), 1));
    }
    const int socio = claveCliente(kSocio);
    const QString kRosa = QStringLiteral("ROSA MARIA GUTIERREZ PEÑA");
    const int otro = claveCliente(kRosa);
    testenv::Ejecuta(QStringLiteral("UPDATE clientes SET credencial = '99150', vencimcreden = :v WHERE clave = :c"),
                     {{QStringLiteral("v"), QDate::currentDate().addDays(30)}, {QStringLiteral("c"), socio}});
    testenv::Ejecuta(QStringLiteral("INSERT INTO puntos (idcard, puntos) VALUES ('99150', 100)"));
    const QString puntos = QStringLiteral("SELECT puntos FROM puntos WHERE idcard = '99150'");
    {
      auto frm = abre();
      testenv::AgregaRenglon(*frm, testenv::CodigoDe(kAtun));
      if (llega == QLatin1String("escanea"))
        testenv::Escanea(*frm, QStringLiteral("99150"));
      else
        eligeCliente(*frm, socio, kSocio, 1, Qt::Key_F6, QStringLiteral("99150"));
      QCOMPARE(frm->CurrentTicket->Cliente, socio);
      QVERIFY(frm->CurrentTicket->CveIDCard > 0);
      QCOMPARE(frm->txtCardID->text(), QStringLiteral("99150"));

      if (sale == QLatin1String("X"))
        frm->btnClearCliente->click();
      else
        eligeCliente(*frm, otro, kRosa, 1, sale == QLatin1String("F6") ? Qt::Key_F6 : Qt::Key_F5);
      QCOMPARE(frm->CurrentTicket->Cliente, sale == QLatin1String("X") ? 0 : otro);
      QCOMPARE(frm->CurrentTicket->CveIDCard, 0);
      QVERIFY(frm->txtCardID->text().isEmpty());
      QVERIFY(frm->txtCardID->isHidden());
      QVERIFY(frm->lblPuntos->isHidden());
      QCOMPARE(columna(*frm, QStringLiteral("cvecard")).toInt(), 0);
    }
    auto frm = testenv::AbreVentas(true);
    QCOMPARE(frm->CurrentTicket->CveIDCard, 0);
    QCOMPARE(frm->CurrentTicket->Cliente, sale == QLatin1String("X") ? 0 : otro);
    testenv::CobraEnEfectivo(*frm);
    QCOMPARE(Valor(puntos).value<Currency>(), Currency(100));
  }

  // "Cambiar Puntos": the points left are told after the redemption.
  void cambiarPuntos()
  {
    testenv::Ejecuta(QStringLiteral("INSERT INTO puntos (clave, idcard, puntos) VALUES (500, 'TARJ-9', 120)"));
    auto frm = abre();
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<PuntosPago::TfrmPuntosPago&>(d);
      fakes::Teclea(dlg.txtCardID, QStringLiteral("TARJ-9"));
      QTest::keyClick(dlg.txtCardID, Qt::Key_Return);
      dlg.txtPuntos->selectAll();
      QTest::keyClicks(dlg.txtPuntos, QStringLiteral("20"));
      QTest::keyClick(dlg.txtPuntos, Qt::Key_Return);
    });
    testenv::Pulsa(*frm, Qt::Key_F2, Qt::ControlModifier);
    QCOMPARE(testenv::Mensajes(),
             QStringList{QStringLiteral("Cancelar: La cantidad de puntos restantes para la tarjeta \nTARJ-9 es: 100")});
  }

  // Points exchanged at this screen on the card of the ticket shown: the header shows the
  // card and the balance it holds afterwards, as stored (another register's change included);
  // points of another card leave the ticket's card as stored too.
  void cambiarPuntosRefrescaSaldo_data()
  {
    QTest::addColumn<QString>("cambiada");  // the card whose points are exchanged
    QTest::addColumn<QString>("mostrado");  // the header afterwards
    QTest::newRow("la del ticket") << "TARJ-9" << "Puntos Acumulados: $95.00";
    QTest::newRow("otra tarjeta") << "TARJ-8" << "Puntos Acumulados: $115.00";
  }
  void cambiarPuntosRefrescaSaldo()
  {
    QFETCH(QString, cambiada);
    QFETCH(QString, mostrado);
    ini(QStringLiteral("Extra"), QStringLiteral("Choice"), QStringLiteral("0"));
    testenv::Ejecuta(QStringLiteral("INSERT INTO puntos (clave, idcard, puntos) VALUES (500, 'TARJ-9', 120)"));
    testenv::Ejecuta(QStringLiteral("INSERT INTO puntos (clave, idcard, puntos) VALUES (501, 'TARJ-8', 50)"));
    auto frm = abre();
    testenv::AgregaRenglon(*frm, testenv::CodigoDe(kAtun));
    frm->AsignaTarjeta(QStringLiteral("TARJ-9"));
    QCOMPARE(frm->lblPuntos->text(), QStringLiteral("Puntos Acumulados: $120.00"));
    // Another register took 5.00 of the ticket's card meanwhile.
    testenv::Ejecuta(QStringLiteral("UPDATE puntos SET puntos = 115 WHERE clave = 500"));
    DialogTester::queueModal([cambiada](QDialog& d) {
      auto& dlg = static_cast<PuntosPago::TfrmPuntosPago&>(d);
      fakes::Teclea(dlg.txtCardID, cambiada);
      QTest::keyClick(dlg.txtCardID, Qt::Key_Return);
      dlg.txtPuntos->selectAll();
      QTest::keyClicks(dlg.txtPuntos, QStringLiteral("20"));
      QTest::keyClick(dlg.txtPuntos, Qt::Key_Return);
    });
    testenv::Pulsa(*frm, Qt::Key_F2, Qt::ControlModifier);
    QCOMPARE(frm->lblPuntos->text(), mostrado);
    QVERIFY(frm->lblPuntos->isVisible());
    // Beside the balance, the number of the card that holds it (a card given by a customer's
    // credential, F6 or F8, as a scanned one).
    QCOMPARE(frm->CurrentTicket->IDCard, QStringLiteral("TARJ-9"));
    QCOMPARE(frm->txtCardID->text(), QStringLiteral("TARJ-9"));
  }

  // A ticket shown again after another one shows its card's balance as stored then: it moved
  // while the other ticket was shown (a return, points exchanged, another register).
  void saldoTarjetaAlVolverAlTicket()
  {
    ini(QStringLiteral("Extra"), QStringLiteral("Choice"), QStringLiteral("0"));
    testenv::Ejecuta(QStringLiteral("INSERT INTO puntos (clave, idcard, puntos) VALUES (500, 'TARJ-9', 120)"));
    // The tickets as the menu opens the screen: tabs over the stored tickets.
    auto frm = testenv::AbreVentas();
    testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    frm->AsignaTarjeta(QStringLiteral("TARJ-9"));
    VentasTypes::TVenta* conTarjeta = frm->CurrentTicket;
    frm->mnuNuevaVenta->trigger();
    QVERIFY(frm->CurrentTicket != conTarjeta);
    testenv::Ejecuta(QStringLiteral("UPDATE puntos SET puntos = 80 WHERE clave = 500"));
    frm->TaskBar->SetActiveTab(frm->TaskBar->IndexOfObject(conTarjeta));
    QCOMPARE(frm->CurrentTicket, conTarjeta);
    QCOMPARE(frm->CurrentTicket->MonederoElectronico, Currency(80));
    QCOMPARE(frm->lblPuntos->text(), QStringLiteral("Puntos Acumulados: $80.00"));
  }

  void quitaVendedor()
  {
    auto frm = abre();
    testenv::AgregaRenglon(*frm, testenv::CodigoDe(kAtun));
    frm->CurrentTicket->Vendedor = 1;
    frm->CurrentTicket->NombreVendedor = QStringLiteral("ADMIN");
    frm->tbVendedor->show();
    frm->btnUnAssignVendedor->trigger();
    QCOMPARE(frm->CurrentTicket->Vendedor, 0);
    QVERIFY(frm->tbVendedor->isHidden());
    QCOMPARE(columna(*frm, QStringLiteral("vendedor")).toInt(), 0);
  }

  // Layaway days: 0 needs V25 (a cashier meets the supervisor), any other number does not.
  void diasApartado_data()
  {
    QTest::addColumn<QString>("dias");
    QTest::addColumn<bool>("supervisor");
    QTest::addColumn<bool>("autoriza");
    QTest::addColumn<int>("guardado");
    QTest::newRow("30") << "30" << false << false << 30;
    QTest::newRow("0 autorizado") << "0" << true << true << 0;
    QTest::newRow("0 rechazado") << "0" << true << false << 15;
    // A term that gives no expiry date of the layaway (before the sale, or past the last date
    // the database holds) is refused, and the ticket keeps its days.
    QTest::newRow("negativo") << "-30" << false << false << 15;
    QTest::newRow("sin fecha de vencimiento") << "9000000" << false << false << 15;
  }
  void diasApartado()
  {
    QFETCH(QString, dias);
    QFETCH(bool, supervisor);
    QFETCH(bool, autoriza);
    QFETCH(int, guardado);
    testenv::AltaCajera();
    auto frm = abre(2);
    testenv::AgregaRenglon(*frm, testenv::CodigoDe(kAtun));
    frm->CurrentTicket->DaysToApartado = 15;
    testenv::TecleaNumero(dias);
    if (supervisor)
      testenv::AutorizaSupervisor(autoriza);
    frm->btnDiasApartado->click();
    QCOMPARE(testenv::Ventanas().contains(QStringLiteral("frmAutoriza")), supervisor);
    QCOMPARE(frm->CurrentTicket->DaysToApartado, guardado);
    if (guardado != 15)
      QCOMPARE(columna(*frm, QStringLiteral("DaysToApartado")).toInt(), guardado);
    const bool fuera = dias.startsWith(QLatin1Char('-')) || dias.size() > 6;
    QCOMPARE(testenv::Mensajes().filter(QStringLiteral("Los días del apartado")).size(), fuera ? 1 : 0);
  }

  // The layaway days belong to the open ticket: the configured days, or those set with the
  // command (also before the first line), come back after a restart, and the ticket after a
  // sale starts again from the configured days.
  void diasApartadoDelTicket_data()
  {
    QTest::addColumn<bool>("cambia");   // 45 days set before the first line
    QTest::newRow("los configurados") << false;
    QTest::newRow("puestos antes del primer renglon") << true;
  }
  void diasApartadoDelTicket()
  {
    QFETCH(bool, cambia);
    int defecto = 0;
    {
      auto frm = testenv::AbreVentas();
      defecto = frm->Config.FDiasApartado;
      QVERIFY(defecto > 0 && defecto != 45);
      QCOMPARE(frm->CurrentTicket->DaysToApartado, defecto);
      if (cambia) {
        testenv::TecleaNumero(QStringLiteral("45"));
        frm->btnDiasApartado->click();
      }
      testenv::Escanea(*frm, testenv::CodigoDe(kAtun));
    }
    auto frm = testenv::AbreVentas();
    QCOMPARE(frm->CurrentTicket->Count(), 1);
    QCOMPARE(frm->CurrentTicket->DaysToApartado, cambia ? 45 : defecto);
    testenv::CobraEnEfectivo(*frm);
    QCOMPARE(frm->CurrentTicket->DaysToApartado, defecto);
  }
};

TOLVAR_TEST_MAIN(TestVentasComandosCliente)
#include "tst_VentasComandosCliente.moc"
