// The tax picker as its callers use it: what it lists for each kind, the "no tax" entry,
// Enter on the first row, nothing chosen, and the chosen tax outliving the dialog by Assign.
#include "support/TestEnv.h"

#include "catalogue/BusquedaImpuestos.h"
#include "catalogue/lists/Impuestos.h"
#include "core/dm.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QPushButton>
#include <QTreeView>

using BusquedaImpuestos::TfrmBusquedaImpuestos;
using BusquedaImpuestos::TTipoImpuestos;
using ImpuestosTypes::TImpuesto;
using M = Impuestos::TImpuestosGridModel;
using ui::DialogTester;


namespace {

// Reads one column from the view's model, top to bottom, as display text. The result therefore
// reflects the order and wording a person sees, not the items behind it.
QStringList columna(const TfrmBusquedaImpuestos& d, int col)
{
  QStringList r;
  for (int i = 0; i < d.lstImpuestos->model()->rowCount(); ++i)
    r << d.lstImpuestos->model()->index(i, col).data().toString();
  return r;
}

// What the dialog showed while it was open.
struct Visto {
  QStringList nombres;
  QStringList tipos;
  QString enfocado;
  // Stays -1 when the view has no current row, which is also what an invalid index reports.
  int filaActual = -1;
};

} // namespace

// Every case gets its own demo folder and open database from init, so rows deleted or inserted by
// one are not seen by the next. A case sets up the picker, passes abre an action that must end by
// closing it, and then checks three things: the modal result, the Visto snapshot and the chosen
// tax.
class TestBusquedaImpuestos : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  // Runs on the program's own connection, the one init opens, so it can only be called after that.
  void exec(const QString& sql) { dm::dmDatos->sqlBase.ExecuteDirect(sql); }

  // Opens the picker modally; the handler looks at it and acts, as a person would.
  int abre(TfrmBusquedaImpuestos& d, Visto& visto, std::function<void(TfrmBusquedaImpuestos&)> accion)
  {
    // Queued before ExecModal, which does not return until the dialog closes. The snapshot is
    // taken ahead of accion, because the action usually closes the picker. Holding visto by
    // reference is sound here because the handler runs inside this call.
    DialogTester::queueModal([&visto, accion](QDialog& dlg) {
      auto& p = static_cast<TfrmBusquedaImpuestos&>(dlg);
      visto.nombres = columna(p, M::colNombre);
      visto.tipos = columna(p, M::colTipo);
      visto.enfocado = p.Lista().FocusedItem() ? p.Lista().FocusedItem()->Nombre() : QStringLiteral("<ninguno>");
      visto.filaActual = p.lstImpuestos->currentIndex().row();
      accion(p);
    });
    return ui::ExecModal(d);
  }

  // The key goes to the list and not to the dialog, since that is where the focus is for someone
  // who has just opened the picker.
  static void enter(TfrmBusquedaImpuestos& d) { QTest::keyClick(d.lstImpuestos, Qt::Key_Return); }

