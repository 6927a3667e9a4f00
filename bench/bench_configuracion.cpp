// The settings window as an administrator uses it on the demo shop: opening it (every
// config.ini key into its control, then the database half: optional columns, the config row,
// the lists) and "Aceptar" with one key changed (the comparison of every key, one write, the
// database half in its transaction).
#include "support/Tienda.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Dialogs.h"
#include "settings/config/Config.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

bench::OpcionesTienda opciones()
{
  bench::OpcionesTienda o;
  o.articulos = 1000;
  return o;
}

struct Shop {
  bench::TiendaArticulos tienda{opciones()};
  Shop()
  {
    if (!dm::ConectaBaseDatos())
      qFatal("no database");
    ui::DialogTester::setEnabled(true);
    ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    for (const char* k : {"CopiasAjuste", "CopiasCotizacion", "CopiasFactura", "CopiasNota", "CopiasTicket",
                          "CopiasDevolucion", "CopiasNotaCredito", "CopiasPedido"})
      ini.WriteString(QStringLiteral("Reportes"), QLatin1String(k), QStringLiteral("1"));
  }
};

Shop& shop()
{
  static Shop s;
  return s;
}

void BM_Config_Abrir(benchmark::State& state)
{
  shop();
  for (auto _ : state) {
    Config::TfrmConfig dlg;
    dlg.show();
    state.PauseTiming();
    dlg.btnCancelar->click();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Config_Abrir)->Unit(benchmark::kMillisecond);

void BM_Config_AceptarUnaClave(benchmark::State& state)
{
  shop();
  for (auto _ : state) {
    state.PauseTiming();
    auto dlg = std::make_unique<Config::TfrmConfig>();
    dlg->show();
    QCheckBox* corte = dlg->findChild<QCheckBox*>(QStringLiteral("chkCorteGlobal"));
    corte->setChecked(!corte->isChecked());
    state.ResumeTiming();
    dlg->btnAceptar->click();
    state.PauseTiming();
    if (dlg->isVisible() || !ui::DialogTester::records().isEmpty())
      state.SkipWithError("the save did not close the window");
    dlg.reset();
    ui::DialogTester::clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Config_AceptarUnaClave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete dm::dmDatos;
  return 0;
}
