// The personalisation dialog: what it reads from its section, the live preview, and that
// "Aceptar" writes only what changed (colours compared as colour text).
#include "support/Ventanas.h"

#include "platform/ini/IniFiles.h"
#include "platform/ui/Colores.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/PersoVentas.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>
#include <QTest>

using PersoVentas::TfrmPersonalizaVentas;
using ui::DialogTester;

namespace {

// Returned as a set, so a test compares which keys the section holds and not their order; a
// surplus key fails the comparison just as a missing one does.
QSet<QString> claves(const ini::TIniFile& ini, const QString& seccion) {
  QStringList l;
  ini.ReadSection(seccion, l);
  return QSet<QString>(l.begin(), l.end());
}

// The position keys are expected after Aceptar and Cancelar alike, so the tests list only the
// other keys and add these two here. conPosicion({}) therefore means that nothing but the position
// was written. The set is taken by value, so the caller's copy stays as it was.
QSet<QString> conPosicion(QSet<QString> s) {
  s << QStringLiteral("Posx") << QStringLiteral("Posy");
  return s;
}

// Opens the dialog for modulo and runs accion while it is on screen.
void abre(const QString& modulo, std::function<void(TfrmPersonalizaVentas&)> accion) {
  TfrmPersonalizaVentas dlg;
  // The module decides which section is read and written, so it is set before the dialog goes on
  // screen: accion expects to find the title and the values already in place.
  dlg.SetModulo(modulo);
  // Queued first because ExecModal holds this function until the dialog closes. The actions passed
  // in end by clicking Aceptar or Cancelar, which is what lets it return. Capturing accion by
  // reference works because abre is still running when the action is called.
  DialogTester::queueModal([&](QDialog& d) { accion(static_cast<TfrmPersonalizaVentas&>(d)); });
  ui::ExecModal(dlg);
}

// Answers the colour dialog with color.
void eligeColor(QPushButton* panel, const QColor& color) {
  // This runs inside an action of abre, so it is a second modal dialog over the first. The answer
  // has to be queued before the click that opens the colour dialog. The cast relies on the next
  // modal dialog being a QColorDialog.
  DialogTester::queueModal([color](QDialog& d) {
    auto& c = static_cast<QColorDialog&>(d);
    c.setCurrentColor(color);
    c.accept();
  });
  panel->click();
}

// Left edges of the three sample buttons. They start at 4 and advance by the button width plus 2:
// a width of 90 gives 4, 96, 188 and a width of 120 gives 4, 126, 248.
QList<int> izquierdas(TfrmPersonalizaVentas& dlg) {
  return {dlg.btn1->x(), dlg.btn2->x(), dlg.btn3->x()};
}

} // namespace

// The tests share one pattern: seed config.ini through ini(), drive the dialog with abre, then
// open the file again and check what was stored. The file is both the input and the result, so the
// checks cover the dialog's reading and writing without touching its internals.
class TestPersoVentas : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Builds a new object at each call, so a check made after the dialog closes does not depend on
  // one opened before it. It dereferences folder_, so it can be used only between init and
  // cleanup.
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

