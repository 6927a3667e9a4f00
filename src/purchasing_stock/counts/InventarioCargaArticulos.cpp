// The load dialog, and the two loads of the count window: a list chosen in the dialog
// ("Cargar listado de artículos", Ctrl+A) and the articles of one location of the count's
// warehouse (the box "Cargar artículos por Ubicación:"). Each article goes through the capture
// of one code, so it gets a line with quantity 0 and its row, under every rule of the capture.
//
// A load is one transaction: its rows are committed together at the end, not one commit per
// article (a commit waits for the disk), and a failure stores none of them; the window then
// shows the count's stored lines again, as they were before the load.
#include "purchasing_stock/counts/InventarioCargaArticulos.h"

#include "core/dialogs/InvProgress.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GrupoOpciones.h"
#include "platform/ui/Posicion.h"
#include "purchasing_stock/counts/Inventario.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace InventarioCargaArticulos {

namespace {

using dm::Conexion;
const QString kSeccion = QStringLiteral("LoadArticulos");

QComboBox* Lista(QWidget* padre, const QString& nombre)
{
  auto* c = new QComboBox(padre);
  c->setObjectName(nombre);
  c->setEditable(false);
  return c;
}

QWidget* Panel(QWidget* padre, const QString& nombre, QComboBox* combo)
{
  auto* p = new QWidget(padre);
  p->setObjectName(nombre);
  auto* l = new QHBoxLayout(p);
  l->setContentsMargins(0, 0, 0, 0);
  combo->setParent(p);
  l->addWidget(combo);
  return p;
}

void Llena(QComboBox* c, const QString& sql)
{
  c->clear();
  db::TSql s(Conexion(), sql);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    c->addItem(q.Fields(0).AsString().trimmed());
}

} // namespace

TfrmCargaArticulos::TfrmCargaArticulos(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("frmCargaArticulos"));
  setWindowTitle(QStringLiteral("Cargar listado de artículos"));
  auto* raiz = new QVBoxLayout(this);
  QGroupBox* orden = ui::CreaGrupoOpciones(
      this,
      ui::TGrupoOpciones(QStringLiteral("rgpOrden"), QStringLiteral("Agrupación"),
                         {QStringLiteral("Ca&tegoría"), QStringLiteral("D&epartamento"), QStringLiteral("Proveedor"),
                          QStringLiteral("Ubicación"), QStringLiteral("Menores ó igual a 0")}),
      rgpOrden);
  raiz->addWidget(orden);
  grpSeleccion = new QGroupBox(QStringLiteral("Selección"), this);
  grpSeleccion->setObjectName(QStringLiteral("grpSeleccion"));
  auto* sl = new QVBoxLayout(grpSeleccion);
  cmbCategorias = Lista(grpSeleccion, QStringLiteral("cmbCategorias"));
  cmbDepartamentos = Lista(grpSeleccion, QStringLiteral("cmbDepartamentos"));
  cmbProveedor = Lista(grpSeleccion, QStringLiteral("cmbProveedor"));
  cmbUbicacion = Lista(grpSeleccion, QStringLiteral("cmbUbicacion"));
  pnlCategorias = Panel(grpSeleccion, QStringLiteral("pnlCategorias"), cmbCategorias);
  pnlDepartamentos = Panel(grpSeleccion, QStringLiteral("pnlDepartamentos"), cmbDepartamentos);
  pnlProveedor = Panel(grpSeleccion, QStringLiteral("pnlProveedor"), cmbProveedor);
  pnlUbicacion = Panel(grpSeleccion, QStringLiteral("pnlUbicacion"), cmbUbicacion);
  for (QWidget* p : {pnlCategorias, pnlDepartamentos, pnlProveedor, pnlUbicacion})
    sl->addWidget(p);
  raiz->addWidget(grpSeleccion);
  auto* almacen = new QGroupBox(QStringLiteral("Almacén"), this);
  auto* al = new QVBoxLayout(almacen);
  cmbAlmacen = Lista(almacen, QStringLiteral("cmbAlmacen"));
  al->addWidget(cmbAlmacen);
  raiz->addWidget(almacen);
  auto* bl = new QHBoxLayout;
  bl->addStretch(1);
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  btnCancelar->setAutoDefault(false);
  bl->addWidget(btnAceptar);
  bl->addWidget(btnCancelar);
  raiz->addLayout(bl);
  rgpOrden->button(0)->setChecked(true);
  connect(rgpOrden, &QButtonGroup::idClicked, this, [this] { rgpOrdenClick(); });
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCargaArticulos::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (!FMostrado) {
    FMostrado = true;
    FormShow();
  }
}

void TfrmCargaArticulos::FormShow()
{
  RecuperaConfig();
  CargaCombos();
  rgpOrdenClick();
}

void TfrmCargaArticulos::RecuperaConfig()
{
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  sAlmacenDefault = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Almacen"), QString());
  ui::RestauraPosicion(this, ini, kSeccion);
  const QString tipo = ini.ReadString(kSeccion, QStringLiteral("Tipo"), QString());
  bool ok = false;
  const int i = tipo.toInt(&ok);
  if (ok && rgpOrden->button(i))
    rgpOrden->button(i)->setChecked(true);
}

