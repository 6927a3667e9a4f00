// The report designer's document against the engine and the demo shop's data: every shipped
// template saved by the designer prints the same PDF as the file it came from, and a report
// edited as a user edits it prints the change.
#include "support/PlantillasEnviadas.h"
#include "support/TestEnv.h"

#include "cash_reports/Functions.h"
#include "fakes/PdfTools.h"
#include "platform/report/Report.h"
#include "platform/report/design/Documento.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUndoStack>

using report::design::TDocumento;
using report::design::TNodo;

namespace {

QString plantilla(const QString& nombre) { return testenv::PlantillaEnviada(nombre); }
QByteArray lee(const QString& archivo) { return testenv::LeeArchivo(archivo); }

struct TImpreso {
  bool Ok = false;
  QString Error;
  QString Texto;
  int Paginas = 0;
};

} // namespace

class TestRedondeoPdf : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;
  std::unique_ptr<db::TZConnection> conn_;
  QTemporaryDir tmp_;
  int impresos_ = 0;

  // Prints template bytes to PDF on the demo data, with the template's date variables fixed
  // and the clock's times masked, so two runs of one template compare equal.
  TImpreso imprime(const QByteArray& xml, const QString& nombre) {
    TImpreso r;
    report::TfrxReport rpt;
    rpt.EngineOptions.SilentMode = true;
    rpt.Connection = conn_.get();
    if (!rpt.LoadFromBytes(xml, nombre)) {
      r.Error = rpt.ErrorText();
      return r;
    }
    for (const report::TfrxVariable& v : rpt.Template()->Variables)
      if (v.Value.contains(QLatin1String("Now"), Qt::CaseInsensitive) ||
          v.Value.contains(QLatin1String("Date"), Qt::CaseInsensitive))
        rpt.Variables[v.Name] = QDateTime(QDate(2026, 3, 14), QTime(10, 30));
    rpt.PrintOptions.ShowDialog = false;
    if (!rpt.PrepareReport()) {
      r.Error = rpt.ErrorText();
      return r;
    }
    report::TfrxPDFExport pdf;
    pdf.FileName = tmp_.filePath(QStringLiteral("impreso%1.pdf").arg(++impresos_));
    if (!rpt.Export(pdf)) {
      r.Error = rpt.ErrorText();
      return r;
    }
    r.Ok = true;
    static const QRegularExpression hora(QStringLiteral("\\b\\d{1,2}:\\d{2}(:\\d{2})?\\b"));
    r.Texto = fakes::PdfText(pdf.FileName).replace(hora, QStringLiteral("hh:nn"));
    r.Paginas = int(fakes::PdfPageSizes(pdf.FileName).size());
    return r;
  }

