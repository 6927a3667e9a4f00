// The SAT catalogue rows and their owning lists: the list errors, copies that append and stay
// independent, and what each row's Assign leaves behind.
#include "support/TestEnv.h"

#include "catalogue/sat/FormaPagoModelo.h"
#include "catalogue/sat/MonedaModelo.h"
#include "catalogue/sat/PaisModelo.h"
#include "catalogue/sat/ProductosModelo.h"
#include "catalogue/sat/UsoCfdiModelo.h"
#include "catalogue/sat/ObjetoImpuestoModelo.h"
#include "catalogue/sat/RegimenFiscalModelo.h"

using Sat::Lista::ESatLista;

namespace {

// Builds a row with its three common fields set, so the id alone fixes the text: "A" gives
// "Descripción A". It works for a row type that has these three setters and can be returned by
// value.
template <class TItem>
TItem Fila(const QString& id, int tag)
{
  TItem i;
  i.SetId(id);
  i.SetDescripcion(QStringLiteral("Descripción ") + id);
  i.SetTag(tag);
  return i;
}

// Copies a row the way the pickers' lists do and answers (id, descripción, tag) of the copy.
template <class TItem>
std::tuple<QString, QString, int> Copia(const TItem& origen)
{
  TItem destino;
  // The target starts with a tag of its own, so the tag read afterwards tells what Assign did: 7
  // means the source's tag came over, -5 means the target kept its own.
  destino.SetTag(-5);
  destino.Assign(origen);
  return {destino.Id(), destino.Descripcion(), destino.Tag()};
}

// Turns a name from the data table into a row type, since a template argument cannot be picked
// from a string at run time. The last return takes whatever name did not match, which is how
// "objeto" gets there; a misspelt name would land there too.
std::tuple<QString, QString, int> CopiaDe(const QString& clase)
{
  if (clase == QStringLiteral("producto")) return Copia(Fila<Sat::ProductosModelo::TProductoItem>("A", 7));
  if (clase == QStringLiteral("régimen")) return Copia(Fila<Sat::RegimenFiscalModelo::TRegimenItem>("A", 7));
  if (clase == QStringLiteral("uso")) return Copia(Fila<Sat::UsoCfdiModelo::TUsoCfdiItem>("A", 7));
  if (clase == QStringLiteral("país")) return Copia(Fila<Sat::PaisModelo::TPaisItem>("A", 7));
  if (clase == QStringLiteral("forma de pago")) return Copia(Fila<Sat::FormaPagoModelo::TFormaPagoItem>("A", 7));
  if (clase == QStringLiteral("moneda")) return Copia(Fila<Sat::MonedaModelo::TMonedaItem>("A", 7));
  return Copia(Fila<Sat::ObjetoImpuestoModelo::TObjetoImpuestoItem>("A", 7));
}

} // namespace