private slots:
  // Qt Test calls init and cleanup around each test function and around each data row, so the keys
  // stored by one row are not left for the next.
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() { testenv::CierraDemo(folder_); }

  void primerAceptarSinCambios() {
    abre(QStringLiteral("ventas"), [](TfrmPersonalizaVentas& d) {
      QCOMPARE(d.windowTitle(), QStringLiteral("Personalizar Ventas"));
      QCOMPARE(izquierdas(d), (QList<int>{4, 96, 188}));
      QCOMPARE(d.btn1->size(), QSize(90, 33));
      // The panel is the button height plus 10: 33 gives 43 here, and 40 gives 50 in
      // leeYEscribeFuentesYBotones.
      QCOMPARE(d.btnPanel->height(), 43);
      QCOMPARE(d.edCol[1]->text(), QStringLiteral("Articulo"));
      d.btnAceptar->click();
    });
    const auto f = ini();
    // With an empty section the first Aceptar stores these six colours although the user touched
    // nothing; clArticulo and clImporte are not among them.
    QCOMPARE(claves(f, QStringLiteral("CustomVentas")),
             conPosicion({"clCodigo", "clCantidad", "clPrecioUnit", "clPrecioNeto", "clExistencia", "clSeleccion"}));
    QCOMPARE(f.ReadString(QStringLiteral("CustomVentas"), QStringLiteral("clSeleccion"), QString()),
             QStringLiteral("clWhite"));

    // Read back as written: nothing but the position is written again.
    abre(QStringLiteral("ventas"), [](TfrmPersonalizaVentas& d) { d.btnAceptar->click(); });
    // Eight is the six colours plus Posx and Posy, so the second Aceptar added no key.
    QCOMPARE(claves(ini(), QStringLiteral("CustomVentas")).size(), 8);
  }

  void soloElColorCambiado() {
    auto f = ini();
    // The six colours a first Aceptar would add are stored beforehand, which leaves clImporte as
    // the only colour key this run has to add.
    for (const char* c : {"clCodigo", "clCantidad", "clPrecioUnit", "clPrecioNeto", "clExistencia", "clSeleccion"})
      f.WriteString(QStringLiteral("CustomVentas"), QLatin1String(c), QStringLiteral("clWhite"));
    abre(QStringLiteral("ventas"), [](TfrmPersonalizaVentas& d) {
      auto* importe = d.findChild<QPushButton*>(QStringLiteral("pnlColImporte"));
      QVERIFY(importe);
      eligeColor(importe, QColor(0x12, 0x34, 0x56));
      d.btnAceptar->click();
    });
    const auto g = ini();
    QCOMPARE(claves(g, QStringLiteral("CustomVentas")),
             conPosicion({"clCodigo", "clCantidad", "clPrecioUnit", "clPrecioNeto", "clExistencia", "clSeleccion",
                          "clImporte"}));
    // The colour text holds blue, green and red from the highest byte down, so red 0x12, green
    // 0x34 and blue 0x56 become $00563412.
    QCOMPARE(g.ReadString(QStringLiteral("CustomVentas"), QStringLiteral("clImporte"), QString()),
             QStringLiteral("$00563412"));
  }

  void colorVacio_data() {
    QTest::addColumn<bool>("cambia");
    QTest::addColumn<QString>("escrito");
    QTest::newRow("sin cambio") << false << QString();
    QTest::newRow("cambiado") << true << QStringLiteral("clRed");
  }
  void colorVacio() {
    QFETCH(bool, cambia);
    QFETCH(QString, escrito);
    // The key exists with an empty value, which is a different case from a key that is absent. The
    // panel falls back to its default colour, and that default must not be written unless the user
    // picks another one.
    ini().WriteString(QStringLiteral("CustomVentas"), QStringLiteral("clArticulo"), QString());
    abre(QStringLiteral("ventas"), [&](TfrmPersonalizaVentas& d) {
      auto* panel = static_cast<PersoVentas::TPanelColor*>(d.pnlCol[1]);
      QCOMPARE(ui::ColorToString(panel->Color()), QStringLiteral("$00FFF4EA"));
      if (cambia)
        eligeColor(panel, Qt::red);
      d.btnAceptar->click();
    });
    // The default "?" keeps a missing key from passing for the empty text expected in the first
    // row: the key has to be there still, and still empty.
    QCOMPARE(ini().ReadString(QStringLiteral("CustomVentas"), QStringLiteral("clArticulo"), QStringLiteral("?")),
             escrito);
  }

  // A heading or font name is stored so that it reads back as typed; one config.ini cannot
  // hold is refused before anything is written, and its box is shown.
  void textoTalCualSeEscribio_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("rechazo");   // the message, empty when it is stored
    QTest::newRow("encabezado con blancos") << "edColImporte" << "lblImporte" << " Total " << QString();
    QTest::newRow("encabezado entre comillas") << "edColImporte" << "lblImporte" << "\"Total\"" << QString();
    QTest::newRow("encabezado con acentos y simbolos") << "edColImporte" << "lblImporte" << "Importe € ñ;=#" << QString();
    QTest::newRow("encabezado con caracter ajeno")
        << "edColImporte" << "lblImporte" << "Total ✓"
        << "El texto de \"Importe\" tiene caracteres que no se pueden guardar en la configuración: ✓. "
           "Cámbielos o quítelos.";
    QTest::newRow("fuente con caracter ajeno")
        << "cmbBFuente" << "NombreFuente" << "Fuente Ω"
        << "El texto de \"Fuente\" tiene caracteres que no se pueden guardar en la configuración: Ω. "
           "Cámbielos o quítelos.";
  }
  void textoTalCualSeEscribio() {
    QFETCH(QString, control);
    QFETCH(QString, clave);
    QFETCH(QString, texto);
    QFETCH(QString, rechazo);
    abre(QStringLiteral("ventas"), [&](TfrmPersonalizaVentas& d) {
      QWidget* w = d.findChild<QWidget*>(control);
      QVERIFY(w);
      // The control column may name an edit box or a combo box. Whatever is not a QLineEdit is
      // cast to QComboBox unchecked, so a new row must name one of these two kinds.
      if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(texto);
      else
        static_cast<QComboBox*>(w)->setCurrentText(texto);
      // A second, valid change made in the same Aceptar. It must be stored along with the tested
      // text, and when that text is refused it must be held back too.
      d.edCol[0]->setText(QStringLiteral("Clave"));
      d.btnAceptar->click();
      if (rechazo.isEmpty())
        return;
      QVERIFY(d.isVisible());
      QCOMPARE(DialogTester::last().text, rechazo);
      QVERIFY(d.Paginas->currentWidget()->isAncestorOf(w));
      // A refused Aceptar leaves the dialog open, so it is closed here with Cancelar, which stores
      // the position and nothing else. That is why the check after a refusal expects only Posx and
      // Posy.
      d.btnCancelar->click();
    });
    const auto f = ini();
    if (rechazo.isEmpty()) {
      QCOMPARE(f.ReadString(QStringLiteral("CustomVentas"), clave, QString()), texto);
      QCOMPARE(f.ReadString(QStringLiteral("CustomVentas"), QStringLiteral("lblCodigo"), QString()),
               QStringLiteral("Clave"));
      // Read back as written: the dialog shows it so and writes it no more.
      abre(QStringLiteral("ventas"), [&](TfrmPersonalizaVentas& d) {
        // Index 7 is the box of lblImporte. The rows that are stored all use that box; a stored
        // row for another control would need its own check here.
        QCOMPARE(d.edCol[7]->text(), texto);
        d.btnAceptar->click();
      });
    } else {
      // Nothing of that "Aceptar" was written.
      QCOMPARE(claves(f, QStringLiteral("CustomVentas")), conPosicion({}));
    }
  }

  // A stored value its box cannot show as it is: "Aceptar" stores what the box showed, so the
  // screen applies what the dialog showed.
  void valorQueLaCajaNoMuestra_data() {
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("escrito");
    QTest::newRow("ancho no numerico") << "btnAncho" << "ancho" << "90";
    QTest::newRow("ancho fuera del rango") << "btnAncho" << "1500" << "999";
    QTest::newRow("alto cero") << "btnAlto" << "0" << "1";
    QTest::newRow("tamano cero") << "TamanoFuente" << "0" << "8";
    // Unlike the empty value in colorVacio, which stays empty, a text that is no colour is
    // replaced by the default the panel shows.
    QTest::newRow("color que no es color") << "clArticulo" << "azul" << "$00FFF4EA";
    // "0120" reads as 120, which the box can show, so the stored text is kept as it is and not
    // rewritten as "120".
    QTest::newRow("ancho con ceros") << "btnAncho" << "0120" << "0120";
  }
  void valorQueLaCajaNoMuestra() {
    QFETCH(QString, clave);
    QFETCH(QString, guardado);
    QFETCH(QString, escrito);
    ini().WriteString(QStringLiteral("CustomVentas"), clave, guardado);
    // Nothing is edited, so any change in the key comes from the difference between the stored
    // value and the one the box shows.
    abre(QStringLiteral("ventas"), [](TfrmPersonalizaVentas& d) { d.btnAceptar->click(); });
    QCOMPARE(ini().ReadString(QStringLiteral("CustomVentas"), clave, QString()), escrito);
  }

  void cancelarSoloGuardaPosicion() {
    abre(QStringLiteral("ventas"), [](TfrmPersonalizaVentas& d) {
      d.edCol[7]->setText(QStringLiteral("Total"));
      d.SpinAncho->setValue(120);
      d.btnCancelar->click();
    });
    QCOMPARE(claves(ini(), QStringLiteral("CustomVentas")), conPosicion({}));
  }

  void modulos_data() {
    QTest::addColumn<QString>("modulo");
    QTest::addColumn<QString>("seccion");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("columna3");
    QTest::newRow("ventas") << "ventas" << "CustomVentas" << "Personalizar Ventas" << "Cantidad:";
    // Only the label changes with the module: the third column is captioned "Existencia:" here,
    // yet its heading is still kept under lblCantidad.
    QTest::newRow("pedidos") << "pedidos" << "CustomPedidos" << "Personalizar Pedidos" << "Existencia:";
    // A module other than the two known ones uses its own name as the section and takes the title
    // and the labels of ventas.
    QTest::newRow("otro") << "Otro" << "Otro" << "Personalizar Ventas" << "Cantidad:";
  }
  void modulos() {
    QFETCH(QString, modulo);
    QFETCH(QString, seccion);
    QFETCH(QString, titulo);
    QFETCH(QString, columna3);
    ini().WriteString(seccion, QStringLiteral("lblCantidad"), QStringLiteral("Piezas"));
    abre(modulo, [&](TfrmPersonalizaVentas& d) {
      QCOMPARE(d.windowTitle(), titulo);
      QCOMPARE(d.lblCol[2]->text(), columna3);
      QCOMPARE(d.edCol[2]->text(), QStringLiteral("Piezas"));
      d.edCol[2]->setText(QStringLiteral("Cajas"));
      d.btnAceptar->click();
    });
    QCOMPARE(ini().ReadString(seccion, QStringLiteral("lblCantidad"), QString()), QStringLiteral("Cajas"));
    QCOMPARE(claves(ini(), seccion).contains(QStringLiteral("Posx")), true);
  }

  void leeYEscribeFuentesYBotones() {
    auto f = ini();
    // The font keys come in three groups told apart by prefix: H for the heading sample, L for the
    // list sample and none for the buttons.
    const QString s = QStringLiteral("CustomVentas");
    f.WriteString(s, QStringLiteral("btnAncho"), QStringLiteral("120"));
    f.WriteString(s, QStringLiteral("HBold"), QStringLiteral("1"));
    f.WriteString(s, QStringLiteral("LTamanoFuente"), QStringLiteral("14"));
    f.WriteString(s, QStringLiteral("ColorFuente"), QStringLiteral("$000000FF"));
    f.WriteString(s, QStringLiteral("HColorFuente"), QStringLiteral("$00563412"));
    f.WriteString(s, QStringLiteral("chkUnidad"), QStringLiteral("0"));
    abre(QStringLiteral("ventas"), [](TfrmPersonalizaVentas& d) {
      QCOMPARE(izquierdas(d), (QList<int>{4, 126, 248}));
      QVERIFY(d.chkHNegrita->isChecked());
      QVERIFY(d.lblHeader->font().bold());
      QCOMPARE(d.lblListado->font().pointSize(), 14);
      QCOMPARE(d.btn1->palette().color(QPalette::ButtonText), QColor(Qt::red));
      QVERIFY(!d.chkCol[3]->isChecked());
      // Live preview.
      d.chkBCursiva->setChecked(true);
      QVERIFY(d.btn2->font().italic());
      d.cmbBTamano->setCurrentText(QStringLiteral("10"));
      QCOMPARE(d.btn3->font().pointSize(), 10);
      d.SpinAlto->setValue(40);
      QCOMPARE(d.btnPanel->height(), 50);
      // The second button starts at 4 + 120 + 2 = 126 and sits 5 below the panel's top, which
      // leaves 5 under it in a panel of 50.
      QCOMPARE(d.btn2->geometry(), QRect(126, 5, 120, 40));
      d.btnAceptar->click();
    });
    const auto g = ini();
    QCOMPARE(g.ReadString(s, QStringLiteral("Italic"), QString()), QStringLiteral("1"));
    QCOMPARE(g.ReadString(s, QStringLiteral("TamanoFuente"), QString()), QStringLiteral("10"));
    QCOMPARE(g.ReadString(s, QStringLiteral("btnAlto"), QString()), QStringLiteral("40"));
    // A named colour stored as a number comes back by its name; the others as stored.
    QCOMPARE(g.ReadString(s, QStringLiteral("ColorFuente"), QString()), QStringLiteral("clRed"));
    QCOMPARE(g.ReadString(s, QStringLiteral("HColorFuente"), QString()), QStringLiteral("$00563412"));
    QCOMPARE(g.ReadString(s, QStringLiteral("LTamanoFuente"), QString()), QStringLiteral("14"));
    // The heading font name was neither stored nor changed, so Aceptar must not add its key.
    QVERIFY(!claves(g, s).contains(QStringLiteral("HNombreFuente")));
  }

  void errorAlLeerFuentes() {
    ini().WriteString(QStringLiteral("CustomVentas"), QStringLiteral("HColorFuente"), QStringLiteral("azulito"));
    ini().WriteString(QStringLiteral("CustomVentas"), QStringLiteral("lblImporte"), QStringLiteral("Total"));
    abre(QStringLiteral("ventas"), [](TfrmPersonalizaVentas& d) {
      // The record is read as soon as the action starts, so the error box has already been shown
      // by then. The heading checked below proves that a bad font colour does not stop the column
      // texts from being read.
      QCOMPARE(DialogTester::last().text,
               QStringLiteral("RecuperaConfig - ERROR: 'azulito' is not a valid color value."));
      QCOMPARE(DialogTester::last().caption, QStringLiteral("Error"));
      QCOMPARE(d.edCol[7]->text(), QStringLiteral("Total"));
      d.btnCancelar->click();
    });
  }

  void tamanoNoEntero_data() {
    QTest::addColumn<QString>("combo");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("encabezado") << "cmbHTamano" << "cmbHTamanoChange - ERROR: '1x' is not a valid integer value.";
    QTest::newRow("listado") << "cmbLTamano" << "cmbLTamanoChange - ERROR: '1x' is not a valid integer value.";
    // The buttons' message carries no handler name in front, unlike the other two.
    QTest::newRow("botones") << "cmbBTamano" << "ERROR: '1x' is not a valid integer value.";
  }
  void tamanoNoEntero() {
    QFETCH(QString, combo);
    QFETCH(QString, mensaje);
    abre(QStringLiteral("ventas"), [&](TfrmPersonalizaVentas& d) {
      auto* c = d.findChild<QComboBox*>(combo);
      QVERIFY(c);
      // Setting the text fires the combo's change handler at once, so the message is there before
      // Aceptar is clicked.
      c->setCurrentText(QStringLiteral("1x"));
      QCOMPARE(DialogTester::last().text, mensaje);
      d.btnAceptar->click();
    });
    // The size stays the one read, so nothing of it is written.
    QVERIFY(!claves(ini(), QStringLiteral("CustomVentas")).contains(QStringLiteral("HTamanoFuente")));
    QVERIFY(!claves(ini(), QStringLiteral("CustomVentas")).contains(QStringLiteral("TamanoFuente")));
  }
};

TOLVAR_TEST_MAIN(TestPersoVentas)
#include "tst_PersoVentas.moc"
