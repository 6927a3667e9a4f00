// The date and cash-register prompt as its two callers use it: the registers offered for the
// day it was created, the layout of each type, what "Aceptar" hands back, the register texts
// it refuses, and its remembered position.
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/dm.h"
#include "fakes/Teclado.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "sales/FechaUnit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using FechaUnit::TfrmFecha;
using ui::DialogTester;


namespace {

QStringList elementos(const QComboBox* c) {
  QStringList r;
  for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
  return r;
}

// Replaces the register box's text as a person does: select it all, type over it.
void tecleaCaja(TfrmFecha& d, const QString& texto) {
  d.cmbCajas->setFocus();
  d.cmbCajas->lineEdit()->selectAll();
  QTest::keyClick(d.cmbCajas->lineEdit(), Qt::Key_Delete);
  fakes::Teclea(d.cmbCajas->lineEdit(), texto);
}

const QString kRefusal = QStringLiteral("Advertencia: Indique el número de caja.");

} // namespace

class TestFechaUnit : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  int siguiente_ = 900000;

  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }
  // A sale of a register on a day.
  void venta(int caja, const QDate& fecha) {
    ++siguiente_;
    dm::dmDatos->sqlBase.ExecuteDirect(
        QStringLiteral("INSERT INTO ventas (clave, caja, numero, fecha, hora, fechahora, estatus, total) "
                       "VALUES (%1, %2, %1, '%3', '10:00:00', '%3 10:00:00', 'C', 10)")
            .arg(siguiente_)
            .arg(caja)
            .arg(fecha.toString(QStringLiteral("MM/dd/yyyy"))));
  }

