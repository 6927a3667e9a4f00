// The sales screen's personal look: the grid columns and the action bar from [CustomVentas],
// the supervisor's say before personalising, the layout written back on closing, and the
// logo behind the grid.
#include "support/PantallaVentas.h"
#include "support/TestEnv.h"

#include "core/users/Autoriza.h"
#include "core/dm.h"
#include "core/rezFunc.h"
#include "fakes/Teclado.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Colores.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/PersoVentas.h"
#include "sales/screen/Ventas.h"
#include "sales/screen/VentasRejilla.h"

#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTreeView>

using ui::DialogTester;

namespace {

// The section each key in these tests is written to and read from.
const QString kSeccion = QStringLiteral("CustomVentas");

using Movidas = QList<QPair<int, int>>;   // column, visual place

// Returns the names in the section that start with the prefix, without their values. A set is used
// because the order of the keys in the file doesn't matter; an empty result means nothing with
// that prefix was written.
QSet<QString> claves(const ini::TIniFile& ini, const QString& prefijo) {
  QStringList l;
  ini.ReadSection(kSeccion, l);
  QSet<QString> s;
  for (const QString& k : l)
    if (k.startsWith(prefijo))
      s << k;
  return s;
}

// The supervisor (the demo's administrator) authorizes at the dialog.
void autorizaAdministrador() {
  // Only queues the answer, so it has to be called before the action that opens the dialog. The
  // cast is unchecked: the next modal dialog must really be the authorization one, and anything
  // else queued for later must come after it.
  DialogTester::queueModal([](QDialog& d) {
    auto& dlg = static_cast<Autoriza::TfrmAutoriza&>(d);
    fakes::Teclea(dlg.cmbUserName->lineEdit(), QStringLiteral("ADMIN"));
    fakes::Teclea(dlg.txtContra, QStringLiteral("quilt"));
    dlg.btnAceptar->click();
  });
}

} // namespace

// Each test writes its keys to config.ini, opens the sales screen and looks at the widgets or at
// the file afterwards. Grid columns are logical indexes 0 to 10; the first two have no caption,
// and the nine that can be personalised are 2 to 10, Código to Existencia. Lists that cover only
// those nine are therefore two behind the grid: entry 7 is column 9, Importe.
class TestVentasPersonaliza : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // Builds a new object over the same config.ini for each call, so what one call writes reaches
  // the next one only through the file. Needs the folder that init() opens.
  ini::TIniFile ini() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

  // A cashier with no privileges at all.
  void cajero() {
    // Clave 2 is the user number the privilege test later opens the screen with. The password goes
    // in enciphered with the users' key, and no row is added to privilegios.
    db::TSql(dm::dmDatos->sqlBase,
             QStringLiteral("INSERT INTO usuarios (clave, login, contra, nombre, TipoUsuario, estatus) "
                            "VALUES (2, 'CAJERA', :contra, 'CAJERA', 2, 'A')"))
        .p(QStringLiteral("contra"), rezFunc::CifraTexto(QStringLiteral("caja"), rezFunc::ObtieneLlaveUsuarios()))
        .Ejecuta();
  }

