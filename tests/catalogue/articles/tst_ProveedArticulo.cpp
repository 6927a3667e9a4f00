// The supplier-and-cost dialog of the article window: adding a supplier with its cost, changing
// a row, the two refusals, and the supplier it remembers.
#include "support/TestEnv.h"

#include "catalogue/ArticulosTypes.h"
#include "catalogue/articles/ProveedArticulo.h"
#include "core/dm.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using money::Currency;
using ProveedArticulo::TfrmProveedArticulo;
using ProveedArticulo::TProveedorData;
using ui::DialogTester;

namespace {

// Drives the supplier dialog through its own controls and checks what it returns, what it refuses
// and what it remembers in config.ini. Each test gets a fresh demo folder and database; a test
// that needs other rows or ini values sets them before building the dialog, because the supplier
// list is already filled on construction. muestra() queues a handler and opens the dialog; the
// handler types, clicks and inspects while the dialog is up, and the outcome is compared once
// ShowModal returns. c() turns literal amounts into the Currency values to compare, so its text
// has to parse.
Currency c(const char* texto) { return *Currency::parse(QString::fromLatin1(texto)); }

// Focus and key events need an active window. A timeout only prints a warning, so the checks that
// follow decide whether the test fails.
void activa(QDialog& dlg) {
  dlg.activateWindow();
  if (!QTest::qWaitForWindowActive(&dlg)) qWarning("the dialog did not become active");
}

} // namespace