void TfrmCargaArticulos::CargaCombos()
{
  Llena(cmbCategorias, QStringLiteral("SELECT nombre FROM categorias WHERE tipo = 'A' ORDER BY nombre"));
  Llena(cmbDepartamentos, QStringLiteral("SELECT nombre FROM departamentos ORDER BY nombre"));
  Llena(cmbProveedor, QStringLiteral("SELECT nombre FROM proveedores ORDER BY nombre"));
  Llena(cmbUbicacion, QStringLiteral("SELECT nombre FROM ubicaciones ORDER BY nombre"));
  Llena(cmbAlmacen, QStringLiteral("SELECT nombre FROM almacenes ORDER BY nombre"));
  cmbAlmacen->setCurrentIndex(cmbAlmacen->findText(sAlmacenDefault));
  for (QComboBox* c : {cmbCategorias, cmbDepartamentos, cmbProveedor, cmbUbicacion})
    c->setCurrentIndex(c->count() > 0 ? 0 : -1);
}

void TfrmCargaArticulos::rgpOrdenClick()
{
  const int i = rgpOrden->checkedId();
  const QWidget* paneles[] = {pnlCategorias, pnlDepartamentos, pnlProveedor, pnlUbicacion};
  for (int k = 0; k < 4; ++k)
    const_cast<QWidget*>(paneles[k])->setVisible(k == i);
  grpSeleccion->setVisible(i != tdMenoresCero);
}

int TfrmCargaArticulos::ObtenClave(const QString& Nombre, const QString& Tipo) const
{
  QString sql;
  if (Tipo == QLatin1String("C"))
    sql = QStringLiteral("SELECT clave FROM categorias WHERE nombre = :n AND tipo = 'A'");
  else if (Tipo == QLatin1String("D"))
    sql = QStringLiteral("SELECT clave FROM departamentos WHERE nombre = :n");
  else if (Tipo == QLatin1String("P"))
    sql = QStringLiteral("SELECT clave FROM proveedores WHERE nombre = :n");
  else
    sql = QStringLiteral("SELECT clave FROM ubicaciones WHERE nombre = :n");
  const QVariant v = db::TSql(Conexion(), sql).p(QStringLiteral("n"), Nombre).Escalar();
  return v.isValid() ? v.toInt() : 0;
}

void TfrmCargaArticulos::btnAceptarClick()
{
  sAlmacen = cmbAlmacen->currentText();
  TipoData = TTipoData(rgpOrden->checkedId());
  struct TOpcion {
    QComboBox* c;
    const char* letra;
  };
  const TOpcion opciones[] = {{cmbCategorias, "C"}, {cmbDepartamentos, "D"}, {cmbProveedor, "P"}, {cmbUbicacion, "U"}};
  if (TipoData == tdMenoresCero) {
    sNombre.clear();
    sClave = QStringLiteral("0");
  } else {
    const TOpcion& o = opciones[TipoData];
    sNombre = o.c->currentText();
    sClave = QString::number(ObtenClave(sNombre, QString::fromLatin1(o.letra)));
  }
  accept();
}

QString TfrmCargaArticulos::getCveAlmacen() const
{
  const QVariant v = db::TSql(Conexion(), QStringLiteral("SELECT clave FROM almacenes WHERE nombre = :n"))
                         .p(QStringLiteral("n"), sAlmacen)
                         .Escalar();
  return v.isValid() ? v.toString() : QString();
}

void TfrmCargaArticulos::done(int r)
{
  FormClose();
  QDialog::done(r);
}

void TfrmCargaArticulos::FormClose()
{
  ui::GuardaPosicion(this, rezConsts::ArchivoConfiguracion(), kSeccion);
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  ini.WriteInteger(kSeccion, QStringLiteral("Tipo"), rgpOrden->checkedId());
  ini.UpdateFile();
}

} // namespace InventarioCargaArticulos

// --- The count window's loads ------------------------------------------------------------------

namespace Inventario {

namespace {

// Each article once, with its first code, in the order the query gives.
QList<QString> CodigosUnicos(db::TSql& s)
{
  QList<QString> codigos;
  QSet<int> vistos;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    const int articulo = q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
    if (vistos.contains(articulo))
      continue;
    vistos.insert(articulo);
    codigos << q.Fields(1).AsString().trimmed();
  }
  return codigos;
}

} // namespace

