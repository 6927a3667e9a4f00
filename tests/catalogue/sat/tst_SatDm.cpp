// The SAT catalogue connection: opened by the first catalogue window and kept, never needed
// by the rest of the program, and a missing catalogue file reported only where it is read.
#include "support/TestEnv.h"

#include "catalogue/sat/Datos.h"
#include "catalogue/sat/PaisBusqueda.h"
#include "catalogue/sat/ProductosBusqueda.h"
#include "core/dm.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <algorithm>
#include <QPushButton>
#include <QTreeView>

using ui::DialogTester;
using Sat::Datos::SatDmDatos;

class TestSatDm : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::ProgramFolder> folder_;

private Q_SLOTS:
  void init()
  {
    folder_ = std::make_unique<testenv::ProgramFolder>(QStringLiteral("demo"));
    DialogTester::clear();
  }
  void cleanup()
  {
    QCOMPARE(DialogTester::pendingModals(), 0);
    DialogTester::clear();
    delete Sat::Datos::SatDmDatos;
    delete dm::dmDatos;
    folder_.reset();
  }

  // Disconnected until a catalogue window opens; every later window reuses the connection.
  void unaSolaConexion()
  {
    QVERIFY(!SatDmDatos || !SatDmDatos->sqlBase.Connected());
    {
      Sat::ProductosBusqueda::TfrmProductosSat primera;
      QVERIFY(SatDmDatos && SatDmDatos->sqlBase.Connected());
    }
    const auto* adjunto = SatDmDatos->sqlBase.attachment();
    const unsigned generacion = SatDmDatos->sqlBase.generation();
    {
      Sat::PaisBusqueda::TfrmPaisSat segunda;
      DialogTester::queueModal([](QDialog& d) { d.reject(); });
      ui::ExecModal(segunda);
    }
    QVERIFY(Sat::Datos::ConectaBaseSat());
    QVERIFY(SatDmDatos->sqlBase.Connected());
    QCOMPARE(SatDmDatos->sqlBase.attachment(), adjunto);
    QCOMPARE(SatDmDatos->sqlBase.generation(), generacion);
    QCOMPARE(SatDmDatos->sqlBase.Database, folder_->file(QStringLiteral("DBSat/CatalogoSat.fdb")));
    QCOMPARE(testenv::scalar(SatDmDatos->sqlBase, QStringLiteral("SELECT DESCRIPCION FROM C_MONEDA WHERE ID = 'MXN'")),
             QStringLiteral("Peso Mexicano"));
  }

  // Other values (another file) replace the open connection.
  void otrosValoresReconectan()
  {
    QVERIFY(Sat::Datos::ConectaBaseSat());
    const unsigned generacion = SatDmDatos->sqlBase.generation();
    const QString copia = folder_->file(QStringLiteral("DBSat/Copia.fdb"));
    QVERIFY(QFile::copy(folder_->file(QStringLiteral("DBSat/CatalogoSat.fdb")), copia));
    QVERIFY(SatDmDatos->ConectaInter(QStringLiteral("localhost"), copia, QStringLiteral("3050"),
                                     QStringLiteral("SYSDBA"), QString()));
    QCOMPARE(SatDmDatos->sqlBase.Database, copia);
    QVERIFY(SatDmDatos->sqlBase.generation() != generacion);
    QVERIFY(!SatDmDatos->ConectaInter(QStringLiteral("localhost"), folder_->file(QStringLiteral("DBSat/NoHay.fdb")),
                                      QStringLiteral("3050"), QStringLiteral("SYSDBA"), QString()));
    QVERIFY(!SatDmDatos->sqlBase.Connected());
  }

  // Without the catalogue file the program works; only a catalogue window reports it, and
  // only when it reads.
  void sinArchivoDeCatalogo()
  {
    QVERIFY(QFile::remove(folder_->file(QStringLiteral("DBSat/CatalogoSat.fdb"))));
    QVERIFY(!Sat::Datos::ConectaBaseSat());
    QVERIFY(DialogTester::records().isEmpty());

    QVERIFY(dm::ConectaBaseDatos());
    QCOMPARE(testenv::scalar(dm::dmDatos->sqlBase, QStringLiteral("SELECT COUNT(*) FROM clientes WHERE clave = 1")),
             QStringLiteral("1"));

    Sat::PaisBusqueda::TfrmPaisSat d;
    QVERIFY(DialogTester::records().isEmpty());   // creating it says nothing
    int filas = -1;
    bool abierta = false;
    DialogTester::queueModal([&](QDialog& dlg) {
      auto& p = static_cast<Sat::PaisBusqueda::TfrmPaisSat&>(dlg);
      filas = p.lstData->model()->rowCount();
      QTest::mouseClick(p.btnAceptar, Qt::LeftButton);
      abierta = p.isVisible();
      p.reject();
    });
    QCOMPARE(ui::ExecModal(d), ui::mrCancel);
    QCOMPARE(filas, 0);
    QVERIFY(abierta);
    const QList<ui::DialogRecord> vistos = DialogTester::records();
    QCOMPARE(vistos.size(), 2);   // the window and one error box from its first search
    const auto error = std::find_if(vistos.begin(), vistos.end(),
                                    [](const ui::DialogRecord& r) { return r.kind == ui::DialogKind::MessageBox; });
    QVERIFY(error != vistos.end());
    QCOMPARE(error->caption, ui::ApplicationTitle());
    QVERIFY(!error->text.isEmpty());
    QCOMPARE(error->flags & ui::MB_ICONMASK, ui::MB_ICONERROR);
  }
};

TOLVAR_TEST_MAIN(TestSatDm)
#include "tst_SatDm.moc"