private Q_SLOTS:
  void init()
  {
    // The folder has to exist before the connection is opened, as the database is looked up from
    // it.
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    QVERIFY(dm::ConectaBaseDatos());
    // Empties the dialog log, so that in each case the picker is record 0.
    DialogTester::clear();
  }
  void cleanup()
  {
    // A handler or answer still queued means that a dialog the case expected never opened.
    QCOMPARE(DialogTester::pendingModals(), 0);
    QCOMPARE(DialogTester::pendingAnswers(), 0);
    DialogTester::clear();
    // Undoes init in reverse: the data module goes first and the folder it was working in last.
    delete dm::dmDatos;
    folder_.reset();
  }

  void listaSegunElTipo_data()
  {
    // Names sort as text, so IEPS265 comes before IEPS8. The "no tax" entry goes after the real
    // rows with the type INDEFINIDO, and its name depends on the kind asked for: SIN IVA or SIN
    // IEPS.
    QTest::addColumn<TTipoImpuestos>("tipo");
    QTest::addColumn<bool>("sinImpuesto");
    QTest::addColumn<QStringList>("nombres");
    QTest::addColumn<QStringList>("tipos");
    QTest::newRow("todos") << BusquedaImpuestos::tiAll << false << QStringList{"IEPS265", "IEPS8", "IVA0", "IVA16"}
                           << QStringList{"IEPS", "IEPS", "IVA", "IVA"};
    QTest::newRow("IVA") << BusquedaImpuestos::tiIva << false << QStringList{"IVA0", "IVA16"}
                         << QStringList{"IVA", "IVA"};
    QTest::newRow("IEPS") << BusquedaImpuestos::tiIeps << false << QStringList{"IEPS265", "IEPS8"}
                          << QStringList{"IEPS", "IEPS"};
    QTest::newRow("IVA y SIN IVA") << BusquedaImpuestos::tiIva << true << QStringList{"IVA0", "IVA16", "SIN IVA"}
                                   << QStringList{"IVA", "IVA", "INDEFINIDO"};
    QTest::newRow("IEPS y SIN IEPS") << BusquedaImpuestos::tiIeps << true
                                     << QStringList{"IEPS265", "IEPS8", "SIN IEPS"}
                                     << QStringList{"IEPS", "IEPS", "INDEFINIDO"};
    QTest::newRow("todos y sin nombre") << BusquedaImpuestos::tiAll << true
                                        << QStringList{"IEPS265", "IEPS8", "IVA0", "IVA16", ""}
                                        << QStringList{"IEPS", "IEPS", "IVA", "IVA", "INDEFINIDO"};
  }
  void listaSegunElTipo()
  {
    QFETCH(TTipoImpuestos, tipo);
    QFETCH(bool, sinImpuesto);
    QFETCH(QStringList, nombres);
    QFETCH(QStringList, tipos);
    TfrmBusquedaImpuestos d;
    QCOMPARE(d.windowTitle(), QStringLiteral("Impuestos"));
    QCOMPARE(d.TipoImpuestos(), BusquedaImpuestos::tiAll);
    QVERIFY(!d.AddFalseItem());
    // Both settings are made before the picker opens, because the list is filled when it is shown.
    d.SetTipoImpuestos(tipo);
    d.SetAddFalseItem(sinImpuesto);
    Visto visto;
    QCOMPARE(abre(d, visto, [](TfrmBusquedaImpuestos& p) { p.reject(); }), ui::mrCancel);
    QCOMPARE(visto.nombres, nombres);
    QCOMPARE(visto.tipos, tipos);
    QCOMPARE(visto.enfocado, nombres.first());
    QCOMPARE(visto.filaActual, 0);
    // The first row had the focus, but cancelling must not turn it into a choice.
    QCOMPARE(d.Impuesto(), nullptr);
  }

  // Enter right after opening takes the first row by name.
  void enterEligeElPrimero()
  {
    // Declared outside the block so that it outlives the dialog; Assign has to run before the
    // closing brace, where the chosen row is freed with its owner.
    TImpuesto mio;
    {
      TfrmBusquedaImpuestos d;
      Visto visto;
      QCOMPARE(abre(d, visto, enter), ui::mrOk);
      QVERIFY(d.Impuesto());
      mio.Assign(d.Impuesto());
    }
    // The copy outlives the dialog that owned the chosen row.
    QCOMPARE(mio.Nombre(), QStringLiteral("IEPS265"));
    QCOMPARE(mio.ClaveSat(), QStringLiteral("003"));
    QCOMPARE(mio.TipoFactor(), QStringLiteral("Tasa"));
    // The raw value counts ten-thousandths: 26.5 is 265000.
    QCOMPARE(mio.Impuesto().raw(), 265000);
    QCOMPARE(QString::number(mio.Clave()), testenv::scalar(dm::dmDatos->sqlBase,
                                                           QStringLiteral("SELECT clave FROM impuestos WHERE nombre = 'IEPS265'")));
    QVERIFY(DialogTester::records().size() == 1);   // the picker itself, no box
  }

  void dobleClicEligeLaFila()
  {
    TfrmBusquedaImpuestos d;
    Visto visto;
    const int r = abre(d, visto, [](TfrmBusquedaImpuestos& p) {
      // Row 3 of the full list is IVA16, after IEPS265, IEPS8 and IVA0.
      const QModelIndex index = p.lstImpuestos->model()->index(3, M::colNombre);
      const QPoint c = p.lstImpuestos->visualRect(index).center();
      // visualRect gives viewport coordinates, so the mouse events go to the viewport and not to
      // the view. A plain click comes before the double click, as it does with a real mouse.
      QTest::mouseClick(p.lstImpuestos->viewport(), Qt::LeftButton, {}, c);
      QTest::mouseDClick(p.lstImpuestos->viewport(), Qt::LeftButton, {}, c);
    });
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(d.Impuesto()->Nombre(), QStringLiteral("IVA16"));
  }

  void moverseYAceptar()
  {
    TfrmBusquedaImpuestos d;
    d.SetTipoImpuestos(BusquedaImpuestos::tiIva);
    Visto visto;
    const int r = abre(d, visto, [](TfrmBusquedaImpuestos& p) {
      // The list opens on IVA0, so one step down reaches IVA16, which the button then accepts.
      QTest::keyClick(p.lstImpuestos, Qt::Key_Down);
      QTest::mouseClick(p.btnAceptar, Qt::LeftButton);
    });
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(d.Impuesto()->Nombre(), QStringLiteral("IVA16"));
    QCOMPARE(d.Impuesto()->Impuesto().raw(), 160000);
  }

  // Purchases ask for the IVA of a line; with only IEPS rows the one choice is "no IVA".
  void soloSinIvaCuandoNoHayIva()
  {
    // Emptied before the taxes, so that no row in it can refer to a tax that is about to be
    // deleted.
    exec(QStringLiteral("DELETE FROM articulosimpuestos"));
    exec(QStringLiteral("DELETE FROM impuestos WHERE clavesat = '002'"));
    TfrmBusquedaImpuestos d;
    d.SetTipoImpuestos(BusquedaImpuestos::tiIva);
    d.SetAddFalseItem(true);
    Visto visto;
    QCOMPARE(abre(d, visto, enter), ui::mrOk);
    QCOMPARE(visto.nombres, QStringList{QStringLiteral("SIN IVA")});
    QCOMPARE(visto.enfocado, QStringLiteral("SIN IVA"));
    QCOMPARE(visto.filaActual, 0);
    const TImpuesto* sin = d.Impuesto();
    // The entry has no row in the table; the key -1 is how a caller tells it from a stored tax. It
    // still carries a SAT key and a factor type, with a rate of zero.
    QCOMPARE(sin->Clave(), -1);
    QCOMPARE(sin->ClaveSat(), QStringLiteral("000"));
    QCOMPARE(sin->TipoFactor(), QStringLiteral("Tasa"));
    QVERIFY(sin->Impuesto().isZero());
  }

  void tablaVaciaPideElegir()
  {
    exec(QStringLiteral("DELETE FROM articulosimpuestos"));
    exec(QStringLiteral("DELETE FROM impuestos"));
    TfrmBusquedaImpuestos d;
    Visto visto;
    bool abierto = false;
    const int r = abre(d, visto, [&abierto](TfrmBusquedaImpuestos& p) {
      // With nothing to choose, accepting must show the message and leave the picker open. Its
      // visibility is noted right after the click, before Cancel closes it and lets ExecModal
      // return.
      QTest::mouseClick(p.btnAceptar, Qt::LeftButton);
      abierto = p.isVisible();
      QTest::mouseClick(p.btnCancelar, Qt::LeftButton);
    });
    QVERIFY(abierto);
    QCOMPARE(r, ui::mrCancel);
    QCOMPARE(visto.enfocado, QStringLiteral("<ninguno>"));
    // Record 0 is the picker and record 1 the message box. value() returns a default record if no
    // box appeared, so the comparisons fail without an index out of range.
    const ui::DialogRecord box = DialogTester::records().value(1);
    QCOMPARE(box.text, QStringLiteral("Seleccione un Impuesto"));
    QCOMPARE(box.caption, QStringLiteral("Error de Selección"));
    QCOMPARE(box.buttons, QStringList{QStringLiteral("Aceptar")});
    QCOMPARE(d.Impuesto(), nullptr);
  }

  void escapeCancela()
  {
    TfrmBusquedaImpuestos d;
    Visto visto;
    // Escape is sent to the list and has to get through to the dialog, which closes with no tax
    // chosen.
    QCOMPARE(abre(d, visto, [](TfrmBusquedaImpuestos& p) { QTest::keyClick(p.lstImpuestos, Qt::Key_Escape); }),
             ui::mrCancel);
    QCOMPARE(d.Impuesto(), nullptr);
  }

  // Every showing reads the table again, so a second opening sees a new row.
  void cadaAperturaReleeLaTabla()
  {
    // The same dialog object is opened twice, so a list kept from the first showing would still
    // have four rows.
    TfrmBusquedaImpuestos d;
    Visto visto;
    abre(d, visto, [](TfrmBusquedaImpuestos& p) { p.reject(); });
    QCOMPARE(visto.nombres.size(), 4);
    // AAA sorts ahead of every other name, so Enter on the first row picks it only if the table
    // was read again.
    exec(QStringLiteral("INSERT INTO impuestos (nombre, impuesto, tipofactor, valortasaocuota, clavesat, guid) "
                        "VALUES ('AAA', 1, 'Tasa', '0.010000', '002', '{A}')"));
    QCOMPARE(abre(d, visto, enter), ui::mrOk);
    QCOMPARE(visto.nombres.size(), 5);
    QCOMPARE(d.Impuesto()->Nombre(), QStringLiteral("AAA"));
  }

  void laPosicionSeGuardaYSeRestaura()
  {
    ini::TIniFile config(folder_->file(QStringLiteral("config.ini")));
    {
      TfrmBusquedaImpuestos d;
      Visto visto;
      // The block ends before the settings are checked, so the dialog is already destroyed and has
      // had every chance to store its position.
      abre(d, visto, enter);
    }
    QVERIFY(config.ValueExists(QStringLiteral("BusquedaImpuestos"), QStringLiteral("Posx")));
    QVERIFY(config.ValueExists(QStringLiteral("BusquedaImpuestos"), QStringLiteral("Posy")));
    // Known coordinates replace the stored ones, so the check does not depend on where the window
    // happened to open.
    config.WriteInteger(QStringLiteral("BusquedaImpuestos"), QStringLiteral("Posx"), 140);
    config.WriteInteger(QStringLiteral("BusquedaImpuestos"), QStringLiteral("Posy"), 90);
    TfrmBusquedaImpuestos d;
    // The position is already restored by the constructor; this dialog is never shown.
    QCOMPARE(d.pos(), QPoint(140, 90));
  }
};

TOLVAR_TEST_MAIN(TestBusquedaImpuestos)
#include "tst_BusquedaImpuestos.moc"
