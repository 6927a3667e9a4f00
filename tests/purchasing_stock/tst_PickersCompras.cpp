// The supplier and warehouse pickers as a calling window uses them: preset, shown modally,
// driven like a person (typing, choosing, Aceptar, Cancelar) and read after the result.
#include "support/TestEnv.h"
#include "fakes/Teclado.h"

#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/ZQuery.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/Almacen.h"
#include "purchasing_stock/Proveedor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using ui::DialogTester;

namespace {

// Replaces the combo box's text by typing.
void escribe(QComboBox* combo, const QString& texto) {
  // Works only on an editable combo box, since lineEdit() is null otherwise. The text goes in as
  // key events rather than through setText, so whatever the dialog hangs on typing runs as it
  // would for a person. Selecting all and pressing Delete comes first, so an empty texto leaves
  // the box empty instead of unchanged.
  QLineEdit* e = combo->lineEdit();
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  fakes::Teclea(e, texto);
}

} // namespace

// Qt Test runs init and cleanup around every data row, so each row gets its own program folder,
// database rows and dialog records, and no row depends on an earlier one.
class TestPickersCompras : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Declared after folder_ so that it is destroyed first: the connection must be gone before the
  // folder that holds its database. cleanup keeps the same order.
  std::unique_ptr<db::TZConnection> conn_;

  QString valor(const QString& sql) { return testenv::scalar(*conn_, sql); }
  void ejecuta(const QString& sql) { conn_->ExecuteDirect(sql); }
  // Keeps the order of the list, so comparing the result checks the sorting as well as the
  // contents.
  QStringList textos(QComboBox* combo) {
    QStringList r;
    for (int i = 0; i < combo->count(); ++i) r << combo->itemText(i);
    return r;
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
    // The supplier table is emptied because the test compares the whole list. Warehouses are only
    // added to, and the rows below count on a TIENDA with key 1 already being there.
    ejecuta(QStringLiteral("DELETE FROM proveedores"));
    ejecuta(QStringLiteral("INSERT INTO proveedores (clave, nombre, estatus) VALUES (11, 'LACTEOS DEL CENTRO', 'A')"));
    // The name is stored with a backtick where a person types an apostrophe; one of the rows types
    // o'brien and must still reach key 12.
    ejecuta(QStringLiteral("INSERT INTO proveedores (clave, nombre, estatus) VALUES (12, 'ABARROTES O`BRIEN', 'A')"));
    ejecuta(QStringLiteral("INSERT INTO proveedores (clave, nombre, estatus) VALUES (13, 'BODEGA CERRADA', 'I')"));
    ejecuta(QStringLiteral("INSERT INTO almacenes (clave, nombre) VALUES (20, 'ALMACÉN 2')"));
    ejecuta(QStringLiteral("INSERT INTO almacenes (clave, nombre) VALUES (21, 'BODEGA')"));
    // A warehouse stored with small letters (the table is also filled from outside).
    ejecuta(QStringLiteral("INSERT INTO almacenes (clave, nombre) VALUES (22, 'Sucursal Sur')"));
    QVERIFY(dm::ConectaBaseDatos());
    // Starts the records empty, so a box noted while connecting is not counted among those of the
    // test.
    DialogTester::clear();
  }
  void cleanup() {
    // Read before clear() wipes it, but compared last: a failing QCOMPARE returns at once and
    // would skip the rest of the teardown. A count above zero means a queued handler never ran
    // because its dialog was not opened.
    const int modales = DialogTester::pendingModals();
    delete dm::dmDatos;
    dm::dmDatos = nullptr;
    DialogTester::clear();
    conn_.reset();
    folder_.reset();
    QCOMPARE(modales, 0);
  }

  // --- Supplier picker ----------------------------------------------------------------------

  void proveedor_data() {
    QTest::addColumn<QString>("preset");    // SetData's name; empty: none
    QTest::addColumn<QString>("inicial");   // the text the dialog opens on
    QTest::addColumn<QString>("tecleado");  // typed over it; empty: nothing typed
    QTest::addColumn<int>("resultado");
    QTest::addColumn<int>("clave");         // GetData after the result 1
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("mensaje");   // shown on Aceptar; the dialog then stays open
    QTest::newRow("el primero") << "" << "ABARROTES O`BRIEN" << "" << 1 << 12 << "ABARROTES O`BRIEN" << "";
    // The status does not matter to the picker: a supplier with estatus 'I' can be preset and
    // accepted.
    QTest::newRow("un inactivo preseleccionado") << "BODEGA CERRADA" << "BODEGA CERRADA" << "" << 1 << 13 << "BODEGA CERRADA"
                                                 << "";
    // A preset that matches no supplier leaves the box empty instead of falling back to the first
    // name, so Aceptar is refused. In rows with result 2 the key and name are placeholders that
    // are not compared.
    QTest::newRow("preseleccionado ausente") << "NADIE" << "" << "" << 2 << 0 << "" << "Seleccione un proveedor válido";
    QTest::newRow("tecleado en minúsculas") << "" << "ABARROTES O`BRIEN" << "lacteos del centro" << 1 << 11
                                            << "LACTEOS DEL CENTRO" << "";
    QTest::newRow("tecleado con comilla") << "" << "ABARROTES O`BRIEN" << "abarrotes o'brien" << 1 << 12
                                          << "ABARROTES O`BRIEN" << "";
    QTest::newRow("desconocido") << "" << "ABARROTES O`BRIEN" << "OTRO" << 2 << 0 << "" << "Seleccione un proveedor válido";
  }
  void proveedor() {
    QFETCH(QString, preset);
    QFETCH(QString, inicial);
    QFETCH(QString, tecleado);
    QFETCH(int, resultado);
    QFETCH(int, clave);
    QFETCH(QString, nombre);
    QFETCH(QString, mensaje);
    Proveedor::TfrmProveedor dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Proveedor"));
    // Every supplier, the inactive too, by name.
    QCOMPARE(textos(dlg.cmbProveedor),
             (QStringList{"ABARROTES O`BRIEN", "BODEGA CERRADA", "LACTEOS DEL CENTRO"}));
    // The key passed is 0, so the selection has to come from the name: for BODEGA CERRADA, 0 goes
    // in and GetData must give back 13.
    if (!preset.isEmpty()) dlg.SetData({0, preset});
    QCOMPARE(dlg.cmbProveedor->currentText(), inicial);
    bool abierto = false;
    // Queued before ExecModal, which runs it while the dialog is open. It captures locals by
    // reference, so they must outlive that call, and abierto means something only after it.
    DialogTester::queueModalResult([&](QDialog& d) {
      if (!tecleado.isEmpty()) escribe(dlg.cmbProveedor, tecleado);
      QTest::mouseClick(dlg.btnAceptar, Qt::LeftButton);
      abierto = d.isVisible();
      // After a refusal the dialog is still open, and this click is what ends it; hence result 2
      // in the refused rows.
      if (abierto) QTest::mouseClick(dlg.btnCancelar, Qt::LeftButton);
      return d.result();
    });
    QCOMPARE(ui::ExecModal(dlg), resultado);
    QCOMPARE(abierto, !mensaje.isEmpty());
    QStringList cajas;
    // The picker itself is recorded as Modal and is skipped. Comparing the complete list also
    // catches a repeated message, or one shown in a row that should be accepted.
    for (const ui::DialogRecord& r : DialogTester::records())
      if (r.kind != ui::DialogKind::Modal) cajas << r.caption + QStringLiteral(": ") + r.text;
    QCOMPARE(cajas, mensaje.isEmpty() ? QStringList() : QStringList{QStringLiteral("Error: ") + mensaje});
    if (resultado == ui::mrOk) {
      Proveedor::TProveedorData datos;
      dlg.GetData(datos);
      QCOMPARE(datos.Clave, clave);
      QCOMPARE(datos.Nombre, nombre);
    }
  }

  // --- Warehouse picker ---------------------------------------------------------------------

  void almacen_data() {
    QTest::addColumn<QString>("trabajo");   // [Config] Almacen; "-" when the key is missing
    QTest::addColumn<QString>("inicial");
    // An empty string cannot mean "nothing typed" here, because erasing the name and pressing
    // Aceptar is itself a case (the last row).
    QTest::addColumn<QString>("tecleado");  // "-": nothing typed
    QTest::addColumn<int>("resultado");
    QTest::addColumn<int>("clave");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<bool>("rechazado");    // "Seleccione el Almacén" shown, the dialog kept open
    QTest::newRow("sin almacén de trabajo") << "-" << "TIENDA" << "-" << 1 << 1 << "TIENDA" << false;
    QTest::newRow("almacén de trabajo") << "BODEGA" << "BODEGA" << "-" << 1 << 21 << "BODEGA" << false;
    // A configured warehouse that is not in the list opens the box empty; TIENDA is the opening
    // choice only when the key is missing.
    QTest::newRow("trabajo ausente de la lista") << "CENTRAL" << "" << "-" << 2 << 0 << "" << true;
    // Matching must ignore case for accented letters too: é has to find É to give key 20.
    QTest::newRow("en minúsculas con acento") << "-" << "TIENDA" << "almacén 2" << 1 << 20 << "ALMACÉN 2" << false;
    QTest::newRow("guardado con minúsculas, de la lista")
        << "Sucursal Sur" << "Sucursal Sur" << "-" << 1 << 22 << "Sucursal Sur" << false;
    // Guards against comparing only an upper-cased copy of what was typed: SUCURSAL SUR would not
    // equal the stored Sucursal Sur.
    QTest::newRow("guardado con minúsculas, tecleado") << "-" << "TIENDA" << "Sucursal Sur" << 1 << 22 << "Sucursal Sur" << false;
    QTest::newRow("desconocido") << "-" << "TIENDA" << "NO EXISTE" << 2 << 0 << "" << true;
    QTest::newRow("vacío") << "-" << "TIENDA" << "" << 2 << 0 << "" << true;
  }
  void almacen() {
    QFETCH(QString, trabajo);
    QFETCH(QString, inicial);
    QFETCH(QString, tecleado);
    QFETCH(int, resultado);
    QFETCH(int, clave);
    QFETCH(QString, nombre);
    QFETCH(bool, rechazado);
    // The setting must be in place before the dialog is constructed, because its opening text is
    // checked straight after that.
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    if (trabajo == QLatin1String("-"))
      ini.DeleteKey(QStringLiteral("Config"), QStringLiteral("Almacen"));
    else
      ini.WriteString(QStringLiteral("Config"), QStringLiteral("Almacen"), trabajo);
    Almacen::TfrmAlmacen dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Seleccione el Almacén."));
    QCOMPARE(dlg.cmbAlmacen->currentText(), inicial);
    bool abierto = false;
    DialogTester::queueModalResult([&](QDialog& d) {
      // With an empty tecleado this still runs and clears the box.
      if (tecleado != QLatin1String("-")) escribe(dlg.cmbAlmacen, tecleado);
      QTest::mouseClick(dlg.btnAceptar, Qt::LeftButton);
      abierto = d.isVisible();
      if (abierto) QTest::mouseClick(dlg.btnCancelar, Qt::LeftButton);
      return d.result();
    });
    QCOMPARE(ui::ExecModal(dlg), resultado);
    QCOMPARE(abierto, rechazado);
    QStringList cajas;
    for (const ui::DialogRecord& r : DialogTester::records())
      if (r.kind != ui::DialogKind::Modal) cajas << r.caption + QStringLiteral(": ") + r.text;
    QCOMPARE(cajas, rechazado ? QStringList{QStringLiteral("Error: Seleccione el Almacén")} : QStringList());
    if (resultado == ui::mrOk) {
      QCOMPARE(dlg.GetAlmacen(), clave);
      QCOMPARE(dlg.GetNombreAlmacen(), nombre);
    }
  }

  void almacenEscapeEsCancelar() {
    Almacen::TfrmAlmacen dlg;
    DialogTester::queueModalResult([&](QDialog& d) {
      // The key goes to the dialog itself, not to one of its controls.
      QTest::keyClick(&d, Qt::Key_Escape);
      return d.result();
    });
    QCOMPARE(ui::ExecModal(dlg), ui::mrCancel);
  }

  // The position is read on construction and written back when the dialog closes, even through
  // Cancelar. Moving from (70, 140) to (90, 160) makes the old and new values differ, so a
  // position that was not saved fails the test.
  void almacenGuardaSuPosicion() {
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    ini.WriteInteger(QStringLiteral("Almacen"), QStringLiteral("Posx"), 70);
    ini.WriteInteger(QStringLiteral("Almacen"), QStringLiteral("Posy"), 140);
    Almacen::TfrmAlmacen dlg;
    QCOMPARE(dlg.pos(), QPoint(70, 140));
    DialogTester::queueModalResult([&](QDialog& d) {
      d.move(90, 160);
      QTest::mouseClick(dlg.btnCancelar, Qt::LeftButton);
      return d.result();
    });
    ui::ExecModal(dlg);
    // The default is an empty string, so a missing key fails the comparison too.
    QCOMPARE(ini.ReadString(QStringLiteral("Almacen"), QStringLiteral("Posx"), QString()), QStringLiteral("90"));
    QCOMPARE(ini.ReadString(QStringLiteral("Almacen"), QStringLiteral("Posy"), QString()), QStringLiteral("160"));
  }
};

TOLVAR_TEST_MAIN(TestPickersCompras)
#include "tst_PickersCompras.moc"