private Q_SLOTS:
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() {
    QCOMPARE(DialogTester::pendingModals(), 0);
    testenv::CierraDemo(folder_);
  }

  // The registers of today's sales, and which one is chosen for this workstation.
  void cajasDelDia_data() {
    QTest::addColumn<QString>("cajaEquipo");   // [Config] Caja; "<sin>" removes the key
    QTest::addColumn<QList<int>>("hoy");
    QTest::addColumn<QList<int>>("ayer");
    QTest::addColumn<QStringList>("lista");
    QTest::addColumn<QString>("texto");
    QTest::newRow("vendieron 1 y 3, equipo 3") << "3" << QList<int>{3, 1, 3} << QList<int>{} << QStringList{"1", "3"} << "3";
    QTest::newRow("vendieron 1 y 3, equipo 2") << "2" << QList<int>{1, 3} << QList<int>{} << QStringList{"1", "3"} << "";
    QTest::newRow("vendieron 1 y 3, equipo sin caja") << "<sin>" << QList<int>{1, 3} << QList<int>{} << QStringList{"1", "3"} << "";
    QTest::newRow("solo vendió el equipo") << "1" << QList<int>{1} << QList<int>{} << QStringList{"1"} << "1";
    QTest::newRow("día sin ventas") << "3" << QList<int>{} << QList<int>{} << QStringList{} << "1";
    QTest::newRow("ventas solo ayer") << "2" << QList<int>{} << QList<int>{2, 4} << QStringList{} << "1";
    QTest::newRow("hoy 12 y 2, ayer 7") << "12" << QList<int>{12, 2} << QList<int>{7} << QStringList{"2", "12"} << "12";
  }
  void cajasDelDia() {
    QFETCH(QString, cajaEquipo);
    QFETCH(QList<int>, hoy);
    QFETCH(QList<int>, ayer);
    QFETCH(QStringList, lista);
    QFETCH(QString, texto);
    if (cajaEquipo == QLatin1String("<sin>")) ini().DeleteKey(QStringLiteral("Config"), QStringLiteral("Caja"));
    else ini().WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), cajaEquipo);
    for (int c : hoy) venta(c, QDate::currentDate());
    for (int c : ayer) venta(c, QDate::currentDate().addDays(-1));

    TfrmFecha d;
    QCOMPARE(elementos(d.cmbCajas), lista);
    QCOMPARE(d.GetCaja(), texto);
    QCOMPARE(d.dtInicio->date(), QDate::currentDate());
    QCOMPARE(d.DialogType(), FechaUnit::dtDateBox);
    // Picking another day does not reload the list.
    d.dtInicio->setDate(QDate::currentDate().addDays(-1));
    QCOMPARE(elementos(d.cmbCajas), lista);
  }

  // Each type shows its own rows and group caption; the register row is on top when alone.
  void tipos_data() {
    QTest::addColumn<FechaUnit::TDialogType>("tipo");
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<bool>("fecha");
    QTest::addColumn<bool>("caja");
    QTest::newRow("fecha y caja") << FechaUnit::dtDateBox << "Fecha y Caja" << true << true;
    QTest::newRow("solo fecha") << FechaUnit::dtOnlyDate << "Fecha" << true << false;
    QTest::newRow("solo caja") << FechaUnit::dtOnlyBox << "Caja" << false << true;
  }
  void tipos() {
    QFETCH(FechaUnit::TDialogType, tipo);
    QFETCH(QString, grupo);
    QFETCH(bool, fecha);
    QFETCH(bool, caja);
    TfrmFecha ambos;
    testenv::muestra(&ambos);
    TfrmFecha d;
    d.SetDialogType(tipo);
    QCOMPARE(d.DialogType(), tipo);
    testenv::muestra(&d);
    QCOMPARE(d.grpFecha->title(), grupo);
    QCOMPARE(d.lblFecha->isVisible(), fecha);
    QCOMPARE(d.dtInicio->isVisible(), fecha);
    QCOMPARE(d.lblCaja->isVisible(), caja);
    QCOMPARE(d.cmbCajas->isVisible(), caja);
    QCOMPARE(d.lblFecha->text(), QStringLiteral("Fecha:"));
    QCOMPARE(d.lblCaja->text(), QStringLiteral("Caja:"));
    if (tipo == FechaUnit::dtDateBox) {
      QCOMPARE(d.height(), ambos.height());
    } else {
      QVERIFY(d.height() < ambos.height());
    }
    if (tipo == FechaUnit::dtOnlyBox) {
      QCOMPARE(d.cmbCajas->y(), ambos.dtInicio->y());
      QCOMPARE(d.focusWidget(), d.cmbCajas);
    }
    // Every caption shows whole.
    for (QLabel* l : {d.lblFecha, d.lblCaja}) QVERIFY(l->width() >= l->sizeHint().width());
    QVERIFY(d.width() >= d.sizeHint().width());
    d.reject();
    ambos.reject();
  }

  // The cash cut: the register, typed or chosen, comes back as text; the date stays today.
  void corteDeCaja_data() {
    QTest::addColumn<QString>("tecleado");   // "<lista:N>" chooses the list entry N
    QTest::addColumn<QString>("caja");
    QTest::newRow("la del equipo") << "" << "1";
    QTest::newRow("tecleada") << "7" << "7";
    QTest::newRow("con blancos") << "  12 " << "12";
    QTest::newRow("de la lista") << "<lista:1>" << "3";
    // Every box: the cut of all of them.
    QTest::newRow("todas las cajas") << "0" << "0";
  }
  void corteDeCaja() {
    QFETCH(QString, tecleado);
    QFETCH(QString, caja);
    venta(1, QDate::currentDate());
    venta(3, QDate::currentDate());
    TfrmFecha d;
    d.sTitulo = QStringLiteral("Caja del Corte");
    d.SetDialogType(FechaUnit::dtOnlyBox);
    QString titulo;
    bool tituloCabe = false;
    DialogTester::queueModal([&](QDialog&) {
      titulo = d.windowTitle();
      tituloCabe = d.width() >= d.fontMetrics().horizontalAdvance(titulo) + 90;
      if (tecleado.startsWith(QLatin1String("<lista:"))) {
        d.cmbCajas->setCurrentIndex(tecleado.mid(7, 1).toInt());
      } else if (!tecleado.isEmpty()) {
        tecleaCaja(d, tecleado);
      }
      QTest::keyClick(d.cmbCajas->lineEdit(), Qt::Key_Return);
    });
    QCOMPARE(d.ShowModal(), ui::mrOk);
    QCOMPARE(titulo, QStringLiteral("Caja del Corte"));
    QVERIFY(tituloCabe);
    QCOMPARE(d.GetCaja(), caja);
    QCOMPARE(d.dteFecha, QDate::currentDate());
    QCOMPARE(testenv::mensajes(), QStringList());
  }

  // The register typed is the register taken: a number that begins another one of the day's
  // list is not completed into it (typing 1 with register 12 in the list, then Enter, made
  // the cut of register 12), and one Enter accepts it.
  void loTecleadoNoSeCompleta_data() {
    QTest::addColumn<QList<int>>("vendieron");
    QTest::addColumn<QString>("tecleado");
    QTest::newRow("1 con la 12 en la lista") << QList<int>{3, 12} << "1";
    QTest::newRow("2 con la 25 en la lista") << QList<int>{25} << "2";
    QTest::newRow("la 12 completa") << QList<int>{3, 12} << "12";
    QTest::newRow("una de la lista") << QList<int>{3, 12} << "3";
  }
  void loTecleadoNoSeCompleta() {
    QFETCH(QList<int>, vendieron);
    QFETCH(QString, tecleado);
    for (int caja : vendieron) venta(caja, QDate::currentDate());
    TfrmFecha d;
    d.sTitulo = QStringLiteral("Caja del Corte");
    d.SetDialogType(FechaUnit::dtOnlyBox);
    bool cerroConUnEnter = false;
    DialogTester::queueModal([&](QDialog&) {
      tecleaCaja(d, tecleado);
      QTest::keyClick(d.cmbCajas->lineEdit(), Qt::Key_Return);
      cerroConUnEnter = !d.isVisible();
    });
    QCOMPARE(d.ShowModal(), ui::mrOk);
    QVERIFY(cerroConUnEnter);
    QCOMPARE(d.GetCaja(), tecleado);
    QCOMPARE(testenv::mensajes(), QStringList());
  }

  // The inventory counts by date: only the date is asked and handed back.
  void inventarioPorFecha() {
    TfrmFecha d;
    d.sTitulo = QStringLiteral("Fecha de inventario");
    d.SetCaptionGroup(QStringLiteral("Fecha"));
    d.SetDialogType(FechaUnit::dtOnlyDate);
    const QDate dia = QDate::currentDate().addDays(-10);
    QString titulo;
    DialogTester::queueModal([&](QDialog&) {
      titulo = d.windowTitle();
      QCOMPARE(d.focusWidget(), d.dtInicio);
      d.dtInicio->setDate(dia);
      // The hidden register box is not asked for, whatever it holds.
      d.cmbCajas->setEditText(QString());
      QTest::keyClick(d.dtInicio, Qt::Key_Return);
    });
    QCOMPARE(d.ShowModal(), ui::mrOk);
    QCOMPARE(titulo, QStringLiteral("Fecha de inventario"));
    QCOMPARE(d.grpFecha->title(), QStringLiteral("Fecha"));
    QCOMPARE(d.dteFecha, dia);
    QCOMPARE(d.dtInicio->date(), dia);
    QCOMPARE(testenv::mensajes(), QStringList());
  }

  // A register box that is no register number is refused in the prompt, which stays open.
  void cajaRechazada_data() {
    QTest::addColumn<FechaUnit::TDialogType>("tipo");
    QTest::addColumn<QString>("tecleado");
    QTest::newRow("vacía, solo caja") << FechaUnit::dtOnlyBox << "";
    QTest::newRow("vacía, fecha y caja") << FechaUnit::dtDateBox << "";
    QTest::newRow("blancos") << FechaUnit::dtOnlyBox << "   ";
    QTest::newRow("letras") << FechaUnit::dtOnlyBox << "abc";
    QTest::newRow("acentos") << FechaUnit::dtOnlyBox << "ñá";
    QTest::newRow("apóstrofo") << FechaUnit::dtOnlyBox << "3'";
    QTest::newRow("negativa") << FechaUnit::dtOnlyBox << "-2";
    QTest::newRow("número y letra") << FechaUnit::dtDateBox << "3a";
    QTest::newRow("decimal") << FechaUnit::dtOnlyBox << "1.5";
  }
  void cajaRechazada() {
    QFETCH(FechaUnit::TDialogType, tipo);
    QFETCH(QString, tecleado);
    TfrmFecha d;
    d.SetDialogType(tipo);
    bool abierta = false;
    QStringList vistos;
    DialogTester::queueModal([&](QDialog&) {
      tecleaCaja(d, tecleado);
      testenv::clic(d.btnAceptar);
      abierta = d.isVisible();
      vistos = testenv::mensajes();
      QCOMPARE(d.focusWidget(), d.cmbCajas);
      // The cashier corrects it.
      tecleaCaja(d, QStringLiteral("2"));
      testenv::clic(d.btnAceptar);
    });
    QCOMPARE(d.ShowModal(), ui::mrOk);
    QVERIFY(abierta);
    QCOMPARE(vistos, QStringList{kRefusal});
    QCOMPARE(d.GetCaja(), QStringLiteral("2"));
  }

  // The registers of the day do not include this workstation: the empty box is refused.
  void equipoSinVentasDelDia() {
    ini().WriteString(QStringLiteral("Config"), QStringLiteral("Caja"), QStringLiteral("2"));
    venta(1, QDate::currentDate());
    TfrmFecha d;
    d.SetDialogType(FechaUnit::dtOnlyBox);
    DialogTester::queueModal([&](QDialog&) {
      QCOMPARE(d.GetCaja(), QString());
      testenv::clic(d.btnAceptar);
      QVERIFY(d.isVisible());
      testenv::clic(d.btnCancelar);
    });
    QCOMPARE(d.ShowModal(), ui::mrCancel);
    QCOMPARE(testenv::mensajes(), QStringList{kRefusal});
  }

  void cancelar_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancelar") << false;
    QTest::newRow("Escape") << true;
  }
  void cancelar() {
    QFETCH(bool, escape);
    TfrmFecha d;
    DialogTester::queueModal([&](QDialog&) {
      d.dtInicio->setDate(QDate(2020, 1, 1));
      if (escape) QTest::keyClick(d.dtInicio, Qt::Key_Escape);
      else testenv::clic(d.btnCancelar);
    });
    QCOMPARE(d.ShowModal(), ui::mrCancel);
    QVERIFY(d.dteFecha.isNull());
    QVERIFY(d.windowTitle().isEmpty());
  }

  // The position is written on every close and used by the next prompt.
  void posicion() {
    {
      TfrmFecha d;
      DialogTester::queueModal([&](QDialog&) {
        d.move(140, 90);
        testenv::clic(d.btnCancelar);
      });
      d.ShowModal();
    }
    QCOMPARE(ini().ReadString(QStringLiteral("Fecha"), QStringLiteral("Posx"), QString()), QStringLiteral("140"));
    QCOMPARE(ini().ReadString(QStringLiteral("Fecha"), QStringLiteral("Posy"), QString()), QStringLiteral("90"));
    TfrmFecha otra;
    QCOMPARE(otra.pos(), QPoint(140, 90));
  }
};

TOLVAR_TEST_MAIN(TestFechaUnit)
#include "tst_FechaUnit.moc"
