// The transfer import of the purchase screen (Ctrl+F4) where an administrator waits on it: a
// file of 500 articles from another branch, among the 100 000 articles of the demo shop's
// folder, half of them in boxes of 12 (equivalence units). One iteration reads the zip,
// resolves every element's unit, article and equivalence and adds its line (row written, grid
// painted), the rows committed together. BM_Transferencia/N imports the first N elements (100
// and 500): "ms_por_linea" should stay flat across the sizes; the counter "lineas" checks that
// every element arrived and "transacciones" counts the transactions the import started.
#include "support/Tienda.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/Cp1252.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/Compras.h"
#include "purchasing_stock/purchases/ComprasAreas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <minizip/zip.h>

namespace {

using Compras::TfrmCompras;

constexpr int kArticles = 100000;
// The larger of the two sizes timed; the file of 100 holds the first 100 of these same elements.
constexpr int kElementos = 500;

// What both sizes share: the shop, the open data module and the zips to import. The member tienda
// comes first, so the database exists and the program folder is set before the constructor's body
// writes settings and connects.
struct Shop {
  bench::TiendaArticulos tienda;
  QTemporaryDir dir;
  std::map<int, QString> archivos;   // by number of elements
  Shop() {
    {
      ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
      ini.WriteString(QStringLiteral("Compras"), QStringLiteral("Cantidad"), QStringLiteral("N"));
      ini.WriteBool(QStringLiteral("Compras"), QStringLiteral("ArtProveedor"), false);
      ini.UpdateFile();
    }
    if (!dm::ConectaBaseDatos())
      qFatal("cannot open the benchmark database");
    rezConsts::iUsuarioActual = 1;
    rezConsts::sLoginUsuarioActual = QStringLiteral("ADMIN");
    db::TZConnection& conn = dm::dmDatos->sqlBase;
    const int pieza = db::TSql(conn, QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'PIEZA'")).Escalar().toInt();
    QVariant caja = db::TSql(conn, QStringLiteral("SELECT clave FROM unidades WHERE nombre = 'CAJA'")).Escalar();
    // A shop without a CAJA unit gets one under the key after the highest, and RETURNING hands
    // that key back for the rows below.
    if (!caja.isValid()) {
      db::TSql ins(conn, QStringLiteral("INSERT INTO unidades (clave, nombre) SELECT MAX(clave) + 1, 'CAJA' FROM unidades RETURNING clave"));
      ins.Ejecuta();
      caja = ins.q.FieldByName(QStringLiteral("clave")).AsInteger();
    }
    QStringList elementos;
    for (int i = 0; i < kElementos; ++i) {
      // 7919 shares no factor with 100 000, so the 500 articles are all different and scattered
      // over the table: element 1 takes article 7919, element 13 takes 102 947 modulo 100 000,
      // that is 2947.
      const int n = int((uint64_t(i) * 7919u) % kArticles);
      const bool enCaja = i % 2 == 1;
      // The odd elements come in boxes, and the shop has to know the box beforehand: for element
      // 1, one CAJA of article 7919 equals 12 PIEZA, under the code CJ7919.
      if (enCaja)
        db::TSql(conn, QStringLiteral("INSERT INTO equivalencias (articulo, unidad_equi, cantidad_equi, unidad_base, "
                                      "cantidad_base, codigo) VALUES (:a, :ue, 1, :ub, 12, :c)"))
            .p(QStringLiteral("a"), tienda.claves[n])
            .p(QStringLiteral("ue"), caja)
            .p(QStringLiteral("ub"), pieza)
            .p(QStringLiteral("c"), QStringLiteral("CJ") + QString::number(n))
            .Ejecuta();
      // Quantity and cost travel as text inside the JSON. Quantities run from 1 to 7: element 1
      // asks for 2 boxes at 84.50.
      elementos << QStringLiteral(R"({"codigo": "%1", "desc_larga": "ARTÍCULO %2", "unidad": "%3", "cantidad": "%4", "costo": "%5"})")
                       .arg(tienda.Codigo(n))
                       .arg(n)
                       .arg(enCaja ? QStringLiteral("CAJA") : QStringLiteral("PIEZA"))
                       .arg(1 + i % 7)
                       .arg(enCaja ? QStringLiteral("84.50") : QStringLiteral("7.25"));
    }
    for (int cuantos : {100, kElementos}) {
      const QString json = QLatin1Char('[') + elementos.mid(0, cuantos).join(QLatin1Char(',')) + QLatin1Char(']');
      const QString archivo = dir.filePath(QStringLiteral("transferencia%1.zip").arg(cuantos));
      zipFile z = zipOpen64(QFile::encodeName(archivo).constData(), APPEND_STATUS_CREATE);
      zip_fileinfo info{};
      // In Windows-1252 the accented letter of the description takes one byte, where UTF-8 would
      // take two.
      const QByteArray bytes = ini::toCp1252(json);
      // The steps run left to right and stop at the first failure. zipClose comes last because it
      // writes the zip's directory, without which the archive cannot be read.
      if (!z ||
          zipOpenNewFileInZip64(z, "Transferencias.json", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0) != ZIP_OK ||
          zipWriteInFileInZip(z, bytes.constData(), unsigned(bytes.size())) != ZIP_OK || zipCloseFileInZip(z) != ZIP_OK ||
          zipClose(z, nullptr) != ZIP_OK)
        qFatal("cannot write the transfer file");
      archivos[cuantos] = archivo;
    }
  }
};

// Built at the first call and kept for the rest of the run, so the articles are loaded once and
// outside the timed loop.
Shop& shop() {
  static Shop s;
  return s;
}

// Handling one event may post others (a repaint, a queued call); the extra passes pick those up
// before the clock is read.
void ProcesaEventos() {
  for (int i = 0; i < 3; ++i)
    QApplication::processEvents();
}

// One purchase window serves all the iterations of a run. With the clock paused, each iteration
// empties the purchase and queues the answer to the file dialog; the timed part is the menu
// handler plus the painting it leaves.
void BM_Transferencia(benchmark::State& state) {
  Shop& s = shop();
  ui::DialogTester::setEnabled(true);
  ui::DialogTester::clear();
  auto frm = std::make_unique<TfrmCompras>(nullptr);
  frm->resize(1366, 700);
  frm->RecuperaComprasGuardadas();
  frm->show();
  ProcesaEventos();
  int lineas = 0;
  const int elementos = int(state.range(0));
  db::TZConnection& c = dm::dmDatos->sqlBase;
  // The engine keeps one snapshot of its monitoring tables per transaction, so a fresh number
  // needs a fresh transaction. That makes each probe add one to the count it reads.
  auto siguienteTransaccion = [&c] {
    db::TTransaccion tr(c);
    const qint64 n = db::TSql(c, QStringLiteral("SELECT MON$NEXT_TRANSACTION FROM MON$DATABASE")).Escalar().toLongLong();
    tr.Commit();
    return n;
  };
  qint64 transacciones = 0;
  double ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Lines left from one iteration would add to the next, and 500 would read as 1000. The focus
    // is dropped before Clear takes away the lines it may point to.
    frm->Areas->EliminaCompraGuardada(*frm->CurrentCompra);
    frm->CurrentCompra->FocusedItem = nullptr;
    frm->CurrentCompra->Clear();
    frm->RefrescaLista();
    ui::DialogTester::clear();
    // at() throws for a size without a file, so a new Arg also needs its number in the list that
    // Shop writes.
    const QString archivo = s.archivos.at(elementos);
    // Answers the next modal dialog by choosing the zip and accepting. The cast is unchecked: the
    // first modal dialog the import opens has to be the file dialog.
    ui::DialogTester::queueModalResult([archivo](QDialog& d) {
      static_cast<QFileDialog&>(d).selectFile(archivo);
      return int(QDialog::Accepted);
    });
    const qint64 antes = siguienteTransaccion();
    state.ResumeTiming();
    QElapsedTimer reloj;
    reloj.start();
    frm->mnuImportTransferenciaClick();
    ProcesaEventos();
    ms += double(reloj.nsecsElapsed()) / 1e6;
    state.PauseTiming();
    // The second probe's own transaction is taken off: readings of 100 and 102 mean that the
    // import started one.
    transacciones = siguienteTransaccion() - antes - 1;
    lineas = frm->CurrentCompra->Count();
    // The file dialog is recorded as Modal and is expected; a record of another kind means the
    // import stopped to say something. The records were cleared before the import, so they are
    // this iteration's.
    bool mensajes = false;
    for (const ui::DialogRecord& d : ui::DialogTester::records())
      mensajes = mensajes || d.kind != ui::DialogKind::Modal;
    if (lineas != elementos || mensajes)
      state.SkipWithError("the transfer did not arrive whole, or a dialog was shown");
    state.ResumeTiming();
  }
  // The first two counters hold the last iteration's figures, while the time is a mean over all:
  // 1500 ms in 3 iterations of 500 lines gives 1 ms per line.
  state.counters["lineas"] = lineas;
  state.counters["transacciones"] = double(transacciones);
  state.counters["ms_por_linea"] = ms / double(state.iterations()) / elementos;
}
BENCHMARK(BM_Transferencia)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // QApplication picks its platform while it is constructed, so the variable has to be set before;
  // a platform already named by the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Deleted while the QApplication still lives and before the static Shop, with its folders, is
  // destroyed at exit.
  delete dm::dmDatos;
  return 0;
}
