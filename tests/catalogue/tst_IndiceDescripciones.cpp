// The description index against the engine itself: the keys it names must be exactly those
// "desc_larga LIKE '%word%'" finds, for awkward texts and after every kind of change the
// program makes to the articles once the index was loaded.
#include "support/TestEnv.h"

#include "catalogue/IndiceDescripciones.h"
#include "platform/db/ZQuery.h"

using IndiceDescripciones::Candidatos;

namespace {

std::vector<int> ordenadas(QList<int> claves) {
  std::sort(claves.begin(), claves.end());
  return std::vector<int>(claves.begin(), claves.end());
}

// Descriptions added to the demo shop for the cases; null: no description.
const char* const kDescripciones[] = {
    "ZZ CAF\xC3\x89 SOLUBLE",          // É precomposed
    "ZZ CAFE\xCC\x81 DE OLLA",         // E followed by the combining acute accent
    "zz caf\xC3\xA9 molido",           // lower case
    "ZZ PI\xC3\x91" "A EN ALMIBAR",    // Ñ
    "ZZ ROBLE D\xC2\xB4" "AGUA",       // acute accent as the picker writes quotes
    "ZZ PLAYERA 100% ALGODON",
    "ZZ CABLE A_B",
    "ZZ CABLE AXB",
    "ZZ FIN CON ESPACIOS   ",
    nullptr,
};

} // namespace

class TestIndiceDescripciones : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  // The connection the index reads through, as the picker's; otra_ is another window's or
  // worker's connection.
  std::unique_ptr<db::TZConnection> conn_;
  std::unique_ptr<db::TZConnection> otra_;

  static int inserta(db::TZConnection& conn, const QVariant& desc) {
    db::TZQuery q(&conn);
    q.SQL.setText(QStringLiteral("INSERT INTO articulos (desc_corta, desc_larga, tipo, estatus) VALUES ('ZZ', :d, 3, 'A') RETURNING clave"));
    q.ParamByName(QStringLiteral("d")).setValue(desc);
    q.Open();
    return q.Fields(0).AsInteger();
  }
  static void ejecuta(db::TZConnection& conn, const QString& sql, const QVariantList& valores = {}) {
    db::TZQuery q(&conn);
    q.SQL.setText(sql);
    for (int i = 0; i < valores.size(); ++i) q.Params(i).setValue(valores[i]);
    q.ExecSQL();
  }
  // What the engine answers for the words.
  std::vector<int> motor(const QStringList& palabras) {
    QStringList condiciones;
    for (int i = 0; i < palabras.size(); ++i) condiciones << QStringLiteral("desc_larga LIKE :p%1").arg(i);
    db::TZQuery q(otra_.get());
    q.SQL.setText(QStringLiteral("SELECT clave FROM articulos WHERE ") + condiciones.join(QStringLiteral(" AND ")));
    for (int i = 0; i < palabras.size(); ++i) q.Params(i).setAsString(QLatin1Char('%') + palabras[i] + QLatin1Char('%'));
    q.Open();
    QList<int> claves;
    for (q.First(); !q.Eof(); q.Next()) claves << q.Fields(0).AsInteger();
    return ordenadas(claves);
  }
  std::vector<int> indice(const QStringList& palabras, int limite = 100000) {
    const auto r = Candidatos(*conn_, palabras, limite);
    if (!r) {
      qWarning("the index gave no answer for %s", qPrintable(palabras.join(QLatin1Char('|'))));
      return {-1};
    }
    return *r;
  }

