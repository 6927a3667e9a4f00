// Taxes in memory: what a copy carries, what the owning list keeps, and the errors of a
// bad position or a foreign item.
#include "support/TestEnv.h"

#include "catalogue/ImpuestosTypes.h"

using ImpuestosTypes::EImpuestosError;
using ImpuestosTypes::TImpuesto;
using ImpuestosTypes::TImpuestosManager;
using money::Currency;

namespace {

// Builds a tax inside the list, which owns it: the pointer returned is for looking at the item,
// not for deleting it. The Guid comes from the key, so key 1 gets "{G-1}", and the percentage has
// to be text that parses.
TImpuesto* agrega(TImpuestosManager& m, int clave, const QString& nombre, const QString& porcentaje,
                  const QString& claveSat = QStringLiteral("002"))
{
  TImpuesto* i = m.Add();
  i->SetClave(clave);
  i->SetNombre(nombre);
  i->SetImpuesto(*Currency::parse(porcentaje));
  i->SetClaveSat(claveSat);
  i->SetTipoFactor(QStringLiteral("Tasa"));
  i->SetGuid(QStringLiteral("{G-%1}").arg(clave));
  return i;
}

// Gives the names in list order, so one comparison checks which items are there and where.
QStringList nombres(const TImpuestosManager& m)
{
  QStringList r;
  for (int i = 0; i < m.Count(); ++i) r << m.Items(i)->Nombre();
  return r;
}

} // namespace

