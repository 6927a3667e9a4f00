// The in-place editor of a money cell, as the kit grid of the article window uses it on its
// quantity column: the box over the cell, Enter and Escape, the typed text handed to the grid.
#include "support/TestEnv.h"

#include "platform/money/Currency.h"
#include "platform/ui/PropertyEditLink.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

using money::Currency;
using ui::TPropertyEditLink;

namespace {

Currency c(const char* texto) {
  return *Currency::parse(QString::fromLatin1(texto));
}

} // namespace

class TestPropertyEditLink : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void editorDeCantidad() {
    QStandardItemModel modelo(2, 7);
    modelo.setData(modelo.index(0, 4), qlonglong(c("1.5").raw()), Qt::EditRole);
    QTableView vista;
    vista.setModel(&modelo);
    vista.resize(600, 200);
    vista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&vista));

    QStringList recibidos;
    QList<bool> terminos;
    TPropertyEditLink link(4, QStringLiteral("edtCantidadJuego"),
                           [&](const QModelIndex& i, const QString& t) { recibidos << QString::number(i.row()) + t; },
                           [&](bool aceptar) { terminos << aceptar; });
    QVERIFY(link.PrepareEdit(&vista, modelo.index(0, 4), 4));
    QVERIFY(link.Edit());
    QCOMPARE(link.Edit()->text(), QStringLiteral("1.50"));
    link.SetBounds(vista.visualRect(modelo.index(0, 4)));
    QCOMPARE(link.GetBounds().right(), vista.visualRect(modelo.index(0, 4)).right());
    QVERIFY(link.BeginEdit());
    QVERIFY(link.Edit()->isVisible());
    link.Edit()->selectAll();
    QTest::keyClicks(link.Edit(), QStringLiteral("2"));
    QTest::keyClick(link.Edit(), Qt::Key_Return);
    QCOMPARE(terminos, QList<bool>{true});  // Enter asks the grid to end the edit
    QVERIFY(link.EndEdit());
    QCOMPARE(recibidos, QStringList{QStringLiteral("02")});
    QVERIFY(!link.Edit()->isVisible());

    // Escape cancels: nothing reaches the grid's rule.
    QVERIFY(link.PrepareEdit(&vista, modelo.index(0, 4), 4));
    QVERIFY(link.BeginEdit());
    QTest::keyClick(link.Edit(), Qt::Key_Escape);
    QCOMPARE(terminos, (QList<bool>{true, false}));
    QVERIFY(link.CancelEdit());
    QCOMPARE(recibidos.size(), 1);

    // Any other column has no edit box.
    QVERIFY(link.PrepareEdit(&vista, modelo.index(0, 3), 3));
    QVERIFY(!link.Edit());
    QVERIFY(link.EndEdit());
    QCOMPARE(recibidos.size(), 1);
  }
};

TOLVAR_TEST_MAIN(TestPropertyEditLink)
#include "tst_PropertyEditLink.moc"