private Q_SLOTS:
  void init() {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    conn_ = folder_->connect();
    otra_ = folder_->connect();
    for (const char* d : kDescripciones) inserta(*otra_, d ? QVariant(QString::fromUtf8(d)) : QVariant());
    IndiceDescripciones::SetHabilitado(true);
  }
  void cleanup() {
    IndiceDescripciones::PausaCargas(false);
    IndiceDescripciones::EsperaCargas();
    IndiceDescripciones::SetHabilitado(true);
    otra_.reset();
    conn_.reset();
    folder_.reset();
  }

  // --- The same keys as the engine ------------------------------------------------

  void sameKeysAsTheEngine_data() {
    QTest::addColumn<QStringList>("palabras");
    QTest::newRow("one word") << QStringList{"SOLUBLE"};
    QTest::newRow("words in any order") << QStringList{"ALMIBAR", "ZZ PI"};
    QTest::newRow("precomposed accent") << QStringList{"CAF\u00C9"};
    QTest::newRow("combining accent") << QStringList{"CAFE\u0301"};
    QTest::newRow("case matters") << QStringList{"caf\u00E9"};
    QTest::newRow("letter with tilde") << QStringList{"PI\u00D1A"};
    QTest::newRow("acute accent") << QStringList{"D\u00B4AGUA"};
    QTest::newRow("digits and a word") << QStringList{"100", "ALGODON"};
    QTest::newRow("spaces inside and at the end") << QStringList{"CON ESPACIOS   "};
    QTest::newRow("more spaces than stored") << QStringList{"ESPACIOS    "};
    QTest::newRow("a word of the demo shop") << QStringList{"A"};
    // The pass over the whole copy takes the rarest word, not the longest; every other word
    // is still tested on the descriptions it hit.
    QTest::newRow("common letters and a rarer word") << QStringList{"A", "E", "ALMIBAR"};
    QTest::newRow("a short rare word and a long common one") << QStringList{"ZZ", "A"};
    QTest::newRow("no article") << QStringList{"NO EXISTE NADA ASI"};
  }
  void sameKeysAsTheEngine() {
    QFETCH(QStringList, palabras);
    QCOMPARE(indice(palabras), motor(palabras));
  }

  void wildcardWordsNarrowByTheirPlainPieces_data() {
    QTest::addColumn<QStringList>("palabras");
    QTest::addColumn<QStringList>("piezas");  // what the index tests instead
    QTest::newRow("one character") << QStringList{"CABLE", "A_B"} << QStringList{"CABLE", "A", "B"};
    QTest::newRow("any run") << QStringList{"PLAYERA%ALGODON"} << QStringList{"PLAYERA", "ALGODON"};
    QTest::newRow("wildcard at the end") << QStringList{"100%"} << QStringList{"100"};
    QTest::newRow("accented piece") << QStringList{"CAF\u00C9_"} << QStringList{"CAF\u00C9"};
  }
  void wildcardWordsNarrowByTheirPlainPieces() {
    // The index names every article the engine finds, and no article without the pieces.
    QFETCH(QStringList, palabras);
    QFETCH(QStringList, piezas);
    const std::vector<int> conComodin = indice(palabras);
    const std::vector<int> delMotor = motor(palabras);
    QVERIFY(!delMotor.empty());
    QVERIFY(std::includes(conComodin.begin(), conComodin.end(), delMotor.begin(), delMotor.end()));
    QCOMPARE(conComodin, motor(piezas));
  }

  void onlyWildcardsLeaveItToTheEngine() {
    QVERIFY(!Candidatos(*conn_, {QStringLiteral("%")}, 1000));
    QVERIFY(!Candidatos(*conn_, {QStringLiteral("_%_")}, 1000));
  }

  void noAnswer() {
    QVERIFY(Candidatos(*conn_, {QStringLiteral("ZZ")}, 1000));
    // More articles than the caller takes.
    const size_t zz = motor({QStringLiteral("ZZ")}).size();
    QVERIFY(!Candidatos(*conn_, {QStringLiteral("ZZ")}, int(zz) - 1));
    QCOMPARE(Candidatos(*conn_, {QStringLiteral("ZZ")}, int(zz))->size(), zz);
    // Inside the caller's transaction the engine's counters stand still.
    conn_->StartTransaction();
    QVERIFY(!Candidatos(*conn_, {QStringLiteral("ZZ")}, 1000));
    conn_->Rollback();
    IndiceDescripciones::SetHabilitado(false);
    QVERIFY(!Candidatos(*conn_, {QStringLiteral("ZZ")}, 1000));
  }

  // --- Loaded in the background ---------------------------------------------------

  void backgroundLoad() {
    // Held after reading, so the searches below surely come while it loads.
    IndiceDescripciones::PausaCargas(true);
    IndiceDescripciones::PreparaEnSegundoPlano(*conn_);
    QVERIFY(IndiceDescripciones::Cargando(*conn_));
    // Meanwhile no answer (the picker asks the engine), and no second load on this thread.
    QVERIFY(!Candidatos(*conn_, {QStringLiteral("SOLUBLE")}, 1000));
    // Written while the load runs: seen once it is taken.
    const int nueva = inserta(*otra_, QStringLiteral("ZZ DURANTE LA CARGA"));
    ejecuta(*otra_, QStringLiteral("UPDATE articulos SET desc_larga = 'ZZ CAMBIADA EN LA CARGA' WHERE desc_larga = :d"),
            {QString::fromUtf8(kDescripciones[5])});
    IndiceDescripciones::PausaCargas(false);
    IndiceDescripciones::EsperaCargas();
    QVERIFY(!IndiceDescripciones::Cargando(*conn_));
    QCOMPARE(indice({QStringLiteral("DURANTE")}), std::vector<int>{nueva});
    for (const QStringList& p : {QStringList{"CARGA"}, QStringList{"ALGODON"}, QStringList{"SOLUBLE"}, QStringList{"ZZ"}})
      QCOMPARE(indice(p), motor(p));
    // And after it, as ever.
    ejecuta(*otra_, QStringLiteral("UPDATE articulos SET desc_larga = 'ZZ OTRA VEZ' WHERE clave = :c"), {nueva});
    const int despues = inserta(*otra_, QStringLiteral("ZZ DESPUES DE LA CARGA"));
    QCOMPARE(indice({QStringLiteral("DURANTE")}), std::vector<int>{});
    QCOMPARE(indice({QStringLiteral("DESPUES")}), std::vector<int>{despues});
    QCOMPARE(indice({QStringLiteral("ZZ")}), motor({QStringLiteral("ZZ")}));
  }

  void backgroundLoadOfALoadedIndexDoesNothing() {
    QCOMPARE(indice({QStringLiteral("SOLUBLE")}), motor({QStringLiteral("SOLUBLE")}));
    IndiceDescripciones::PreparaEnSegundoPlano(*conn_);
    QVERIFY(!IndiceDescripciones::Cargando(*conn_));
    QCOMPARE(indice({QStringLiteral("SOLUBLE")}), motor({QStringLiteral("SOLUBLE")}));
  }

  // --- Changes after the index was loaded -----------------------------------------

  void changesAfterLoading_data() {
    QTest::addColumn<int>("cambio");
    QTest::newRow("new article") << 0;
    QTest::newRow("new article with a key below the highest") << 1;
    QTest::newRow("renamed on the same connection") << 2;
    QTest::newRow("renamed by another connection") << 3;
    QTest::newRow("renamed and committed after a search") << 4;
    QTest::newRow("rename rolled back") << 5;
    QTest::newRow("prices and last sale changed") << 6;
    QTest::newRow("article deleted") << 7;
    QTest::newRow("data reset: keys start again") << 8;
  }
  void changesAfterLoading() {
    QFETCH(int, cambio);
    const QStringList nuevo{QStringLiteral("ZZ"), QStringLiteral("NOMBRE NUEVO")};
    const QStringList viejo{QStringLiteral("ZZ CAF\u00C9 SOLUBLE")};
    const std::vector<int> antes = motor(viejo);
    QCOMPARE(antes.size(), size_t(1));
    const int soluble = antes.front();
    // Keys left free below the highest one: an article typed in with its own key jumps the
    // generator ahead.
    const int alto = testenv::scalar(*otra_, QStringLiteral("SELECT MAX(clave) FROM articulos")).toInt() + 10;
    ejecuta(*otra_, QStringLiteral("INSERT INTO articulos (clave, desc_larga, tipo, estatus) VALUES (:c, 'ZZ ALTO', 3, 'A')"), {alto});
    // Loaded here.
    QCOMPARE(indice(viejo), antes);
    QCOMPARE(indice(nuevo), std::vector<int>{});

    // The article save writes the description and leaves fecha_umov as it was.
    const QString renombra = QStringLiteral("UPDATE articulos SET desc_larga = 'ZZ NOMBRE NUEVO', desc_corta = 'ZZ' WHERE clave = :c");
    std::vector<int> esperado;
    switch (cambio) {
    case 0:
      esperado = {inserta(*otra_, QStringLiteral("ZZ NOMBRE NUEVO"))};
      break;
    case 1:
      ejecuta(*otra_, QStringLiteral("INSERT INTO articulos (clave, desc_larga, tipo, estatus) VALUES (:c, 'ZZ NOMBRE NUEVO', 3, 'A')"),
              {alto - 5});
      esperado = {alto - 5};
      break;
    case 2:
      ejecuta(*conn_, renombra, {soluble});
      esperado = {soluble};
      break;
    case 3:
      ejecuta(*otra_, renombra, {soluble});
      esperado = {soluble};
      break;
    case 4:
      otra_->StartTransaction();
      ejecuta(*otra_, renombra, {soluble});
      // Not committed yet: neither the engine nor the index sees it.
      QCOMPARE(indice(nuevo), std::vector<int>{});
      QCOMPARE(indice(viejo), antes);
      otra_->Commit();
      esperado = {soluble};
      break;
    case 5:
      otra_->StartTransaction();
      ejecuta(*otra_, renombra, {soluble});
      QCOMPARE(indice(nuevo), std::vector<int>{});
      otra_->Rollback();
      break;
    case 6:
      ejecuta(*otra_, QStringLiteral("UPDATE articulos SET precio1 = 99, ultventa = 7 WHERE clave = :c"), {soluble});
      break;
    case 7:
      ejecuta(*otra_, QStringLiteral("DELETE FROM articulos WHERE clave = :c"), {soluble});
      break;
    case 8:
      // What the data reset does, then the articles of the new catalogue.
      ejecuta(*otra_, QStringLiteral("DELETE FROM articulos"));
      otra_->ExecuteDirect(QStringLiteral("SET GENERATOR Articulos TO 0"));
      esperado = {inserta(*otra_, QStringLiteral("ZZ NOMBRE NUEVO"))};
      inserta(*otra_, QStringLiteral("ZZ OTRO"));
      QCOMPARE(esperado, std::vector<int>{1});
      break;
    }
    QCOMPARE(indice(nuevo), esperado);
    QCOMPARE(indice(nuevo), motor(nuevo));
    QCOMPARE(indice(viejo), motor(viejo));
    QCOMPARE(indice({QStringLiteral("ZZ")}), motor({QStringLiteral("ZZ")}));
  }

  // A sale writes the article's last-sale key, and the article save writes prices and stock
  // beside the description: only a change of a description or key makes the next search read
  // anything, and then only the articles whose description was written since (by their key),
  // never a pass over ARTICULOS; any other write reads nothing.
  void onlyDescriptionChangesAreRead_data() {
    QTest::addColumn<QString>("cambio");
    QTest::addColumn<int>("leidasMax");  // rows of ARTICULOS the next search may read
    QTest::newRow("sale: last-sale key") << "UPDATE articulos SET ultventa = ultventa + 1 WHERE clave = :c" << 0;
    QTest::newRow("prices and stock") << "UPDATE articulos SET precio1 = 7, existencia = 3, desc_corta = 'ZZ' WHERE clave = :c" << 0;
    QTest::newRow("description written unchanged") << "UPDATE articulos SET desc_larga = desc_larga WHERE clave = :c" << 0;
    QTest::newRow("description changed") << "UPDATE articulos SET desc_larga = IIF(desc_larga = 'ZZ CAMBIADA', 'ZZ CAMBIADA 2', 'ZZ CAMBIADA') "
                                            "WHERE clave = :c" << 2;
  }
  void onlyDescriptionChangesAreRead() {
    QFETCH(QString, cambio);
    QFETCH(int, leidasMax);
    const int clave = motor({QStringLiteral("ZZ CAF\u00C9 SOLUBLE")}).front();
    const qint64 articulos = testenv::scalar(*otra_, QStringLiteral("SELECT COUNT(*) FROM articulos")).toLongLong();
    // Rows of ARTICULOS the index's connection has read so far.
    auto leidas = [this] {
      conn_->StartTransaction();
      db::TZQuery q(conn_.get());
      q.SQL.setText(QStringLiteral("SELECT r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS FROM MON$ATTACHMENTS a "
                                   "JOIN MON$TABLE_STATS t ON t.MON$STAT_ID = a.MON$STAT_ID AND t.MON$TABLE_NAME = 'ARTICULOS' "
                                   "JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
                                   "WHERE a.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
      q.Open();
      const qint64 n = q.Eof() ? 0 : q.Fields(0).AsInt64();
      q.Close();
      conn_->Commit();
      return n;
    };
    const QStringList zz{QStringLiteral("ZZ")};
    QCOMPARE(indice(zz), motor(zz));   // loaded
    QCOMPARE(indice(zz), motor(zz));
    // Twice: the first look after a write also waits for writers that were still running.
    for (int vez = 0; vez < 2; ++vez) {
      ejecuta(*otra_, cambio, {clave});
      const qint64 antes = leidas();
      QCOMPARE(indice(zz), motor(zz));
      const qint64 n = leidas() - antes;
      QVERIFY2(n <= leidasMax, qPrintable(QStringLiteral("%1 of %2").arg(n).arg(articulos)));
      QCOMPARE(indice({QStringLiteral("CAMBIADA")}), motor({QStringLiteral("CAMBIADA")}));
    }
  }

  // A file restored from a backup numbers its transactions from the start again, while the
  // rows of the descriptions' copy keep the marks of the old numbering: the index then finds
  // the changed descriptions in one pass over the articles instead of reading every marked
  // article by its key, and still misses none.
  void marksOfAnotherNumbering() {
    const QString lejana = QStringLiteral("1000000000000");
    otra_->ExecuteDirect(QStringLiteral("ALTER TRIGGER DESCRIPCIONES_BUSQUEDA_TRA INACTIVE"));
    ejecuta(*otra_, QStringLiteral("UPDATE descripciones_busqueda SET transaccion = ") + lejana);
    otra_->ExecuteDirect(QStringLiteral("ALTER TRIGGER DESCRIPCIONES_BUSQUEDA_TRA ACTIVE"));
    const QStringList zz{QStringLiteral("ZZ")};
    QCOMPARE(indice(zz), motor(zz));  // loaded
    const qint64 articulos = testenv::scalar(*otra_, QStringLiteral("SELECT COUNT(*) FROM articulos")).toLongLong();
    // Rows of ARTICULOS the index's connection has read so far, one by one and by key.
    auto leidas = [this](const char* columna) {
      return testenv::scalar(*otra_, QStringLiteral("SELECT r.%1 FROM MON$ATTACHMENTS a "
                                                    "JOIN MON$TABLE_STATS t ON t.MON$STAT_ID = a.MON$STAT_ID AND t.MON$TABLE_NAME = 'ARTICULOS' "
                                                    "JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = t.MON$RECORD_STAT_ID "
                                                    "WHERE a.MON$ATTACHMENT_ID = %2")
                                         .arg(QLatin1String(columna))
                                         .arg(testenv::scalar(*conn_, QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"))))
          .toLongLong();
    };
    const int clave = motor({QStringLiteral("ZZ CAF\u00C9 SOLUBLE")}).front();
    ejecuta(*otra_, QStringLiteral("UPDATE articulos SET desc_larga = 'ZZ MARCA LEJANA' WHERE clave = :c"), {clave});
    const qint64 porClave = leidas("MON$RECORD_IDX_READS");
    const qint64 enOrden = leidas("MON$RECORD_SEQ_READS");
    QCOMPARE(indice({QStringLiteral("LEJANA")}), std::vector<int>{clave});
    QVERIFY2(leidas("MON$RECORD_SEQ_READS") - enOrden >= articulos, "one pass over the articles");
    QVERIFY2(leidas("MON$RECORD_IDX_READS") - porClave < articulos, "not every article by its key");
    QCOMPARE(indice(zz), motor(zz));
  }

  void databaseOpenedAgain() {
    // The engine counts changes from the opening of the database: closed and opened again, the
    // counts start over and may come back to the very numbers the index last saw.
    const QStringList nuevo{QStringLiteral("ZZ NOMBRE NUEVO")};
    const int clave = motor({QStringLiteral("ZZ CAF\u00C9 SOLUBLE")}).front();
    auto abreOtraVez = [&] {
      conn_.reset();
      otra_.reset();
      conn_ = folder_->connect();
      otra_ = folder_->connect();
    };
    abreOtraVez();
    ejecuta(*otra_, QStringLiteral("UPDATE articulos SET precio1 = 5 WHERE clave = :c"), {clave});
    QCOMPARE(indice(nuevo), std::vector<int>{});
    abreOtraVez();
    // One update again, as many as the index saw.
    ejecuta(*otra_, QStringLiteral("UPDATE articulos SET desc_larga = 'ZZ NOMBRE NUEVO' WHERE clave = :c"), {clave});
    QCOMPARE(indice(nuevo), std::vector<int>{clave});
  }

  void severalRoundsOfChanges() {
    // Renames and inserts one after the other, searched between each: the index keeps up,
    // also once replaced descriptions outnumber the live ones.
    const QStringList zz{QStringLiteral("ZZ")};
    QCOMPARE(indice(zz), motor(zz));
    const int clave = inserta(*otra_, QStringLiteral("ZZ RONDA 0"));
    for (int i = 1; i <= 60; ++i) {
      ejecuta(*conn_, QStringLiteral("UPDATE articulos SET desc_larga = :d WHERE clave = :c"),
              {QStringLiteral("ZZ RONDA %1 ").arg(i) + QString(80, QLatin1Char('X')), clave});
      if (i % 7 == 0) inserta(*otra_, QStringLiteral("ZZ RONDA NUEVA %1").arg(i));
      const QStringList ronda{QStringLiteral("RONDA %1 ").arg(i)};
      QCOMPARE(indice(ronda), std::vector<int>{clave});
    }
    QCOMPARE(indice({QStringLiteral("RONDA")}), motor({QStringLiteral("RONDA")}));
    QCOMPARE(indice(zz), motor(zz));
  }
};

TOLVAR_TEST_MAIN(TestIndiceDescripciones)
#include "tst_IndiceDescripciones.moc"
