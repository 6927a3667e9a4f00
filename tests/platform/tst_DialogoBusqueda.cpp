// What the search dialogs share: their steps on showing, closing and Escape, the result a
// rejection closes with, Enter that chooses while the list has the focus, and the arrows typed
// in a search box that move through the list.
#include "support/TestEnv.h"

#include "platform/ui/DialogoBusqueda.h"
#include "platform/ui/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct TFila {
  QString Nombre;
};

// The name, then its length aligned right.
class TModelo : public ui::TModeloFilas<TFila> {
public:
  TModelo() : TModeloFilas(2) {}
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const char* const titulos[] = {"Nombre", "Largo"};
    return ui::TituloColumna(titulos, section, orientation, role);
  }

protected:
  QVariant Celda(const TFila& fila, int columna) const override {
    return columna == 0 ? QVariant(fila.Nombre) : QVariant(int(fila.Nombre.size()));
  }
  bool ADerecha(int columna) const override { return columna == 1; }
};

class TDialogo : public ui::TDialogoBusqueda {
public:
  explicit TDialogo(bool rechazoEsCancel) : TDialogoBusqueda(nullptr) {
    txtBusca = new QLineEdit(this);
    lista = new ui::TListaEleccion(this);
    lista->setModel(&modelo);
    btnBuscar = new QPushButton(QStringLiteral("Buscar"), this);
    btnElegir = new QPushButton(QStringLiteral("Elegir"), this);
    auto* l = new QVBoxLayout(this);
    for (QWidget* w : {static_cast<QWidget*>(txtBusca), static_cast<QWidget*>(lista),
                       static_cast<QWidget*>(btnBuscar), static_cast<QWidget*>(btnElegir)})
      l->addWidget(w);
    btnBuscar->setDefault(true);
    AsignaPasos({[this] { ++mostrado; }, [this] { ++cerrado; },
                 [this] {
                   ++cancelado;
                   done(ui::mrCancel);
                 },
                 rechazoEsCancel});
    EnterEligeEnLista(lista, btnBuscar, btnElegir);
    FlechasALista({txtBusca}, lista);
    std::vector<std::unique_ptr<TFila>> filas;
    for (const char* n : {"UNO", "DOS", "TRES"}) filas.push_back(std::make_unique<TFila>(TFila{QLatin1String(n)}));
    modelo.Asigna(std::move(filas));
  }

  void Cierra(int resultado) { done(resultado); }

  TModelo modelo;
  QLineEdit* txtBusca = nullptr;
  ui::TListaEleccion* lista = nullptr;
  QPushButton* btnBuscar = nullptr;
  QPushButton* btnElegir = nullptr;
  int mostrado = 0;
  int cerrado = 0;
  int cancelado = 0;
};

} // namespace

class TestDialogoBusqueda : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void pasosDeUnaVezMostrado_data() {
    QTest::addColumn<bool>("rechazoEsCancel");
    QTest::addColumn<int>("rechazo");
    QTest::newRow("rechazo como Cancel") << true << ui::mrCancel;
    QTest::newRow("rechazo tal cual") << false << int(QDialog::Rejected);
  }
  void pasosDeUnaVezMostrado() {
    QFETCH(bool, rechazoEsCancel);
    QFETCH(int, rechazo);
    ui::DialogTester::clear();
    TDialogo d(rechazoEsCancel);
    // Closing a dialog never shown runs no closing step.
    d.Cierra(ui::mrOk);
    QCOMPARE(d.cerrado, 0);

    // Nothing queued: the service rejects the dialog once it is on screen.
    QCOMPARE(ui::ExecModal(d), rechazo);
    QCOMPARE(d.mostrado, 1);
    QCOMPARE(d.cerrado, 1);
    QCOMPARE(d.cancelado, 0);

    // Escape runs the dialog's own cancel step, which closes with Cancel either way.
    ui::DialogTester::queueModal([](QDialog& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); });
    QCOMPARE(ui::ExecModal(d), ui::mrCancel);
    QCOMPARE(d.mostrado, 2);
    QCOMPARE(d.cerrado, 2);
    QCOMPARE(d.cancelado, 1);
  }

  void filasPropias() {
    TDialogo d(true);
    const TModelo& m = d.modelo;
    QCOMPARE(m.rowCount(), 3);
    QCOMPARE(m.columnCount(), 2);
    QCOMPARE(m.index(2, 0).data().toString(), QStringLiteral("TRES"));
    QCOMPARE(m.index(2, 1).data().toInt(), 4);
    QVERIFY(!m.index(2, 0).data(Qt::TextAlignmentRole).isValid());
    QCOMPARE(m.index(2, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Largo"));
    QVERIFY(!m.headerData(2, Qt::Horizontal, Qt::DisplayRole).isValid());
    QVERIFY(!m.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    // Taking a row out keeps the others in order; a row that is not there changes nothing.
    d.modelo.Quita(0);
    d.modelo.Quita(7);
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.Item(0)->Nombre, QStringLiteral("DOS"));
    QVERIFY(!m.Item(2));
    d.modelo.Clear();
    QVERIFY(m.Items().empty());
  }

  void enterEligeSoloEnLaLista() {
    TDialogo d(true);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QApplication::setActiveWindow(&d);
    d.lista->setFocus();
    QTRY_VERIFY(d.btnElegir->isDefault());
    QVERIFY(!d.btnBuscar->isDefault());
    // The list took no row as current on its own.
    QVERIFY(!d.lista->currentIndex().isValid());
    d.txtBusca->setFocus();
    QTRY_VERIFY(d.btnBuscar->isDefault());
    QVERIFY(!d.btnElegir->isDefault());
  }

  void flechasMuevenLaLista() {
    TDialogo d(true);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QApplication::setActiveWindow(&d);
    d.txtBusca->setFocus();
    d.lista->setCurrentIndex(d.modelo.index(0, 0));
    QTest::keyClicks(d.txtBusca, QStringLiteral("DO"));
    QTest::keyClick(d.txtBusca, Qt::Key_Down);
    QCOMPARE(d.lista->currentIndex().row(), 1);
    QTest::keyClick(d.txtBusca, Qt::Key_Down);
    QTest::keyClick(d.txtBusca, Qt::Key_Up);
    QCOMPARE(d.lista->currentIndex().row(), 1);
    // The box keeps its text and the focus.
    QCOMPARE(d.txtBusca->text(), QStringLiteral("DO"));
    QVERIFY(d.txtBusca->hasFocus());
  }
};

TOLVAR_TEST_MAIN(TestDialogoBusqueda)
#include "tst_DialogoBusqueda.moc"
