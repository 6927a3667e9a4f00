// What every query window is built from: where Enter goes (search, choose, or the open
// calendar's own date) and the criteria rows that show their inputs only while ticked.
#include "support/TestEnv.h"
#include "support/Ventanas.h"

#include "core/controls/ConsultasComun.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

namespace {

// A search tab as the windows build it: a criteria group holding a text field and a date
// picker whose drop-down calendar already exists (the sales query opens it to watch it close),
// and a result list.
struct TVentana {
  QWidget tab;
  QGroupBox* criterios = new QGroupBox(QStringLiteral("Buscar"), &tab);
  QLineEdit* texto = ConsultasComun::Campo(criterios, "txtTexto");
  QDateTimeEdit* fecha = ConsultasComun::Fecha(criterios, "dtInicio");
  QStandardItemModel modelo{2, 1};
  QTreeView* lista = ConsultasComun::CreaLista(&tab, "lstFilas", &modelo);
  int busquedas = 0;
  int selecciones = 0;

  TVentana() {
    QVERIFY(fecha->calendarWidget());
    ConsultasComun::TeclaEnter(&tab, {criterios}, lista, [this] { ++busquedas; }, [this] { ++selecciones; });
  }
  // The calendar's day grid, which holds the focus while the drop-down is open.
  QWidget* diasDelCalendario() const {
    QCalendarWidget* cal = fecha->calendarWidget();
    for (QWidget* w : cal->findChildren<QWidget*>())
      if (w->focusPolicy() != Qt::NoFocus && qobject_cast<QAbstractItemView*>(w)) return w;
    return cal;
  }
};

} // namespace

class TestConsultasComun : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void enter_data() {
    QTest::addColumn<QString>("donde");
    QTest::addColumn<int>("busquedas");
    QTest::addColumn<int>("selecciones");
    QTest::newRow("a criterion's field searches") << QStringLiteral("texto") << 1 << 0;
    QTest::newRow("the date picker searches") << QStringLiteral("fecha") << 1 << 0;
    QTest::newRow("the result list chooses") << QStringLiteral("lista") << 0 << 1;
    // Enter in the open calendar picks the day there: it neither searches nor chooses.
    QTest::newRow("the open calendar keeps its Enter") << QStringLiteral("calendario") << 0 << 0;
  }

  void enter() {
    QFETCH(QString, donde);
    QFETCH(int, busquedas);
    QFETCH(int, selecciones);
    TVentana v;
    QWidget* destino = donde == QLatin1String("texto")   ? static_cast<QWidget*>(v.texto)
                       : donde == QLatin1String("fecha") ? static_cast<QWidget*>(v.fecha)
                       : donde == QLatin1String("lista") ? static_cast<QWidget*>(v.lista)
                                                         : v.diasDelCalendario();
    QTest::keyClick(destino, Qt::Key_Return);
    QCOMPARE(v.busquedas, busquedas);
    QCOMPARE(v.selecciones, selecciones);
  }

  // A criterion with several inputs in line (a missing one left out) shows them only while
  // ticked; ticking puts the focus on its first input and chooses the first entry of a list
  // nothing is chosen in.
  void criterioMuestraSusEntradas() {
    QWidget w;
    auto* g = new QGridLayout(&w);
    int fila = 0;
    QCheckBox* chk = ConsultasComun::Casilla(&w, "chkCaja", QStringLiteral("Caja:"));
    auto* desde = new QLabel(QStringLiteral("Desde:"), &w);
    QLineEdit* ini = ConsultasComun::Campo(&w, "txtCajaIni");
    auto* combo = new QComboBox(&w);
    combo->addItems({QStringLiteral("A"), QStringLiteral("B")});
    combo->setCurrentIndex(-1);
    ConsultasComun::FilaCriterio(g, fila, chk, {desde, ini, nullptr, combo}, ini, combo);
    QCOMPARE(fila, 1);
    testenv::muestra(&w);
    for (QWidget* e : {static_cast<QWidget*>(desde), static_cast<QWidget*>(ini), static_cast<QWidget*>(combo)})
      QVERIFY(!e->isVisible());
    chk->setChecked(true);
    for (QWidget* e : {static_cast<QWidget*>(desde), static_cast<QWidget*>(ini), static_cast<QWidget*>(combo)})
      QVERIFY(e->isVisible());
    QCOMPARE(combo->currentIndex(), 0);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(ini));
    chk->setChecked(false);
    QVERIFY(!ini->isVisible());
  }
};

TOLVAR_TEST_MAIN(TestConsultasComun)
#include "tst_ConsultasComun.moc"
