// The seven SAT catalogue pickers over the shipped catalogue database, driven as a person
// would: what each search finds, how Enter, the arrows, double click and "Aceptar" behave,
// what the window hands back, and where it opens.
#include "support/TestEnv.h"

#include "fakes/Teclado.h"
#include "catalogue/sat/Datos.h"
#include "catalogue/sat/FormaPagoBusqueda.h"
#include "catalogue/sat/MonedaBusqueda.h"
#include "catalogue/sat/ObjetoImpuestoBusqueda.h"
#include "catalogue/sat/PaisBusqueda.h"
#include "catalogue/sat/ProductosBusqueda.h"
#include "catalogue/sat/RegimenFiscalBusqueda.h"
#include "catalogue/sat/UsoCfdiBusqueda.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>

using Sat::Busqueda::TfrmBusquedaSat;
using ui::DialogTester;

namespace {

// Lets a data row name a picker by value; Crea turns it into a new window when the row runs.
enum class Catalogo { Productos, Regimen, UsoCfdi, Pais, FormaPago, Moneda, ObjetoImpuesto };

// The caller owns the window, which is not yet shown. The regime reaches only the CFDI use picker,
// and is set before the showing so that the first list is already filtered; for the other
// catalogues the argument is ignored.
std::unique_ptr<TfrmBusquedaSat> Crea(Catalogo c, const QString& regimen = {})
{
  switch (c) {
  case Catalogo::Productos: return std::make_unique<Sat::ProductosBusqueda::TfrmProductosSat>();
  case Catalogo::Regimen: return std::make_unique<Sat::RegimenFiscalBusqueda::TfrmRegimenFiscal>();
  case Catalogo::UsoCfdi: {
    auto v = std::make_unique<Sat::UsoCfdiBusqueda::TfrmUsoCfdiSat>();
    v->SetClaveRegimenFiscal(regimen);
    return v;
  }
  case Catalogo::Pais: return std::make_unique<Sat::PaisBusqueda::TfrmPaisSat>();
  case Catalogo::FormaPago: return std::make_unique<Sat::FormaPagoBusqueda::TfrmFormaPagoSat>();
  case Catalogo::Moneda: return std::make_unique<Sat::MonedaBusqueda::TfrmMonedaSat>();
  case Catalogo::ObjetoImpuesto: return std::make_unique<Sat::ObjetoImpuestoBusqueda::TfrmObjetoImpuesto>();
  }
  // Each enumerator returns inside the switch, so this line serves only a value outside the
  // enumeration.
  return nullptr;
}

// Grid column of the keys: after the hidden column and the blank strip.
constexpr int kColClave = 2;

// Reads the model and not the painted view, so rows scrolled out of sight are included, in the
// order the grid holds them.
QStringList Columna(const TfrmBusquedaSat& p, int col)
{
  QStringList r;
  const QAbstractItemModel* m = p.lstData->model();
  for (int i = 0; i < m->rowCount(); ++i) r << m->index(i, col).data().toString();
  return r;
}

// Skips the columns hidden in the view. The blank strip is not hidden, which is why the expected
// header lists begin with an empty string.
QStringList Encabezados(const TfrmBusquedaSat& p)
{
  QStringList r;
  const QAbstractItemModel* m = p.lstData->model();
  for (int c = 0; c < m->columnCount(); ++c)
    if (!p.lstData->isColumnHidden(c)) r << m->headerData(c, Qt::Horizontal).toString();
  return r;
}

// Clears the box first, since a test may search several times in one window and the typed text
// would otherwise be added to the old. It clicks the button instead of pressing Enter because the
// regime picker does not search on Enter.
void Busca(TfrmBusquedaSat& p, const QString& texto)
{
  p.txtBuscar->clear();
  fakes::Teclea(p.txtBuscar, texto);
  QTest::mouseClick(p.btnBuscar, Qt::LeftButton);
}

// visualRect gives viewport coordinates, so the events go to the viewport, and the row must be
// scrolled into view for the point to fall on it. The single click comes first because Qt's item
// views accept a double click only on the index pressed last; otherwise they treat it as a plain
// press.
void DobleClic(TfrmBusquedaSat& p, int renglon)
{
  const QPoint c = p.lstData->visualRect(p.lstData->model()->index(renglon, kColClave)).center();
  QTest::mouseClick(p.lstData->viewport(), Qt::LeftButton, {}, c);
  QTest::mouseDClick(p.lstData->viewport(), Qt::LeftButton, {}, c);
}

} // namespace