private Q_SLOTS:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    Functions::Inicializa();
    folder_ = std::make_unique<testenv::ProgramFolder>();
    conn_ = folder_->connect();
  }
  void cleanupTestCase() {
    conn_.reset();
    folder_.reset();
    Functions::Finaliza();
  }

  void mismoPdf_data() {
    QTest::addColumn<QString>("archivo");
    for (const QString& a : testenv::PlantillasEnviadas())
      QTest::newRow(qPrintable(a)) << a;
  }
  // Opened and saved by the designer without a change: the same pages with the same text.
  void mismoPdf() {
    QFETCH(QString, archivo);
    TDocumento doc;
    QString error;
    QVERIFY2(doc.Abre(plantilla(archivo), &error), qPrintable(error));
    const QString copia = tmp_.filePath(archivo);
    QVERIFY(doc.Guarda(copia));
    const TImpreso a = imprime(lee(plantilla(archivo)), plantilla(archivo));
    const TImpreso b = imprime(lee(copia), plantilla(archivo));
    QVERIFY2(a.Ok, qPrintable(a.Error));
    QCOMPARE(b.Error, a.Error);
    QCOMPARE(b.Ok, a.Ok);
    QCOMPARE(b.Paginas, a.Paginas);
    QVERIFY(a.Paginas > 0);
    QCOMPARE(b.Texto, a.Texto);
  }

  // Fields of the data tree come from the database when it is there; a query that does not
  // open falls back on its SELECT list.
  void arbolDatos() {
    TDocumento doc;
    QVERIFY(doc.Abre(plantilla(QStringLiteral("Deposito.fr3"))));
    doc.AgregaConsulta(QStringLiteral("qryRota"), QStringLiteral("SELECT a.uno, b AS dos FROM no_hay_tal_tabla a"));
    doc.AgregaConsulta(QStringLiteral("qryTodo"), QStringLiteral("SELECT * FROM empresa"));
    const auto arbol = doc.ArbolDatos(conn_.get());
    QCOMPARE(arbol.Datasets.size(), size_t(4));
    QVERIFY(arbol.Datasets[3].Campos.contains(QStringLiteral("RFC")));
    QVERIFY(arbol.Datasets[3].Campos.contains(QStringLiteral("CLAVEREGIMENFISCAL")));
    QVERIFY(doc.ArbolDatos().Datasets[3].Campos.isEmpty());
    QCOMPARE(arbol.Datasets[0].Campos, QStringList{QStringLiteral("NOMBRE")});
    QCOMPARE(arbol.Datasets[1].Campos,
             (QStringList{QStringLiteral("TIPO"), QStringLiteral("IMPORTE"), QStringLiteral("COMENTARIO"), QStringLiteral("USUARIO")}));
    QCOMPARE(arbol.Datasets[2].Campos, (QStringList{QStringLiteral("UNO"), QStringLiteral("DOS")}));
    // The program's own report functions are offered.
    QVERIFY(arbol.Funciones.contains(QStringLiteral("ObtenerRegimen"), Qt::CaseInsensitive));
  }

  // A user's session: a band and a text with an expression added, moved and resized, undone
  // and redone, cut and pasted, grouped, replaced, saved, reopened and printed.
  void edicionCompleta() {
    TDocumento doc;
    QVERIFY(doc.Abre(plantilla(QStringLiteral("ListadoClientes.fr3"))));
    TNodo* pagina = doc.Paginas().front();
    const TImpreso antes = imprime(doc.Bytes(), plantilla(QStringLiteral("ListadoClientes.fr3")));
    QVERIFY2(antes.Ok, qPrintable(antes.Error));

    TNodo* resumen = doc.AgregaBanda(pagina, QStringLiteral("TfrxReportSummary"), 260);
    QVERIFY(resumen);
    TNodo* memo = doc.AgregaObjeto(resumen, QStringLiteral("TfrxMemoView"), QRectF(0, 2, 200, 18));
    doc.PonPropiedad(memo, QStringLiteral("Text"), QStringLiteral("Revisado por caja [2 * 21]"));
    doc.Mueve({memo}, QPointF(40, 4));
    doc.Redimensiona(memo, QRectF(40, 6, 400, 20));
    QCOMPARE(memo->Rect(), QRectF(40, 6, 400, 20));
    const QByteArray editado = doc.Bytes();
    doc.Pila()->undo();
    QCOMPARE(memo->Rect(), QRectF(40, 6, 200, 18));
    doc.Pila()->redo();
    QCOMPARE(doc.Bytes(), editado);

    // Cut from the summary and pasted back; a copy goes to the title.
    const QByteArray cortado = doc.Corta({memo});
    QVERIFY(doc.Objetos(resumen).empty());
    memo = doc.Pega(resumen, cortado).front();
    QCOMPARE(memo->Nombre(), QStringLiteral("Memo1"));
    TNodo* titulo = doc.BuscaPorNombre(QStringLiteral("ReportTitle1"));
    TNodo* copia = doc.Pega(titulo, doc.Copia({memo})).front();
    QCOMPARE(copia->Nombre(), QStringLiteral("Memo2"));
    doc.Redimensiona(copia, QRectF(0, 0, 300, 18));
    doc.PonPropiedad(copia, QStringLiteral("Text"), QStringLiteral("Copia para caja"));
    doc.Mueve({copia}, QPointF(490, 78));
    doc.Agrupa({memo, doc.AgregaObjeto(resumen, QStringLiteral("TfrxLineView"), QRectF(40, 0, 400, 0))});
    doc.Mueve({memo}, QPointF(0, 2));

    // Replaced in every text, undoably.
    QCOMPARE(doc.Reemplaza(QStringLiteral("caja"), QStringLiteral("gerencia"), true), 2);
    QCOMPARE(doc.Busca(QStringLiteral("gerencia"), true).size(), size_t(2));

    const QString archivo = tmp_.filePath(QStringLiteral("Editado.fr3"));
    QVERIFY(doc.Guarda(archivo));
    QVERIFY(!doc.Modificado());
    TDocumento otra;
    QVERIFY(otra.Abre(archivo));
    QCOMPARE(otra.Bytes(), lee(archivo));
    TNodo* leido = otra.BuscaPorNombre(QStringLiteral("Memo1"));
    QVERIFY(leido);
    QCOMPARE(leido->Rect(), QRectF(40, 8, 400, 20));
    QCOMPARE(otra.Grupo(leido).size(), size_t(2));

    const TImpreso despues = imprime(lee(archivo), archivo);
    QVERIFY2(despues.Ok, qPrintable(despues.Error));
    QVERIFY2(despues.Texto.contains(QStringLiteral("Revisado por gerencia 42")), qPrintable(despues.Texto));
    QVERIFY(despues.Texto.contains(QStringLiteral("Copia para gerencia")));
    QVERIFY(!antes.Texto.contains(QStringLiteral("Revisado")));
    // Everything the report printed before is still there.
    for (const QString& linea : antes.Texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      QVERIFY2(despues.Texto.contains(linea.trimmed()), qPrintable(linea));
  }
};

TOLVAR_TEST_MAIN(TestRedondeoPdf)
#include "tst_redondeoPdf.moc"