class TestProveedArticulo : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // A connection of the test's own, apart from dm::dmDatos. Declared after folder_, so it is also
  // destroyed before it.
  std::unique_ptr<db::TZConnection> conn_;

  // Opens the file anew on each call, so a read after the dialog has closed does not depend on
  // values held by an earlier object.
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }
  void sql(const QString& texto) { conn_->ExecuteDirect(texto); }

  // Runs f on the shown dialog; a dialog f leaves open is cancelled.
  int muestra(TfrmProveedArticulo& dlg, const std::function<void(TfrmProveedArticulo&)>& f) {
    // Queued before ShowModal because that call blocks until the dialog ends. The captured
    // references stay valid, since the handler runs before this method returns. A QCOMPARE that
    // fails inside f returns from f alone: the dialog is still closed and the test goes on.
    DialogTester::queueModalResult([&](QDialog&) {
      activa(dlg);
      f(dlg);
      return ui::mrCancel;
    });
    return dlg.ShowModal();
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
    // Key 6 is fixed here because addingASupplier expects it back. The doubled apostrophe is SQL
    // quoting; the stored name has a single one.
    sql(QStringLiteral("INSERT INTO proveedores (clave, nombre, estatus) VALUES (6, 'O''HIGGINS SURTIDOS', 'A')"));
    QVERIFY(dm::ConectaBaseDatos());
    DialogTester::clear();
  }
  void cleanup() {
    // A handler still queued means that a dialog the test expected never opened.
    QCOMPARE(DialogTester::pendingModals(), 0);
    // Both connections go before folder_, which holds the files they work on.
    delete dm::dmDatos;
    DialogTester::clear();
    conn_.reset();
    folder_.reset();
  }

  void addingASupplier() {
    TfrmProveedArticulo dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Agregar proveedor"));
    // Ordered by name, the first one chosen.
    QCOMPARE(dlg.cmbProveedor->itemText(0), QStringLiteral("BEBIDAS Y CERVEZAS DE QUERETARO"));
    const int r = muestra(dlg, [](TfrmProveedArticulo& d) {
      // Nothing remembered yet: no supplier chosen.
      QCOMPARE(d.cmbProveedor->currentIndex(), -1);
      QCOMPARE(d.Costo(), Currency());
      // The apostrophe checks that the name typed reaches the lookup as data and does not break a
      // statement.
      d.cmbProveedor->setCurrentText(QStringLiteral("O'HIGGINS SURTIDOS"));
      d.txtCosto->setText(QStringLiteral("1,234.56789"));
      QTest::mouseClick(d.btnAceptar, Qt::LeftButton);
    });
    QCOMPARE(r, ui::mrOk);
    // The getters are read after the dialog has closed, so the accepted values have to outlive the
    // modal loop.
    QCOMPARE(dlg.ClaveProveedor(), 6);
    QCOMPARE(dlg.NombreProveedor(), QStringLiteral("O'HIGGINS SURTIDOS"));
    // The comma is taken as a thousands separator and the fifth decimal is rounded: 1,234.56789
    // becomes 1234.5679.
    QCOMPARE(dlg.Costo(), c("1234.5679"));
    // The dialog itself counts as one record, so a message would make it two.
    QVERIFY(DialogTester::records().size() == 1);  // no message
  }

  void refusals_data() {
    QTest::addColumn<QString>("proveedor");
    QTest::addColumn<QString>("costo");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("cost 0") << "DISTRIBUIDORA DEL BAJIO" << "0" << "El costo debe ser mayor que 0.";
    QTest::newRow("negative cost") << "DISTRIBUIDORA DEL BAJIO" << "-3" << "El costo debe ser mayor que 0.";
    // Text without a digit ends in the same refusal as a cost of zero.
    QTest::newRow("cost that is not a number") << "DISTRIBUIDORA DEL BAJIO" << "." << "El costo debe ser mayor que 0.";
    // Both fields are wrong here; the message shows that the cost is looked at before the
    // supplier.
    QTest::newRow("cost checked first") << "NADIE" << "0" << "El costo debe ser mayor que 0.";
    QTest::newRow("unknown supplier") << "NADIE" << "5" << "Seleccione un proveedor válido";
    // The name has to match exactly, capitals included.
    QTest::newRow("other capitals") << "Distribuidora del Bajio" << "5" << "Seleccione un proveedor válido";
    QTest::newRow("no supplier") << "" << "5" << "Seleccione un proveedor válido";
    // Typed past the 50 characters of the name column: no supplier, not an error of the engine.
    QTest::newRow("name longer than its column")
        << "DISTRIBUIDORA DEL BAJIO DISTRIBUIDORA DEL BAJIO DISTRIBUIDORA" << "5" << "Seleccione un proveedor válido";
  }
  void refusals() {
    QFETCH(QString, proveedor);
    QFETCH(QString, costo);
    QFETCH(QString, mensaje);
    TfrmProveedArticulo dlg;
    bool abierto = false;
    const int r = muestra(dlg, [&](TfrmProveedArticulo& d) {
      d.cmbProveedor->setCurrentText(proveedor);
      d.txtCosto->setText(costo);
      QTest::mouseClick(d.btnAceptar, Qt::LeftButton);
      // Visibility is read inside the handler: once it returns mrCancel the dialog closes, and a
      // refused dialog would look the same as an accepted one.
      abierto = d.isVisible();
    });
    QVERIFY(abierto);
    // This mrCancel comes from the handler in muestra(), not from a button, because the refusal
    // left the dialog open.
    QCOMPARE(r, ui::mrCancel);
    // The box takes the 50 characters of the name column.
    QCOMPARE(dlg.NombreProveedor(), proveedor.left(50));
    const ui::DialogRecord m = DialogTester::last();
    QCOMPARE(m.text, mensaje);
    // The flags combine icon and buttons in one number, so each part is compared under its own
    // mask.
    QCOMPARE(m.flags & ui::MB_ICONMASK, ui::MB_ICONERROR);
    QCOMPARE(m.flags & ui::MB_TYPEMASK, ui::MB_OK);
  }

  void withoutSuppliersNothingCanBeAdded() {
    sql(QStringLiteral("DELETE FROM articulo_proveedores"));
    sql(QStringLiteral("DELETE FROM proveedores"));
    TfrmProveedArticulo dlg;
    QCOMPARE(dlg.cmbProveedor->count(), 0);
    QCOMPARE(dlg.cmbProveedor->currentText(), QString());
    muestra(dlg, [](TfrmProveedArticulo& d) {
      // A valid cost, so that the refusal can only come from the missing supplier.
      d.txtCosto->setText(QStringLiteral("10"));
      QTest::mouseClick(d.btnAceptar, Qt::LeftButton);
    });
    QCOMPARE(DialogTester::last().text, QStringLiteral("Seleccione un proveedor válido"));
  }

  // A supplier deleted in the suppliers window stays in proveedores with estatus 'I': it is no
  // longer offered, nor taken when its name is typed or was the one remembered.
  void aDeletedSupplierIsNeitherOfferedNorTaken() {
    sql(QStringLiteral("UPDATE proveedores SET estatus = 'I' WHERE nombre = 'FERRETERA Y PAPELERA LA UNION'"));
    // The remembered name is the one just made inactive, which covers the third way it could come
    // back.
    ini().WriteString(QStringLiteral("ProveedorArticulos"), QStringLiteral("NombreProveedor"),
                      QStringLiteral("FERRETERA Y PAPELERA LA UNION"));
    TfrmProveedArticulo dlg;
    QCOMPARE(dlg.cmbProveedor->findText(QStringLiteral("FERRETERA Y PAPELERA LA UNION")), -1);
    // Guards the check above, which an empty list would pass as well.
    QVERIFY(dlg.cmbProveedor->findText(QStringLiteral("DISTRIBUIDORA DEL BAJIO")) >= 0);
    bool abierto = false;
    const int r = muestra(dlg, [&](TfrmProveedArticulo& d) {
      QCOMPARE(d.cmbProveedor->currentIndex(), -1);
      d.cmbProveedor->setCurrentText(QStringLiteral("FERRETERA Y PAPELERA LA UNION"));
      d.txtCosto->setText(QStringLiteral("8"));
      QTest::mouseClick(d.btnAceptar, Qt::LeftButton);
      abierto = d.isVisible();
    });
    QVERIFY(abierto);
    QCOMPARE(r, ui::mrCancel);
    QCOMPARE(DialogTester::last().text, QStringLiteral("Seleccione un proveedor válido"));
  }

  void cancellingRemembersTheSupplierShown() {
    {
      TfrmProveedArticulo dlg;
      const int r = muestra(dlg, [](TfrmProveedArticulo& d) {
        d.cmbProveedor->setCurrentText(QStringLiteral("FERRETERA Y PAPELERA LA UNION"));
        d.txtCosto->setText(QStringLiteral("8"));
        QTest::mouseClick(d.btnCancelar, Qt::LeftButton);
      });
      QCOMPARE(r, ui::mrCancel);
    }
    QCOMPARE(ini().ReadString(QStringLiteral("ProveedorArticulos"), QStringLiteral("NombreProveedor"), QString()),
             QStringLiteral("FERRETERA Y PAPELERA LA UNION"));
    TfrmProveedArticulo dlg;
    muestra(dlg, [](TfrmProveedArticulo& d) {
      QCOMPARE(d.cmbProveedor->currentText(), QStringLiteral("FERRETERA Y PAPELERA LA UNION"));
      // Only the supplier is remembered; the cost of 8 typed before cancelling is not.
      QCOMPARE(d.Costo(), Currency());
    });
  }

  void aRememberedSupplierThatIsGoneChoosesNone() {
    ini().WriteString(QStringLiteral("ProveedorArticulos"), QStringLiteral("NombreProveedor"), QStringLiteral("YA NO EXISTE"));
    TfrmProveedArticulo dlg;
    muestra(dlg, [](TfrmProveedArticulo& d) {
      QCOMPARE(d.cmbProveedor->currentIndex(), -1);
      QCOMPARE(d.cmbProveedor->currentText(), QString());
    });
  }

  void changingARow() {
    // A remembered supplier different from the row's, so that the test can tell which of the two
    // wins.
    ini().WriteString(QStringLiteral("ProveedorArticulos"), QStringLiteral("NombreProveedor"), QStringLiteral("DISTRIBUIDORA DEL BAJIO"));
    ArticulosTypes::TProveedorItem item;
    item.Clave = 2;
    item.Nombre = QStringLiteral("LACTEOS Y CARNES FRIAS DEL CENTRO");
    item.Costo = c("12.3456");
    // fila holds a pointer to item: SetData reads through it and GetData writes back into item,
    // which must therefore outlive both calls.
    TProveedorData fila{&item};

    TfrmProveedArticulo dlg;
    dlg.SetData(&fila);
    const int r = muestra(dlg, [](TfrmProveedArticulo& d) {
      // The row's supplier and cost, not the remembered supplier.
      QCOMPARE(d.cmbProveedor->currentText(), QStringLiteral("LACTEOS Y CARNES FRIAS DEL CENTRO"));
      QCOMPARE(d.Costo(), c("12.3456"));
      d.cmbProveedor->setCurrentText(QStringLiteral("CENTRAL DE ABASTOS SAN JUAN"));
      // Without the selection the new digits would be added to the 12.3456 already in the box.
      d.txtCosto->selectAll();
      QTest::keyClicks(d.txtCosto, QStringLiteral("15.5"));
      QTest::keyClick(d.txtCosto, Qt::Key_Return);
    });
    QCOMPARE(r, ui::mrOk);
    dlg.GetData(&fila);
    // The key follows the name chosen: the row came in with 2 and leaves with 5, the key of
    // CENTRAL DE ABASTOS SAN JUAN.
    QCOMPARE(item.Clave, 5);
    QCOMPARE(item.Nombre, QStringLiteral("CENTRAL DE ABASTOS SAN JUAN"));
    QCOMPARE(item.Costo, c("15.5"));
  }

  void acceptingARowUnchangedKeepsItsCost() {
    ArticulosTypes::TProveedorItem item;
    item.Clave = 1;
    item.Nombre = QStringLiteral("DISTRIBUIDORA DEL BAJIO");
    // One unit of the fourth decimal. It has to survive the trip through the text box and still
    // count as greater than 0; rounding to two decimals would turn it into a refusal.
    item.Costo = c("0.0001");
    TProveedorData fila{&item};
    TfrmProveedArticulo dlg;
    dlg.SetData(&fila);
    QCOMPARE(muestra(dlg, [](TfrmProveedArticulo& d) { d.btnAceptar->click(); }), ui::mrOk);
    dlg.GetData(&fila);
    QCOMPARE(item.Clave, 1);
    QCOMPARE(item.Costo, c("0.0001"));
  }
};

// The Q_OBJECT class is declared in a .cpp, so the moc output has to be included after it.
TOLVAR_TEST_MAIN(TestProveedArticulo)
#include "tst_ProveedArticulo.moc"
