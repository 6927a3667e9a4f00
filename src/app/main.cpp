// Program entry: one process per cash register, its files beside the executable.
#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Tolvar Punto de Venta"));
  os::setProgramFolder(QCoreApplication::applicationDirPath());

  db::TZConnection connection;
  connection.Database = os::programPath(QStringLiteral("base/ventas.fdb"));
  QString empresa;
  int articulos = 0;
  try {
    connection.Connect();
    db::TZQuery q(&connection);
    q.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM articulos"));
    q.Open();
    articulos = q.Fields(0).AsInteger();
    q.SQL.setText(QStringLiteral("SELECT FIRST 1 * FROM empresa"));
    q.Open();
    if (!q.Eof() && q.FindField(QStringLiteral("nombre"))) empresa = q.FieldByName(QStringLiteral("nombre")).AsString();
  } catch (const db::EZDatabaseError&) {
    ui::MessageBox(QStringLiteral("No se pudo conectar con la base de datos, comuníquese con Soporte Técnico."),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return 1;
  }

  // Stand-in main window until the real one (menus, tabs, login) takes its place.
  QMainWindow window;
  window.setObjectName(QStringLiteral("frmMainForm"));
  window.setWindowTitle(empresa.isEmpty() ? QStringLiteral("Tolvar Punto de Venta")
                                          : QStringLiteral("Tolvar Punto de Venta - ") + empresa);
  auto* central = new QWidget(&window);
  auto* layout = new QVBoxLayout(central);
  auto* title = new QLabel(QStringLiteral("Tolvar Punto de Venta Lite 4.1"), central);
  QFont f = title->font();
  f.setPointSize(f.pointSize() * 2);
  title->setFont(f);
  layout->addWidget(title);
  layout->addWidget(new QLabel(QStringLiteral("Base de datos: ") + connection.Database, central));
  layout->addWidget(new QLabel(QStringLiteral("Artículos: ") + QString::number(articulos), central));
  layout->addStretch();
  window.setCentralWidget(central);
  window.resize(1024, 700);
  window.show();
  return app.exec();
}