private slots:
  // Qt Test calls this before each test, and before each row of a data-driven one, with cleanup()
  // after it. The tests rely on that: keys left by one row would spoil the defaults the next one
  // expects.
  void init() { testenv::AbreDemo(folder_); }
  void cleanup() { testenv::CierraDemo(folder_); }

  // With no keys in the section the whole default look must appear. The other tests lean on these
  // values, such as 90 for the button width and 12 for the header font.
  void sinSeccion() {
    auto frm = testenv::AbreVentas(false);
    QCOMPARE(frm->btn1->geometry(), QRect(4, 5, 90, 33));
    QCOMPARE(frm->btn2->x(), 96);
    // Buttons start at 4 and advance by their width plus a gap of 2: 90 + 2 = 92, so the ninth is
    // at 4 + 8 * 92 = 740.
    QCOMPARE(frm->btn9->x(), 4 + 8 * 92);
    QCOMPARE(frm->pnlBotones->height(), 43);
    QCOMPARE(frm->btn5->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(frm->btn5->font().pointSize(), 8);
    QCOMPARE(frm->btn5->palette().color(QPalette::ButtonText), QColor(Qt::black));

    // Both lists are indexed by logical column, which is why they hold 11 entries with the first
    // two blank, and why mid(2) gives the nine real columns.
    QCOMPARE(frm->CaptionsColumnas.size(), 11);
    QCOMPARE(frm->ColoresColumnas.size(), 11);
    QVERIFY(frm->CaptionsColumnas[0].isEmpty() && frm->CaptionsColumnas[1].isEmpty());
    QVERIFY(!frm->ColoresColumnas[0].isValid() && !frm->ColoresColumnas[1].isValid());
    QCOMPARE(frm->CaptionsColumnas.mid(2),
             (QStringList{"Código", "Articulo", "Cantidad", "Unidad", "Precio Unit.", "Descuento", "Precio Neto",
                          "Importe", "Existencia"}));
    QStringList colores;
    for (const QColor& c : frm->ColoresColumnas.mid(2))
      colores << ui::ColorToString(c);
    QCOMPARE(colores, (QStringList{"clWhite", "$00FFF4EA", "clWhite", "$00E6EAF4", "clWhite", "$00ECFAE9", "clWhite",
                                   "$00E6FFFF", "clWhite"}));
    auto* h = frm->lstArticulos->header();
    QList<int> anchos, posiciones;
    for (int c = 2; c <= 10; ++c) {
      anchos << VentasRejilla::AnchoDado(*frm->lstArticulos, c);
      posiciones << h->visualIndex(c);
      QVERIFY(!h->isSectionHidden(c));
    }
    QCOMPARE(anchos, (QList<int>{150, 300, 100, 90, 110, 110, 115, 115, 100}));
    QCOMPARE(posiciones, (QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // SaveConfig keeps the widths and places as they were laid out, with entry 0 standing for
    // column 2. Right after opening it must agree with the grid.
    QCOMPARE(frm->SaveConfig.Anchos, anchos);
    QCOMPARE(frm->SaveConfig.Posiciones, posiciones);
    QCOMPARE(h->font().pointSize(), 12);
    // The header follows its font but never goes below 24 pixels.
    QCOMPARE(h->height(), qMax(24, QFontMetrics(h->font()).height() + 4));
    QCOMPARE(frm->SelectionColor, QColor(Qt::white));
    QCOMPARE(frm->SelectionTextColor, QColor(0, 0, 128));
    QCOMPARE(frm->lstArticulos->palette().color(QPalette::HighlightedText), QColor(0, 0, 128));
  }

  // Hiding a column must not lose its width or its place. Unidad and Existencia trade places 5 and
  // 10, so each place still belongs to one column.
  void columnaOculta() {
    ini().WriteString(kSeccion, QStringLiteral("chkUnidad"), QStringLiteral("0"));
    ini().WriteInteger(kSeccion, QStringLiteral("wdUnidad"), 77);
    ini().WriteInteger(kSeccion, QStringLiteral("posUnidad"), 10);
    ini().WriteInteger(kSeccion, QStringLiteral("posExistencia"), 5);
    auto frm = testenv::AbreVentas(false);
    auto* h = frm->lstArticulos->header();
    QVERIFY(h->isSectionHidden(5));
    QCOMPARE(h->visualIndex(5), 10);
    QCOMPARE(h->visualIndex(10), 5);
    // Qt reports size 0 for a hidden section, so the column is shown first to read the 77 it was
    // given.
    h->setSectionHidden(5, false);
    QCOMPARE(h->sectionSize(5), 77);
  }

  // Each left edge is the previous one plus the width and a gap of 2: with 120, 4, then 126, then
  // 248. The second row changes only the height, which must leave the left edges at their
  // defaults.
  void anchoBotones_data() {
    QTest::addColumn<QString>("ancho");
    QTest::addColumn<QString>("alto");
    QTest::addColumn<QList<int>>("izquierdas");
    QTest::newRow("120") << "120" << "33" << QList<int>{4, 126, 248};
    QTest::newRow("alto 40") << "90" << "40" << QList<int>{4, 96, 188};
  }
  void anchoBotones() {
    QFETCH(QString, ancho);
    QFETCH(QString, alto);
    QFETCH(QList<int>, izquierdas);
    ini().WriteString(kSeccion, QStringLiteral("btnAncho"), ancho);
    ini().WriteString(kSeccion, QStringLiteral("btnAlto"), alto);
    auto frm = testenv::AbreVentas(false);
    QCOMPARE((QList<int>{frm->btn1->x(), frm->btn2->x(), frm->btn3->x()}), izquierdas);
    QCOMPARE(frm->btn3->size(), QSize(ancho.toInt(), alto.toInt()));
    // The bar is the button height plus 10, so 40 gives 50.
    QCOMPARE(frm->pnlBotones->height(), alto.toInt() + 10);
  }

  // A width that is not a number brings up an error message, yet the screen still opens.
  void anchoNoNumerico() {
    ini().WriteString(kSeccion, QStringLiteral("lblImporte"), QStringLiteral("Total"));
    ini().WriteString(kSeccion, QStringLiteral("btnAncho"), QStringLiteral("ancho"));
    auto frm = testenv::AbreVentas(false);
    QVERIFY(DialogTester::last().text.contains(QStringLiteral("'ancho' is not a valid integer value")));
    // Applied before the bad value: kept; the bar keeps the size it had.
    QCOMPARE(frm->CaptionsColumnas[9], QStringLiteral("Total"));
    QCOMPARE((QList<int>{frm->btn1->x(), frm->btn2->x()}), (QList<int>{4, 96}));
  }

  // The header and line font sizes are numbers read with their default: one that is no number
  // gives the default size, says nothing and keeps the rest of the look (before, an error box
  // at every opening of the screen, and the lines kept the plain font).
  void tamanoDeFuenteNoNumerico_data() {
    QTest::addColumn<QString>("clave");
    QTest::newRow("encabezado") << "HTamanoFuente";
    QTest::newRow("renglones") << "LTamanoFuente";
  }
  void tamanoDeFuenteNoNumerico() {
    QFETCH(QString, clave);
    ini().WriteString(kSeccion, clave, QStringLiteral("grande"));
    // Bold is set beside the bad size so that the last check can tell whether the rest of the font
    // settings were still applied.
    ini().WriteString(kSeccion, QStringLiteral("LBold"), QStringLiteral("1"));
    auto frm = testenv::AbreVentas(false);
    QVERIFY2(DialogTester::records().isEmpty(), qPrintable(DialogTester::last().text));
    QCOMPARE(frm->lstArticulos->header()->font().pointSize(), 12);
    QCOMPARE(frm->lstArticulos->font().pointSize(), 12);
    QVERIFY(frm->lstArticulos->font().bold());
  }

  // Opens with a red column, then empties the key and loads again on the same screen. An empty
  // colour means "leave it as it is now", not "go back to the default".
  void colorVacioConservaElActual() {
    ini().WriteString(kSeccion, QStringLiteral("clImporte"), QStringLiteral("clRed"));
    auto frm = testenv::AbreVentas(false);
    QCOMPARE(frm->ColoresColumnas[9], QColor(Qt::red));
    ini().WriteString(kSeccion, QStringLiteral("clImporte"), QString());
    // A second colour changes in the same step; without it, a reload that read nothing would also
    // leave Importe red and pass.
    ini().WriteString(kSeccion, QStringLiteral("clCodigo"), QStringLiteral("$00563412"));
    frm->CargaPersonalizacion();
    QCOMPARE(frm->ColoresColumnas[9], QColor(Qt::red));
    // The text is in blue, green, red order: in $00563412 the red is 12, the green 34 and the blue
    // 56.
    QCOMPARE(frm->ColoresColumnas[2], QColor(0x12, 0x34, 0x56));
  }

  // The last rows: the supervisor's leave taken away, or the supervisor deactivated, while
  // the dialog is open: "Aceptar" writes and applies nothing, and says so.
  void personalizarSinPrivilegio_data() {
    // Whether the supervisor authorizes, whether the dialog is accepted, the caption expected
    // afterwards, and an SQL statement to run meanwhile. "Importe" as caption means that nothing
    // may have been applied.
    QTest::addColumn<bool>("autoriza");
    QTest::addColumn<bool>("acepta");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("cambio");   // made while the dialog is open
    QTest::newRow("supervisor niega") << false << false << "Importe" << QString();
    QTest::newRow("dialogo cancelado") << true << false << "Importe" << QString();
    QTest::newRow("aceptado") << true << true << "Total" << QString();
    QTest::newRow("supervisor sin V20") << true << true << "Importe"
                                        << "DELETE FROM privilegios WHERE usuario = 1 AND clave = 'V20'";
    QTest::newRow("supervisor desactivado") << true << true << "Importe"
                                            << "UPDATE usuarios SET estatus = 'I' WHERE clave = 1";
  }
  void personalizarSinPrivilegio() {
    QFETCH(bool, autoriza);
    QFETCH(bool, acepta);
    QFETCH(QString, caption);
    QFETCH(QString, cambio);
    cajero();
    auto frm = testenv::AbreVentas(false, 2);
    // The answers are taken in the order they are queued: first the authorization, then the
    // personalisation. Both must be in place before Personalizar1Click(), which opens the dialogs.
    if (autoriza) {
      autorizaAdministrador();
      DialogTester::queueModal([acepta, cambio](QDialog& d) {
        auto& dlg = static_cast<PersoVentas::TfrmPersonalizaVentas&>(d);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Personalizar Ventas"));
        // Runs after the authorization was granted and before "Aceptar" is pressed, so only a
        // check made again on accepting can notice the change.
        if (!cambio.isEmpty())
          db::TSql(dm::dmDatos->sqlBase, cambio).Ejecuta();
        // Box 7 is column 9, Importe. The caption and the button width are changed together so
        // that the grid, the bar and the file can all be checked.
        dlg.edCol[7]->setText(QStringLiteral("Total"));
        dlg.SpinAncho->setValue(120);
        (acepta ? dlg.btnAceptar : dlg.btnCancelar)->click();
      });
    } else {
      // Stands for the supervisor's refusal: the authorization dialog is rejected and no second
      // answer is queued.
      DialogTester::queueModalResult(QDialog::Rejected);
    }
    frm->Personalizar1Click();
    // None left over means that each dialog queued for was really opened.
    QCOMPARE(DialogTester::pendingModals(), 0);
    const auto modales = DialogTester::records();
    QVERIFY(!modales.isEmpty());
    QCOMPARE(modales.first().caption, QStringLiteral("Autorización - Personalizar la pantalla de ventas (Ventas)"));
    QCOMPARE(frm->CaptionsColumnas[9], caption);
    const bool aplicado = caption == QLatin1String("Total");
    // The width of 120 puts the second button at 4 + 120 + 2 = 126; if not applied, it stays at
    // 96.
    QCOMPARE(frm->btn2->x(), aplicado ? 126 : 96);
    // Looks at the file as well as the screen: without a valid authorization not one caption may
    // have been written.
    QCOMPARE(claves(ini(), QStringLiteral("lbl")).isEmpty(), !aplicado);
    if (!cambio.isEmpty())
      QCOMPARE(DialogTester::last().text, QStringLiteral("El usuario que autorizó \"Personalizar la pantalla de ventas "
                                                         "(Ventas)\" ya no está activo o ya no tiene ese privilegio. No se "
                                                         "guardó la personalización."));
  }

  // The default user of AbreVentas has the privilege, so the only dialog recorded is the
  // personalisation itself.
  void conPrivilegioNoPregunta() {
    auto frm = testenv::AbreVentas(false);
    DialogTester::queueModalResult(QDialog::Rejected);
    frm->Personalizar1Click();
    QCOMPARE(DialogTester::records().size(), 1);
    QCOMPARE(DialogTester::last().caption, QStringLiteral("Personalizar Ventas"));
  }

  // Closing writes a width or a place only for the columns that differ from how they were laid
  // out. The 160 already in the file is not a change, and must survive the closing.
  void cerrarEscribeSoloCambios() {
    ini().WriteInteger(kSeccion, QStringLiteral("wdCodigo"), 160);
    auto frm = testenv::AbreVentas(false);
    auto* h = frm->lstArticulos->header();
    // moveSection() takes visual places, not logical columns, hence the visualIndex() around the
    // 9.
    h->moveSection(h->visualIndex(9), 3);   // Importe right after the code
    h->resizeSection(3, 250);               // Articulo
    frm->close();
    const auto f = ini();
    QCOMPARE(claves(f, QStringLiteral("wd")), (QSet<QString>{"wdCodigo", "wdArticulo"}));
    QCOMPARE(f.ReadInteger(kSeccion, QStringLiteral("wdCodigo"), 0), 160);
    QCOMPARE(f.ReadInteger(kSeccion, QStringLiteral("wdArticulo"), 0), 250);
    // Importe moved to 3; Articulo .. PrecioNeto each one further.
    QCOMPARE(claves(f, QStringLiteral("pos")),
             (QSet<QString>{"posImporte", "posArticulo", "posCantidad", "posUnidad", "posPrecioUnit",
                            "posDescuento", "posPrecioNeto"}));
    // Importe goes from 9 to 3, which pushes the columns at 3 to 8 one place on, so Precio Neto
    // passes from 8 to 9. Código at 2 and Existencia at 10 don't move and get no key.
    QCOMPARE(f.ReadInteger(kSeccion, QStringLiteral("posImporte"), 0), 3);
    QCOMPARE(f.ReadInteger(kSeccion, QStringLiteral("posPrecioNeto"), 0), 9);

    // Opened again, the grid is as it was left.
    QList<int> visuales;
    for (int c = 2; c <= 10; ++c)
      visuales << h->visualIndex(c);
    // The first screen is destroyed before the second one opens. The header pointer dies with it,
    // which is why the places were collected beforehand.
    frm.reset();
    auto otra = testenv::AbreVentas(false);
    QList<int> reabierta;
    for (int c = 2; c <= 10; ++c)
      reabierta << otra->lstArticulos->header()->visualIndex(c);
    QCOMPARE(reabierta, visuales);
    QCOMPARE(VentasRejilla::AnchoDado(*otra->lstArticulos, 3), 250);
  }

  // The columns as the cashier left them come back in that order, however they were moved.
  void ordenColumnas_data() {
    // Moves are made one after the other, each on the result of the last. For {5, 2}, {4, 3} the
    // order from place 2 goes from 2 3 4 5 6 to 5 2 3 4 6, and then to 5 4 2 3 6.
    QTest::addColumn<Movidas>("movidas");
    QTest::newRow("importe tras el codigo") << Movidas{{9, 3}};
    QTest::newRow("unidad y cantidad al frente") << Movidas{{5, 2}, {4, 3}};
    QTest::newRow("importe y cantidad al frente") << Movidas{{9, 2}, {4, 3}};
    QTest::newRow("existencia, precio neto y unidad al frente")
        << Movidas{{10, 2}, {8, 3}, {5, 4}};
    // Reverses all nine with eight moves: Código, never moved itself, is pushed along to place 10.
    QTest::newRow("al reves") << Movidas{{10, 2}, {9, 3}, {8, 4}, {7, 5}, {6, 6}, {5, 7}, {4, 8}, {3, 9}};
  }
  void ordenColumnas() {
    QFETCH(Movidas, movidas);
    auto frm = testenv::AbreVentas(false);
    auto* h = frm->lstArticulos->header();
    // The current place is looked up again for each move, since the earlier moves may have shifted
    // the column.
    for (const auto& [columna, lugar] : movidas)
      h->moveSection(h->visualIndex(columna), lugar);
    QList<int> dejadas;
    for (int c = 2; c <= 10; ++c)
      dejadas << h->visualIndex(c);
    frm->close();
    frm.reset();

    auto otra = testenv::AbreVentas(false);
    QList<int> reabierta;
    for (int c = 2; c <= 10; ++c)
      reabierta << otra->lstArticulos->header()->visualIndex(c);
    QCOMPARE(reabierta, dejadas);
    // Nothing moved since: closing again writes no position.
    QCOMPARE(otra->SaveConfig.Posiciones, dejadas);
  }

  // What the cashier changed on the grid since it was laid out stays when the personalisation
  // is applied again, and is written on closing as before.
  void personalizarConservaLoQueMovio() {
    // The moves are made by hand and not yet saved when the dialog is accepted, so applying the
    // personalisation must not put the grid back to what the file says.
    auto frm = testenv::AbreVentas(false);
    auto* h = frm->lstArticulos->header();
    h->moveSection(h->visualIndex(9), 3);   // Importe right after the code
    h->resizeSection(3, 250);               // Articulo
    h->resizeSection(5, 120);               // Unidad, which the dialog then hides
    QList<int> dejadas;
    for (int c = 2; c <= 10; ++c)
      dejadas << h->visualIndex(c);
    DialogTester::queueModal([](QDialog& d) {
      auto& dlg = static_cast<PersoVentas::TfrmPersonalizaVentas&>(d);
      dlg.edCol[7]->setText(QStringLiteral("Total"));
      // Check box 3 is column 5, the one just widened to 120.
      dlg.chkCol[3]->setChecked(false);   // Unidad
      dlg.btnAceptar->click();
    });
    frm->Personalizar1Click();
    QCOMPARE(frm->CaptionsColumnas[9], QStringLiteral("Total"));
    QVERIFY(h->isSectionHidden(5));
    QList<int> ahora;
    for (int c = 2; c <= 10; ++c)
      ahora << h->visualIndex(c);
    // Hidden sections keep a visual place in Qt, so Unidad is compared here like the rest.
    QCOMPARE(ahora, dejadas);
    QCOMPARE(VentasRejilla::AnchoDado(*frm->lstArticulos, 3), 250);

    frm->close();
    frm.reset();
    auto otra = testenv::AbreVentas(false);
    QList<int> reabierta;
    for (int c = 2; c <= 10; ++c)
      reabierta << otra->lstArticulos->header()->visualIndex(c);
    QCOMPARE(reabierta, dejadas);
    QCOMPARE(VentasRejilla::AnchoDado(*otra->lstArticulos, 3), 250);
    // Shown again only to read its size. The 120 given before the column was hidden does not come
    // back: it opens with the default 90.
    otra->lstArticulos->header()->setSectionHidden(5, false);
    QCOMPARE(otra->lstArticulos->header()->sectionSize(5), 90);
  }

  // The picture is painted into a texture set as the Base brush of the grid's viewport, so the
  // test can read its pixels straight from the palette.
  void logo() {
    QImage imagen(400, 200, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    const QString ruta = folder_->file(QStringLiteral("logo.png"));
    QVERIFY(imagen.save(ruta));
    auto frm = testenv::AbreVentas(false);
    frm->lstArticulos->setFixedSize(1000, 350);
    // The blanks around the path must not keep the logo from loading.
    frm->sLogo = QStringLiteral(" ") + ruta + QStringLiteral(" ");
    frm->PintaLogo(false);
    const QImage fondo = frm->lstArticulos->viewport()->palette().brush(QPalette::Base).textureImage();
    QVERIFY(!fondo.isNull());
    QCOMPARE(fondo.width(), 1000);
    auto rojo = [&](int x, int y) { return QColor(fondo.pixel(x, y)) == QColor(Qt::red); };
    // The 400 x 200 picture comes out as 600 x 300, keeping its proportions. It is centred across,
    // (1000 - 600) / 2 = 200, so red runs from x 200 to 799, and it sits at the top, from y 0 to
    // 299. The points checked are just inside and just outside those edges.
    QVERIFY(rojo(200, 0) && rojo(799, 299) && rojo(500, 150));
    QVERIFY(!rojo(199, 150) && !rojo(800, 150) && !rojo(500, 300));

    // The grid grows afterwards (the window maximised, the action bar hidden): the logo stays
    // where it was painted, once; what the grid gains is plain background, never a second copy
    // of the picture beside or under the first.
    frm->lstArticulos->setFixedSize(2200, 800);
    // Lets the resize be handled before the viewport is grabbed.
    QCoreApplication::processEvents();
    const QImage visto = frm->lstArticulos->viewport()->grab().toImage();
    // Makes sure that the points sampled below lie inside the grabbed image.
    QVERIFY(visto.width() >= 2100 && visto.height() >= 700);
    auto rojoVisto = [&](int x, int y) { return QColor(visto.pixel(x, y)) == QColor(Qt::red); };
    QVERIFY(rojoVisto(500, 150));
    // Qt repeats a texture brush to fill the area. With a texture 1000 wide, x 1500 would show its
    // x 500, which is red, so this point would give a repeated logo away; the next ones do the
    // same below and diagonally.
    QVERIFY(!rojoVisto(1500, 150));
    QVERIFY(!rojoVisto(500, 500));
    QVERIFY(!rojoVisto(1500, 500));

    // A logo that is not there: kept without the flag, cleared with it.
    frm->sLogo = folder_->file(QStringLiteral("no.png"));
    frm->PintaLogo(false);
    QVERIFY(!frm->lstArticulos->viewport()->palette().brush(QPalette::Base).textureImage().isNull());
    frm->PintaLogo(true);
    QVERIFY(frm->lstArticulos->viewport()->palette().brush(QPalette::Base).textureImage().isNull());
  }
};

TOLVAR_TEST_MAIN(TestVentasPersonaliza)
#include "tst_VentasPersonaliza.moc"