void TfrmInventario::mnuListaArticulosClick()
{
  if (bCargando || ClaveAbierta == 0 || !EnAjuste())
    return;
  using namespace InventarioCargaArticulos;
  TTipoData tipo;
  int clave = 0, almacen = 0;
  {
    TfrmCargaArticulos dlg(this);
    if (ui::ExecModal(dlg) != QDialog::Accepted)
      return;
    tipo = dlg.GetTipoData();
    clave = dlg.GetClave().toInt();
    almacen = dlg.getCveAlmacen().toInt();
  }
  QString sql = QStringLiteral("SELECT a.clave, c.codigo FROM articulos a "
                               "LEFT JOIN codigos c ON (a.clave = c.articulo AND c.tipo = 'P') WHERE 1 = 1 ");
  QString titulo;
  switch (tipo) {
  case tdCategoria:
    sql += QStringLiteral("AND a.categoria = :clave ");
    titulo = QStringLiteral("Articulos por Categoria");
    break;
  case tdDepartamento:
    sql += QStringLiteral("AND a.departamento = :clave ");
    titulo = QStringLiteral("Articulos por Departamento");
    break;
  case tdProveedor:
    sql += QStringLiteral("AND a.clave IN (SELECT ap.articulo FROM articulo_proveedores ap WHERE ap.proveedor = :clave) ");
    titulo = QStringLiteral("Articulos por Proveedor");
    break;
  case tdUbicacion:
    sql += QStringLiteral("AND a.ubicacion = :clave ");
    titulo = QStringLiteral("Articulos por Ubicación");
    break;
  case tdMenoresCero:
    sql += QStringLiteral("AND a.clave IN (SELECT ae.cveArticulo FROM almacen_existencia ae "
                          "WHERE ae.existencia <= 0 AND ae.cveAlmacen = :clave) ");
    clave = almacen;
    break;
  }
  sql += QStringLiteral("ORDER BY a.desc_larga, a.clave");
  synlog::Log(synlog::sllInfo, sql);
  db::TSql s(dm::dmDatos->sqlBase, sql);
  s.p(QStringLiteral("clave"), clave);
  CargaConProgreso(CodigosUnicos(s), titulo);
}

void TfrmInventario::CargaConProgreso(const QList<QString>& Codigos, const QString& Titulo)
{
  // The progress window owns the program while the load's transaction is open: a key or a
  // click on another tab (a sale at the till) waits for the end instead of running inside the
  // load's transaction. It repaints a few times a second, not after every article (each pass
  // lays out every row of the grid).
  InvProgress::TfrmInvProgress progreso(this);
  progreso.Init(int(Codigos.size()));
  if (!Titulo.isEmpty())
    progreso.UpdateTitle(Titulo);
  progreso.show();
  Bloquea(true);
  {
    struct TFin {
      TfrmInventario* f;
      ~TFin()
      {
        f->Bloquea(false);
        f->CodigoFoco();
      }
    } fin{this};
    CargaCodigos(Codigos, [&progreso] { progreso.Step(); });
  }
  progreso.close();
}

void TfrmInventario::CargaCodigos(const QList<QString>& Codigos, const std::function<void()>& Paso)
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmInventario.CargaCodigos"));
  struct TEnLote {
    bool& b;
    explicit TEnLote(bool& v) : b(v) { b = true; }
    ~TEnLote() { b = false; }
  };
  // The capture's messages (an article already in the list, one applied, a count closed
  // elsewhere) wait until the transaction has ended: the count's header, which the first
  // capture takes, is not held while a box waits for the counter.
  FAvisosLote.clear();
  try {
    {
      TEnLote enLote(bCapturaEnLote);
      db::TTransaccion tr(dm::dmDatos->sqlBase);
      for (const QString& codigo : Codigos) {
        if (!codigo.isEmpty()) {
          txtCodigo->setText(codigo);
          AgregaArticulo();
        }
        if (Paso)
          Paso();
      }
      tr.Commit();
    }
    SeleccionaRenglon();
  } catch (...) {
    // Rolled back: none of the load's rows stayed, so none of its lines stays on screen; what
    // the capture refused is not told, the failure is.
    FAvisosLote.clear();
    txtCodigo->clear();
    CargaRenglones();
    throw;
  }
  const std::vector<std::function<void()>> avisos = std::move(FAvisosLote);
  FAvisosLote.clear();
  for (const auto& aviso : avisos)
    aviso();
}

void TfrmInventario::cmbUbicacionLoadChange()
{
  if (bCargando || ClaveAbierta == 0 || !EnAjuste() || cmbUbicacionLoad->currentIndex() < 0)
    return;
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  const QVariant ubicacion = db::TSql(conn, QStringLiteral("SELECT clave FROM ubicaciones WHERE nombre = :n"))
                                 .p(QStringLiteral("n"), cmbUbicacionLoad->currentText())
                                 .Escalar();
  if (!ubicacion.isValid())
    return;
  db::TSql s(conn, QStringLiteral("SELECT a.clave, c.codigo FROM almacen_existencia ae "
                                  "LEFT JOIN articulos a ON (a.clave = ae.cveArticulo) "
                                  "LEFT JOIN codigos c ON (a.clave = c.articulo) "
                                  "WHERE ae.cveUbicacion = :ubicacion AND ae.cveAlmacen = :almacen AND c.tipo = 'P' "
                                  "ORDER BY a.desc_larga, a.clave"));
  s.p(QStringLiteral("ubicacion"), ubicacion.toInt()).p(QStringLiteral("almacen"), cveAlmacen);
  CargaConProgreso(CodigosUnicos(s), QStringLiteral("Articulos por Ubicación"));
  GuardaRenglones();
  CodigoFoco();
}

} // namespace Inventario