// Tests that open a picker go through Abre: the queued handler works the controls while the modal
// call blocks, copies what it sees into local variables and closes the window, and most checks
// follow once the call has returned. QtTest calls init and cleanup around each data row, so every
// row gets its own program folder and an empty dialog record. Window positions therefore never
// carry over from one test to the next.
class TestSatBusquedas : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

  // Opens the picker modally; the handler acts on it as a person would.
  int Abre(TfrmBusquedaSat& d, std::function<void(TfrmBusquedaSat&)> accion)
  {
    // Must be queued before ExecModal, which returns only when the window closes; the handler
    // therefore has to end by accepting or rejecting. The cast relies on the next modal dialog
    // being the picker passed in.
    DialogTester::queueModal([accion](QDialog& dlg) { accion(static_cast<TfrmBusquedaSat&>(dlg)); });
    return ui::ExecModal(d);
  }

  // Each call builds a new TIniFile over the current folder's config.ini, so the test keeps no
  // reader open while a window stores its position.
  ini::TIniFile Config() const { return ini::TIniFile(folder_->file(QStringLiteral("config.ini"))); }

private Q_SLOTS:
  void init()
  {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    DialogTester::clear();
  }
  void cleanup()
  {
    // A handler still waiting here means that a window the test expected never opened, which the
    // test's own checks might not notice.
    QCOMPARE(DialogTester::pendingModals(), 0);
    DialogTester::clear();
    // The data module outlives the pickers, as the row count test queries it after its window has
    // closed. It is deleted before the program folder is released, so it never works on a folder
    // that is gone.
    delete Sat::Datos::SatDmDatos;
    folder_.reset();
  }

  // With enOrden true the keys must appear in exactly the window's order; with false they are
  // sorted first, so only the set of keys counts. An empty texto means that no search is made and
  // the list shown at opening is checked. The regimen column matters only to the CFDI use picker.
  void busqueda_data()
  {
    QTest::addColumn<Catalogo>("catalogo");
    QTest::addColumn<QString>("regimen");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("enOrden");
    QTest::addColumn<QStringList>("claves");
    QTest::newRow("leche en minúsculas") << Catalogo::Productos << "" << "leche" << true
                                         << QStringList{"50131700", "50131701", "50131702", "50131703", "50131704"};
    // The outer blanks are dropped but the inner one stays: what is searched is LECHE EN, which
    // leaves one of the five milk rows above, 50131704.
    QTest::newRow("espacios alrededor") << Catalogo::Productos << "" << "  leche en  " << true
                                        << QStringList{"50131704"};
    QTest::newRow("pan") << Catalogo::Productos << "" << "pan" << true
                         << QStringList{"50181900", "50181901", "50181902", "50181904", "50181906"};
    // The search reads descriptions only: a key prefix is not a description.
    QTest::newRow("prefijo de clave") << Catalogo::Productos << "" << "5013" << true << QStringList{};
    QTest::newRow("nada") << Catalogo::Productos << "" << "zzzz" << true << QStringList{};
    // Accented letters and ñ are capitalised like the others, as UPPER writes the stored
    // description: typed in lower case or in upper case they match alike.
    QTest::newRow("acento en minúscula") << Catalogo::FormaPago << "" << "electrónica" << true << QStringList{"03"};
    QTest::newRow("acento en mayúscula") << Catalogo::FormaPago << "" << "ELECTRÓNICA" << true << QStringList{"03"};
    QTest::newRow("eñe en minúscula") << Catalogo::Pais << "" << "españa" << true << QStringList{"ESP"};
    QTest::newRow("régimen en minúsculas") << Catalogo::Regimen << "" << "régimen simplificado" << true
                                           << QStringList{"626"};
    QTest::newRow("moneda en minúsculas") << Catalogo::Moneda << "" << "colón salvadoreño" << true
                                          << QStringList{"SVC"};
    QTest::newRow("formas de pago, todas") << Catalogo::FormaPago << "" << "" << false
                                           << QStringList{"01", "02", "03", "04", "05", "06", "08", "12", "13",
                                                          "14", "15", "17", "23", "24", "25", "26", "27", "28",
                                                          "29", "30", "31", "99"};
    // Texts with an apostrophe are searched for as typed.
    QTest::newRow("apóstrofo en país") << Catalogo::Pais << "" << "d'ivoire" << true << QStringList{"CIV"};
    QTest::newRow("apóstrofo en moneda") << Catalogo::Moneda << "" << "pa'anga" << true << QStringList{"TOP"};
    // The wildcards of a pattern and its escape are searched for as typed too: no description
    // holds them, so nothing is found (not every row).
    QTest::newRow("guion bajo") << Catalogo::Moneda << "" << "_" << true << QStringList{};
    QTest::newRow("por ciento") << Catalogo::Pais << "" << "%" << true << QStringList{};
    QTest::newRow("por ciento entre letras") << Catalogo::FormaPago << "" << "tarjeta%servicios" << true
                                             << QStringList{};
    QTest::newRow("diagonal invertida") << Catalogo::Productos << "" << "\\" << true << QStringList{};
    // Taken as a pattern, 6_6 would also match 616, a regime that has uses of its own in a row
    // further down; an empty list shows it is compared literally.
    QTest::newRow("régimen con guion bajo") << Catalogo::UsoCfdi << "6_6" << "" << false << QStringList{};
    // Escaped, a box full of wildcards is twice as long and still finds nothing.
    QTest::newRow("cien comodines") << Catalogo::Productos << "" << QString(100, QLatin1Char('%')) << true
                                    << QStringList{};
    // Longer than the column it is compared with.
    QTest::newRow("texto más largo que la columna") << Catalogo::Moneda << "" << QString(400, QLatin1Char('x')) << true
                                                    << QStringList{};
    QTest::newRow("país") << Catalogo::Pais << "" << "MÉX" << true << QStringList{"MEX"};
    // This order is not that of the keys, since CLP and PHP come after UYU. The row therefore pins
    // the order the window itself gives, and sorting the list here would hide a change in it.
    QTest::newRow("pesos por descripción") << Catalogo::Moneda << "" << "peso" << true
                                           << QStringList{"ARS", "COP", "CUC", "CUP", "DOP", "MXN", "UYI", "UYU",
                                                          "CLP", "PHP"};
    QTest::newRow("regímenes por descripción") << Catalogo::Regimen << "" << "personas" << true
                                               << QStringList{"601", "612", "603"};
    QTest::newRow("usos de gastos") << Catalogo::UsoCfdi << "" << "gastos" << false
                                    << QStringList{"D01", "D02", "D03", "D07", "D08", "G03"};
    QTest::newRow("usos del régimen 616") << Catalogo::UsoCfdi << "616" << "" << false << QStringList{"CP01", "S01"};
    // Regime and text apply together: a use must be allowed for 605 and also have the text in its
    // description.
    QTest::newRow("usos del régimen 605 con texto") << Catalogo::UsoCfdi << "605" << "pagos" << false
                                                    << QStringList{"CP01", "D10"};
    QTest::newRow("objetos de impuesto") << Catalogo::ObjetoImpuesto << "" << "" << false
                                         << QStringList{"01", "02", "03", "04", "05", "06", "07", "08"};
  }
  void busqueda()
  {
    QFETCH(Catalogo, catalogo);
    QFETCH(QString, regimen);
    QFETCH(QString, texto);
    QFETCH(bool, enOrden);
    QFETCH(QStringList, claves);
    auto d = Crea(catalogo, regimen);
    QStringList vistas;
    // A handler that never ran would leave vistas empty, which equals the expected list in the
    // rows that find nothing. The count of -1 can match no list size, so those rows fail too.
    int filas = -1;
    Abre(*d, [&](TfrmBusquedaSat& p) {
      if (!texto.isEmpty()) Busca(p, texto);
      vistas = Columna(p, kColClave);
      filas = p.lstData->model()->rowCount();
      p.reject();
    });
    // Plain string order, so the expected lists of the rows with enOrden false have to be written
    // in ascending key order.
    if (!enOrden) std::sort(vistas.begin(), vistas.end());
    QCOMPARE(vistas, claves);
    QCOMPARE(filas, claves.size());
    // No error box: only the picker was shown.
    QCOMPARE(DialogTester::records().size(), 1);
  }

  // The first showing lists the whole catalogue, as many rows as the table holds.
  void primeraVistaEsTodoElCatalogo()
  {
    auto d = Crea(Catalogo::Productos);
    int filas = -1;
    Abre(*d, [&](TfrmBusquedaSat& p) { filas = p.lstData->model()->rowCount(); p.reject(); });
    // The expected figure comes from the same database the picker reads, so the test holds when
    // the catalogue grows. scalar gives text, hence the conversion of the count.
    QCOMPARE(QString::number(filas), testenv::scalar(Sat::Datos::SatDmDatos->sqlBase,
                                                     QStringLiteral("SELECT COUNT(*) FROM C_CLAVEPRODSERV")));
    // Two zeros would also agree above; this lower bound makes an empty or badly shortened
    // catalogue fail.
    QVERIFY(filas > 300);
  }

  // Each texto is chosen so that the wanted row comes first after the search. The expected rows
  // start with an empty string for the blank strip, and the tax object window has no text because
  // it offers no search.
  void ventanas_data()
  {
    QTest::addColumn<Catalogo>("catalogo");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QStringList>("encabezados");
    QTest::addColumn<bool>("conBusqueda");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("primerRenglon");
    QTest::newRow("productos") << Catalogo::Productos << "Claves de Productos y Servicios"
                               << QStringList{"", "Clave", "Descripción"} << true << "leche en"
                               << QStringList{"", "50131704", "Leche en polvo"};
    QTest::newRow("régimen") << Catalogo::Regimen << "Régimen Fiscal"
                             << QStringList{"", "Clave", "Descripción", "Fisica", "Moral"} << true << "general de ley"
                             << QStringList{"", "601", "General de Ley Personas Morales", "No", "Sí"};
    QTest::newRow("uso") << Catalogo::UsoCfdi << "Uso de CFDI" << QStringList{"", "Clave", "Descripción"} << true
                         << "en general" << QStringList{"", "G03", "Gastos en general."};
    QTest::newRow("país") << Catalogo::Pais << "País" << QStringList{"", "Clave", "Descripción"} << true << "ivoire"
                          << QStringList{"", "CIV", "Côte d'Ivoire"};
    QTest::newRow("forma de pago") << Catalogo::FormaPago << "Forma de Pago"
                                   << QStringList{"", "Clave", "Descripción", "Bancarizado"} << true
                                   << "tarjeta de cr" << QStringList{"", "04", "Tarjeta de crédito", "Sí"};
    QTest::newRow("moneda") << Catalogo::Moneda << "Moneda" << QStringList{"", "Clave", "Descripción"} << true
                            << "peso mex" << QStringList{"", "MXN", "Peso Mexicano"};
    QTest::newRow("objeto") << Catalogo::ObjetoImpuesto << "Objeto de Impuesto"
                            << QStringList{"", "Clave", "Descripción"} << false << ""
                            << QStringList{"", "01", "No objeto de impuesto."};
  }
  void ventanas()
  {
    QFETCH(Catalogo, catalogo);
    QFETCH(QString, titulo);
    QFETCH(QStringList, encabezados);
    QFETCH(bool, conBusqueda);
    QFETCH(QString, texto);
    QFETCH(QStringList, primerRenglon);
    auto d = Crea(catalogo);
    QCOMPARE(d->windowTitle(), titulo);
    QStringList vistos, renglon;
    // Starts as the opposite of what is expected, so the check fails if the handler never assigns
    // it.
    bool busquedaVisible = !conBusqueda;
    Abre(*d, [&](TfrmBusquedaSat& p) {
      vistos = Encabezados(p);
      // Has to be read while the window is open: isVisible is false for the children of a window
      // that is not shown, whatever their own setting.
      busquedaVisible = p.txtBuscar->isVisible() && p.btnBuscar->isVisible() && p.lblBuscar->isVisible();
      if (!texto.isEmpty()) Busca(p, texto);
      // Starts at column 1 to leave out the hidden column 0; the blank strip is kept, to line up
      // with the expected row.
      for (int c = 1; c < p.lstData->model()->columnCount(); ++c)
        renglon << p.lstData->model()->index(0, c).data().toString();
      p.reject();
    });
    QCOMPARE(vistos, encabezados);
    QCOMPARE(busquedaVisible, conBusqueda);
    QCOMPARE(renglon, primerRenglon);
    if (conBusqueda) QCOMPARE(d->lblBuscar->text(), QStringLiteral("Buscar:"));
  }

  // Enter in the search box searches and never accepts; the arrows move the grid from the box.
  void enterBuscaYLasFlechasMuevenLaLista()
  {
    Sat::ProductosBusqueda::TfrmProductosSat d;
    bool abierta = false;
    QStringList tras;
    // -1 is a real answer here, that no row is current, so the starting value must be a different
    // one.
    int actualTrasBuscar = -2;
    QString enfocada;
    const int r = Abre(d, [&](TfrmBusquedaSat& p) {
      p.txtBuscar->clear();
      fakes::Teclea(p.txtBuscar, QStringLiteral("leche"));
      QTest::keyClick(p.txtBuscar, Qt::Key_Return);
      abierta = p.isVisible();
      tras = Columna(p, kColClave);
      actualTrasBuscar = p.lstData->currentIndex().row();
      // The search left no current row, so the three Downs go to rows 0, 1 and 2 and the Up
      // returns to row 1, whose key is 50131701.
      QTest::keyClick(p.txtBuscar, Qt::Key_Down);
      QTest::keyClick(p.txtBuscar, Qt::Key_Down);
      QTest::keyClick(p.txtBuscar, Qt::Key_Down);
      QTest::keyClick(p.txtBuscar, Qt::Key_Up);
      // The current cell may lie in any column of the row, so the key is taken from its sibling in
      // the key column.
      enfocada = p.lstData->currentIndex().siblingAtColumn(kColClave).data().toString();
      // The arrows are sent to the box, so this shows that moving through the grid leaves the
      // typed text as it was.
      QCOMPARE(p.txtBuscar->text(), QStringLiteral("leche"));
      QTest::mouseClick(p.btnAceptar, Qt::LeftButton);
    });
    QVERIFY(abierta);
    QCOMPARE(tras.size(), 5);
    QCOMPARE(actualTrasBuscar, -1);
    QCOMPARE(enfocada, QStringLiteral("50131701"));
    QCOMPARE(r, ui::mrOk);
    // The window object outlives its modal showing, so the chosen key and description can still be
    // read after it has closed.
    QCOMPARE(d.ID(), QStringLiteral("50131701"));
    QCOMPARE(d.Descripcion(), QStringLiteral("Productos de leche o mantequilla frescos"));
  }

  // Enter in an empty box does nothing at all, not even a search.
  void enterConLaCajaVaciaNoHaceNada()
  {
    Sat::MonedaBusqueda::TfrmMonedaSat d;
    bool abierta = false;
    int filas = -1;
    Abre(d, [&](TfrmBusquedaSat& p) {
      // Narrows the list to one row first. If Enter on the emptied box searched, the whole
      // catalogue would come back and the count would no longer be 1.
      Busca(p, QStringLiteral("peso mex"));
      p.txtBuscar->clear();
      QTest::keyClick(p.txtBuscar, Qt::Key_Return);
      abierta = p.isVisible();
      filas = p.lstData->model()->rowCount();
      p.reject();
    });
    QVERIFY(abierta);
    QCOMPARE(filas, 1);
  }

  // "Aceptar" with no row chosen leaves the window open; a new search forgets the row.
  void aceptarSinRenglonNoHaceNada()
  {
    Sat::PaisBusqueda::TfrmPaisSat d;
    bool abiertaSinFilas = false, abiertaTrasBuscar = false;
    const int r = Abre(d, [&](TfrmBusquedaSat& p) {
      // With no rows at all there is nothing to choose, which is the first of the two cases where
      // the button must leave the window open.
      Busca(p, QStringLiteral("zzzz"));
      QTest::mouseClick(p.btnAceptar, Qt::LeftButton);
      abiertaSinFilas = p.isVisible();
      Busca(p, QStringLiteral("mé"));   // México, Mé... : rows, none chosen yet
      // Makes a row current in the first result so that the next search has something to forget.
      // If that choice survived, the click on the button below would close the window and
      // abiertaTrasBuscar would be false.
      QTest::keyClick(p.txtBuscar, Qt::Key_Down);
      Busca(p, QStringLiteral("MÉX"));
      QTest::mouseClick(p.btnAceptar, Qt::LeftButton);
      abiertaTrasBuscar = p.isVisible();
      // The window is still open at this point, and the double click both chooses the only row and
      // accepts, which ends the modal call with mrOk.
      DobleClic(p, 0);
    });
    QVERIFY(abiertaSinFilas);
    QVERIFY(abiertaTrasBuscar);
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(d.ID(), QStringLiteral("MEX"));
    QCOMPARE(d.Descripcion(), QStringLiteral("México"));
  }

  // The regime picker searches from its button only; Enter takes the focused row.
  void regimenEnterAcepta()
  {
    Sat::RegimenFiscalBusqueda::TfrmRegimenFiscal d;
    bool abierta = false;
    int filasTrasEnter = -1;
    const int r = Abre(d, [&](TfrmBusquedaSat& p) {
      // Taken before anything is typed, as the measure for whether Enter changed the list.
      const int todas = p.lstData->model()->rowCount();
      fakes::Teclea(p.txtBuscar, QStringLiteral("confianza"));
      QTest::keyClick(p.txtBuscar, Qt::Key_Return);   // nothing focused: nothing happens
      abierta = p.isVisible();
      // Keeps the count only if Enter left it unchanged, and -1 otherwise. The later check for
      // more than one row also makes sure there was a list long enough for a search to have
      // shortened.
      filasTrasEnter = p.lstData->model()->rowCount() == todas ? todas : -1;
      QTest::mouseClick(p.btnBuscar, Qt::LeftButton);
      // The row is made current in code and the next Enter still goes to the search box, so
      // accepting depends on the grid's current row and not on which control gets the key.
      p.lstData->setCurrentIndex(p.lstData->model()->index(0, kColClave));
      QTest::keyClick(p.txtBuscar, Qt::Key_Return);
    });
    QVERIFY(abierta);
    QVERIFY(filasTrasEnter > 1);
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(d.ID(), QStringLiteral("626"));
    QCOMPARE(d.Descripcion(), QStringLiteral("Régimen Simplificado de Confianza"));
  }

  void objetoDeImpuestoEnterAcepta()
  {
    Sat::ObjetoImpuestoBusqueda::TfrmObjetoImpuesto d;
    // Without a search box the list has the focus, on its first row.
    const int r = Abre(d, [](TfrmBusquedaSat& p) {
      // One step down from the first row gives 02. Had no row been current at opening, Down would
      // have stopped on the first one and the key would be 01.
      QTest::keyClick(p.lstData, Qt::Key_Down);
      QTest::keyClick(p.lstData, Qt::Key_Return);
    });
    QCOMPARE(r, ui::mrOk);
    QCOMPARE(d.ID(), QStringLiteral("02"));
    QCOMPARE(d.Descripcion(), QStringLiteral("Sí objeto de impuesto."));
  }

  // Both ways out share one test body; the flag selects the key or the button.
  void escapeYCancelarNoEligen_data()
  {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("Cancelar") << false;
  }
  void escapeYCancelarNoEligen()
  {
    QFETCH(bool, escape);
    Sat::MonedaBusqueda::TfrmMonedaSat d;
    const int r = Abre(d, [escape](TfrmBusquedaSat& p) {
      Busca(p, QStringLiteral("peso mex"));
      // Makes a row current before leaving, so the empty key and description prove that cancelling
      // discards a choice rather than that none had been made.
      QTest::keyClick(p.txtBuscar, Qt::Key_Down);
      if (escape)
        QTest::keyClick(p.lstData, Qt::Key_Escape);
      else
        QTest::mouseClick(p.btnCancelar, Qt::LeftButton);
    });
    QCOMPARE(r, ui::mrCancel);
    QVERIFY(d.ID().isEmpty());
    QVERIFY(d.Descripcion().isEmpty());
  }

  // Each window opens where it was closed; the windows of [SatUnidades] share one place.
  void posicion()
  {
    // Filled inside the handler, because showing a window could still move it from the position it
    // was given when built.
    QPoint alAbrir;
    {
      Sat::ProductosBusqueda::TfrmProductosSat d;
      QCOMPARE(d.pos(), QPoint(100, 100));
      Abre(d, [&](TfrmBusquedaSat& p) {
        alAbrir = p.pos();
        // Moves before closing, as the position on closing is the one stored; the inner block also
        // destroys the window before config.ini is read.
        p.move(230, 170);
        p.reject();
      });
    }
    QCOMPARE(alAbrir, QPoint(100, 100));
    QCOMPARE(Config().ReadInteger(QStringLiteral("SatUnidades"), QStringLiteral("Left"), 0), 230);
    QCOMPARE(Config().ReadInteger(QStringLiteral("SatUnidades"), QStringLiteral("Top"), 0), 170);
    // Five kinds of window read the same section, so the place left by the products picker serves
    // each of them; the regime and tax object pickers still open at the default, as their own
    // sections hold nothing yet.
    for (auto c : {Catalogo::Productos, Catalogo::UsoCfdi, Catalogo::Pais, Catalogo::FormaPago, Catalogo::Moneda})
      QCOMPARE(Crea(c)->pos(), QPoint(230, 170));
    QCOMPARE(Crea(Catalogo::Regimen)->pos(), QPoint(100, 100));
    QCOMPARE(Crea(Catalogo::ObjetoImpuesto)->pos(), QPoint(100, 100));

    // Top and Left get different values so that a swap would show: Left 40 and Top 60 must become
    // QPoint(40, 60), with x first.
    Config().WriteInteger(QStringLiteral("SatRegimenFiscal"), QStringLiteral("Top"), 60);
    Config().WriteInteger(QStringLiteral("SatRegimenFiscal"), QStringLiteral("Left"), 40);
    QCOMPARE(Crea(Catalogo::Regimen)->pos(), QPoint(40, 60));
    {
      auto d = Crea(Catalogo::ObjetoImpuesto);
      Abre(*d, [](TfrmBusquedaSat& p) { p.move(15, 25); p.reject(); });
    }
    QCOMPARE(Config().ReadInteger(QStringLiteral("SatObjetoImpuesto"), QStringLiteral("Left"), 0), 15);
    QCOMPARE(Config().ReadInteger(QStringLiteral("SatObjetoImpuesto"), QStringLiteral("Top"), 0), 25);
    // Storing places under the two other sections must not disturb the shared one.
    QCOMPARE(Crea(Catalogo::Productos)->pos(), QPoint(230, 170));
  }

  void descripcionDeFormaDePago_data()
  {
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("descripcion");
    QTest::newRow("tarjeta") << "04" << "Tarjeta de crédito";
    QTest::newRow("por definir") << "99" << "Por definir";
    QTest::newRow("desconocida") << "77" << "";
    QTest::newRow("vacía") << "" << "";
    // Placed unescaped in a quoted SQL text, the apostrophe would end it early; the key has to be
    // looked up as it is and simply not be found.
    QTest::newRow("con apóstrofo") << "0'" << "";
    // A payment kind's key may be longer than any payment-form key: no form has it.
    QTest::newRow("más larga que las claves") << "001" << "";
    // Cut down to two characters this key would read 99, which exists as Por definir. The empty
    // answer shows that a long key is not shortened to fit.
    QTest::newRow("mucho más larga") << QString(400, QLatin1Char('9')) << "";
  }
  // On a window that is never shown, as the invoice keys use it.
  void descripcionDeFormaDePago()
  {
    QFETCH(QString, clave);
    QFETCH(QString, descripcion);
    // Only built, never opened: the lookup must work without the list having been shown, and an
    // unknown key must give an empty text with no message box, which the empty dialog record
    // confirms.
    Sat::FormaPagoBusqueda::TfrmFormaPagoSat d;
    QCOMPARE(d.getDescripcion(clave), descripcion);
    QVERIFY(!d.IsShowing());
    QVERIFY(DialogTester::records().isEmpty());
  }

  void elTextoDeBusqueda_data()
  {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("minúsculas") << "leche" << "LECHE";
    QTest::newRow("acentos y eñe") << " crédito ñu " << "CRÉDITO ÑU";
    // The wildcards come back unchanged, so this function only trims and capitalises; making them
    // literal for the search is not part of its result.
    QTest::newRow("signos quedan") << "d'ivoire_%" << "D'IVOIRE_%";
    QTest::newRow("vacío") << "   " << "";
  }
  void elTextoDeBusqueda()
  {
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    // Called on the class itself, so the conversion needs neither a window nor a catalogue.
    QCOMPARE(TfrmBusquedaSat::TextoBusqueda(texto), esperado);
  }
};

TOLVAR_TEST_MAIN(TestSatBusquedas)
#include "tst_SatBusquedas.moc"