class TestImpuestosTypes : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void nuevoImpuestoNoEstaGuardado()
  {
    const TImpuesto i;
    // -1 marks a tax that has no row yet, while the amounts start at zero and the texts empty.
    QCOMPARE(i.Clave(), -1);
    QVERIFY(i.Nombre().isEmpty());
    QVERIFY(i.ImporteImpuesto().isZero());
    QVERIFY(i.Impuesto().isZero());
    QVERIFY(i.Guid().isEmpty());
  }

  // A tax picked for an article or a line is the same tax; the row's Guid stays the target's.
  void assignCopiaTodoMenosGuid()
  {
    // Each field gets a value that differs from that of a new tax, so a field that Assign() left
    // out would show.
    TImpuesto origen;
    origen.SetClave(7);
    origen.SetNombre(QStringLiteral("IEPS8"));
    origen.Tag = 3;
    origen.SetClaveSat(QStringLiteral("003"));
    origen.SetImpuesto(*Currency::parse(QStringLiteral("8.5")));
    origen.SetTipoFactor(QStringLiteral("Cuota"));
    origen.SetImporteImpuesto(*Currency::parse(QStringLiteral("1.2345")));
    origen.SetGuid(QStringLiteral("{ORIGEN}"));

    TImpuesto destino;
    destino.SetGuid(QStringLiteral("{DESTINO}"));
    destino.Assign(origen);
    QCOMPARE(destino.Clave(), 7);
    QCOMPARE(destino.Nombre(), QStringLiteral("IEPS8"));
    QCOMPARE(destino.Tag, 3);
    QCOMPARE(destino.ClaveSat(), QStringLiteral("003"));
    // raw() counts ten-thousandths: 8.5 is 85000 and 1.2345 is 12345, so no decimal is lost in the
    // copy.
    QCOMPARE(destino.Impuesto().raw(), 85000);
    QCOMPARE(destino.TipoFactor(), QStringLiteral("Cuota"));
    QCOMPARE(destino.ImporteImpuesto().raw(), 12345);
    QCOMPARE(destino.Guid(), QStringLiteral("{DESTINO}"));

    // The cast chooses the overload that takes a pointer. Assigning null does nothing, and the key
    // stays at 7.
    destino.Assign(static_cast<const TImpuesto*>(nullptr));
    QCOMPARE(destino.Clave(), 7);
  }

  // Assigning a list adds to what the target already holds and doesn't replace it, so IVA0 stays
  // first.
  void assignDeListaAgregaCopias()
  {
    TImpuestosManager origen;
    agrega(origen, 1, QStringLiteral("IVA16"), QStringLiteral("16"));
    agrega(origen, 2, QStringLiteral("IEPS8"), QStringLiteral("8"), QStringLiteral("003"));
    TImpuestosManager destino;
    agrega(destino, 9, QStringLiteral("IVA0"), QStringLiteral("0"));

    destino.Assign(origen);
    QCOMPARE(nombres(destino), (QStringList{"IVA0", "IVA16", "IEPS8"}));
    // Copies, not the same objects: the source may go.
    QVERIFY(destino.Items(1) != origen.Items(0));
    QCOMPARE(destino.Items(1)->Impuesto().raw(), 160000);
    // The source item has the Guid "{G-1}", but its copy is a new item and starts without one.
    QVERIFY(destino.Items(1)->Guid().isEmpty());
    // Empties the source before the copy is read, which would fail if the two lists shared their
    // items.
    origen.Clear();
    QCOMPARE(destino.Items(2)->Nombre(), QStringLiteral("IEPS8"));

    // Onto itself or from nothing: unchanged.
    destino.Assign(destino);
    destino.Assign(static_cast<const TImpuestosManager*>(nullptr));
    // Still three: adding its own items would have made six, or never ended if the loop followed
    // the growing count.
    QCOMPARE(destino.Count(), 3);
  }

  void deleteConIndiceIncorrecto_data()
  {
    QTest::addColumn<int>("indice");
    QTest::newRow("negativo") << -1;
    // With two items the valid positions are 0 and 1, so 2 is the first one past the end.
    QTest::newRow("igual a Count") << 2;
    QTest::newRow("mayor") << 10;
  }
  void deleteConIndiceIncorrecto()
  {
    QFETCH(int, indice);
    TImpuestosManager m;
    agrega(m, 1, QStringLiteral("A"), QStringLiteral("1"));
    agrega(m, 2, QStringLiteral("B"), QStringLiteral("2"));
    try {
      m.Delete(indice);
      QFAIL("no error");
    } catch (const EImpuestosError& e) {
      QCOMPARE(e.message(), QStringLiteral("El Indice es incorrecto"));
    }
    // The error must come before anything is removed.
    QCOMPARE(nombres(m), (QStringList{"A", "B"}));
  }

  void removeDeUnElementoAjeno()
  {
    TImpuestosManager m;
    agrega(m, 1, QStringLiteral("A"), QStringLiteral("1"));
    // Lives on the stack and belongs to no list, so Remove() must look for it by address, not find
    // it, and leave it alone.
    TImpuesto ajeno;
    try {
      m.Remove(&ajeno);
      QFAIL("no error");
    } catch (const EImpuestosError& e) {
      QCOMPARE(e.message(), QStringLiteral("No se encontró el elemento"));
    }
    QCOMPARE(m.Count(), 1);
  }

  void removeYDeleteQuitanElElemento()
  {
    TImpuestosManager m;
    TImpuesto* a = agrega(m, 1, QStringLiteral("A"), QStringLiteral("1"));
    TImpuesto* b = agrega(m, 2, QStringLiteral("B"), QStringLiteral("2"));
    agrega(m, 3, QStringLiteral("C"), QStringLiteral("3"));
    QCOMPARE(m.IndexOf(b), 1);
    m.Remove(b);
    QCOMPARE(nombres(m), (QStringList{"A", "C"}));
    // After Remove() the pointer serves just as an address to look for and must not be followed.
    QCOMPARE(m.IndexOf(b), -1);
    // The position is asked for again at the moment of deleting, since each removal moves the
    // later items down by one.
    m.Delete(m.IndexOf(a));
    QCOMPARE(nombres(m), (QStringList{"C"}));
  }

  // The grid's focused item must never outlive the item it points at.
  void quitarElEnfocadoLoOlvida()
  {
    TImpuestosManager m;
    agrega(m, 1, QStringLiteral("A"), QStringLiteral("1"));
    TImpuesto* b = agrega(m, 2, QStringLiteral("B"), QStringLiteral("2"));
    m.SetFocusedItem(b);
    m.Delete(0);
    // Deleting A moves B from position 1 to 0. The focus is kept as a pointer to the item and not
    // as a position, so it still names B.
    QCOMPARE(m.FocusedItem(), b);
    m.Remove(b);
    QCOMPARE(m.FocusedItem(), nullptr);

    agrega(m, 3, QStringLiteral("C"), QStringLiteral("3"));
    m.SetFocusedItem(m.Items(0));
    // Clear() has to forget the focus too, as it takes away the item without going through a
    // Remove() from here.
    m.Clear();
    QCOMPARE(m.FocusedItem(), nullptr);
    QCOMPARE(m.Count(), 0);
  }

  void addConElementoLoAdopta()
  {
    TImpuestosManager m;
    auto propio = std::make_unique<TImpuesto>();
    propio->SetNombre(QStringLiteral("IVA16"));
    // The address is noted before the move, which leaves propio empty. Getting the same address
    // back shows that the list took the object itself and made no copy.
    TImpuesto* crudo = propio.get();
    QCOMPARE(m.Add(std::move(propio)), crudo);
    QCOMPARE(m.IndexOf(crudo), 0);
  }

  void findByClave()
  {
    TImpuestosManager m;
    agrega(m, 4, QStringLiteral("IVA16"), QStringLiteral("16"));
    TImpuesto* ieps = agrega(m, 6, QStringLiteral("IEPS8"), QStringLiteral("8"), QStringLiteral("003"));
    QCOMPARE(m.FindByClave(6), ieps);
    // 5 lies between the two keys in the list, so this asks for an exact match; a key that isn't
    // there gives null and not an error.
    QCOMPARE(m.FindByClave(5), nullptr);
  }

  void nombreTipoImpuesto_data()
  {
    QTest::addColumn<QString>("claveSat");
    QTest::addColumn<QString>("tipo");
    QTest::newRow("IVA") << "002" << "IVA";
    QTest::newRow("IEPS") << "003" << "IEPS";
    QTest::newRow("sin impuesto") << "000" << "INDEFINIDO";
    // Only 002 and 003 have a name here. ISR's code gets INDEFINIDO just as an empty one does, so
    // callers get a text whatever the code.
    QTest::newRow("ISR") << "001" << "INDEFINIDO";
    QTest::newRow("vacío") << "" << "INDEFINIDO";
  }
  void nombreTipoImpuesto()
  {
    QFETCH(QString, claveSat);
    QFETCH(QString, tipo);
    QCOMPARE(ImpuestosTypes::NombreTipoImpuesto(claveSat), tipo);
  }
};

TOLVAR_TEST_MAIN(TestImpuestosTypes)
#include "tst_ImpuestosTypes.moc"