// Each slot builds its own managers and rows, so the cases share no state and do not depend on
// their order.
class TestSatListas : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void erroresDeLaLista()
  {
    Sat::ProductosModelo::TProductosSatManager lista, otra;
    lista.Add()->SetId(QStringLiteral("1"));
    lista.Add()->SetId(QStringLiteral("2"));
    // With two rows the valid indexes are 0 and 1, so these are the nearest bad ones on either
    // side.
    for (int malo : {-1, 2}) {
      try {
        lista.Delete(malo);
        QFAIL("Delete with a bad index must raise");
      } catch (const ESatLista& e) {
        QCOMPARE(e.message(), QStringLiteral("El Indice es incorrecto"));
      }
    }
    try {
      // The new row belongs to otra, so lista must refuse it and leave its own two rows as they
      // were.
      lista.Remove(otra.Add());
      QFAIL("Remove of a foreign item must raise");
    } catch (const ESatLista& e) {
      QCOMPARE(e.message(), QStringLiteral("No se encontró el elemento"));
    }
    QCOMPARE(lista.Count(), 2);
    // Removing by pointer closes the gap: row "2" moves from index 1 to index 0.
    lista.Remove(lista.Items(0));
    QCOMPARE(lista.Count(), 1);
    QCOMPARE(lista.Items(0)->Id(), QStringLiteral("2"));
  }

  // The pickers forget the chosen row whenever the list is refilled or the row goes.
  void vaciarOlvidaElEnfocado()
  {
    Sat::PaisModelo::TPaisSatManager lista;
    lista.Add()->SetId(QStringLiteral("MEX"));
    lista.Add()->SetId(QStringLiteral("USA"));
    lista.SetFocusedItem(lista.Items(1));
    // The focus is on USA at index 1. Deleting MEX moves USA to index 0, and the focus must follow
    // the row, not the old index.
    lista.Delete(0);
    QCOMPARE(lista.FocusedItem(), lista.Items(0));
    lista.Delete(0);
    QCOMPARE(lista.FocusedItem(), nullptr);
    lista.Add();
    lista.SetFocusedItem(lista.Items(0));
    lista.Clear();
    QCOMPARE(lista.Count(), 0);
    QCOMPARE(lista.FocusedItem(), nullptr);
  }

  void asignarAgregaCopias()
  {
    Sat::MonedaModelo::TMonedaSatManager origen, destino;
    for (const char* id : {"MXN", "USD", "EUR"}) origen.Add()->SetId(QString::fromLatin1(id));
    destino.Add()->SetId(QStringLiteral("ARS"));
    // Assign appends, so ARS stays first and the three copies follow in the source's order.
    destino.Assign(origen);
    destino.Assign(destino);   // itself: nothing
    QStringList ids;
    for (int i = 0; i < destino.Count(); ++i) ids << destino.Items(i)->Id();
    QCOMPARE(ids, (QStringList{"ARS", "MXN", "USD", "EUR"}));
    // Renaming and then clearing the source proves the copies are separate rows: a shared one
    // would read XXX or be gone.
    origen.Items(0)->SetId(QStringLiteral("XXX"));
    origen.Clear();
    QCOMPARE(destino.Items(1)->Id(), QStringLiteral("MXN"));
  }

  // The tag column is the tag expected in the copy: 7 where that row type's Assign copies it, -5
  // where it leaves the target's.
  void copiaDeUnRenglon_data()
  {
    QTest::addColumn<QString>("clase");
    QTest::addColumn<int>("tag");
    QTest::newRow("producto") << "producto" << -5;
    QTest::newRow("régimen") << "régimen" << -5;
    QTest::newRow("uso") << "uso" << 7;
    QTest::newRow("país") << "país" << 7;
    QTest::newRow("forma de pago") << "forma de pago" << 7;
    QTest::newRow("moneda") << "moneda" << -5;
    QTest::newRow("objeto") << "objeto" << -5;
  }
  void copiaDeUnRenglon()
  {
    QFETCH(QString, clase);
    QFETCH(int, tag);
    const auto [id, descripcion, tagCopia] = CopiaDe(clase);
    QCOMPARE(id, QStringLiteral("A"));
    QCOMPARE(descripcion, QStringLiteral("Descripción A"));
    QCOMPARE(tagCopia, tag);
  }

  // The receiver regimes of a use and the decimals of a currency stay with their own row.
  void camposQueNoSeCopian()
  {
    Sat::UsoCfdiModelo::TUsoCfdiItem uso, copiaUso;
    uso.SetId(QStringLiteral("G03"));
    uso.SetAplicaparatipopersonamoral(QStringLiteral("Sí"));
    uso.SetRegimenFiscalReceptor(QStringLiteral("601, 603"));
    // Set before Assign, so an untouched field can be told from one that was overwritten with
    // "601, 603".
    copiaUso.SetRegimenFiscalReceptor(QStringLiteral("616"));
    copiaUso.Assign(uso);
    QCOMPARE(copiaUso.Aplicaparatipopersonamoral(), QStringLiteral("Sí"));
    QCOMPARE(copiaUso.RegimenFiscalReceptor(), QStringLiteral("616"));

    Sat::MonedaModelo::TMonedaItem moneda, copiaMoneda;
    moneda.SetId(QStringLiteral("MXN"));
    moneda.SetDecimales(QStringLiteral("2"));
    copiaMoneda.Assign(moneda);
    QCOMPARE(copiaMoneda.Id(), QStringLiteral("MXN"));
    QVERIFY(copiaMoneda.Decimales().isEmpty());

    Sat::FormaPagoModelo::TFormaPagoItem forma, copiaForma;
    forma.SetBancarizado(QStringLiteral("Sí"));
    forma.SetNombredelbancoemisordelacuentaordenanteencasodeextranjero(QStringLiteral("Opcional"));
    copiaForma.Assign(forma);
    QCOMPARE(copiaForma.Bancarizado(), QStringLiteral("Sí"));
    QCOMPARE(copiaForma.Nombredelbancoemisordelacuentaordenanteencasodeextranjero(), QStringLiteral("Opcional"));
  }
};

TOLVAR_TEST_MAIN(TestSatListas)
#include "tst_SatListas.moc"
