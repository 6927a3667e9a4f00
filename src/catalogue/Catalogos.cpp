#include "catalogue/Catalogos.h"

#include "catalogue/Impuestos.h"
#include "core/dm.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/db/ZDbError.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace Catalogos {

namespace {

const QString kSeccion = QStringLiteral("Catalogos");
const QString kConsulta = QStringLiteral("Consulta");
const QString kInsertar = QStringLiteral("Insertar");
const QString kModificar = QStringLiteral("Modificar");
const QString kCaptionError = QStringLiteral("Error");

QString Ini() { return os::programPath(QStringLiteral("config.ini")); }

void MuestraError(const QString& texto) { ui::MessageBox(texto, kCaptionError, ui::MB_OK | ui::MB_ICONERROR); }

// The moment of a change as the lists keep it: local time to the second.
QDateTime Ahora()
{
  const QDateTime ahora = QDateTime::currentDateTime();
  return ahora.addMSecs(-ahora.time().msec());
}

template <class F>
void Protege(F&& accion)
{
  try {
    accion();
  } catch (const std::exception& e) {
    MuestraErrorAplicacion(e);
  }
}

} // namespace

const TDatosCatalogo& DatosCatalogo(int Tipo)
{
  static const TDatosCatalogo kDatos[] = {
      {QStringLiteral("Catálogos"), QStringLiteral("Catálogo"), QStringLiteral("Catalogos"),
       QStringLiteral("catalogos"), QStringLiteral("catalogo"), QStringLiteral("Introduce un Catálogo"),
       QStringLiteral("El Catálogo ya existe"), QStringLiteral("No se puede Eliminar el Catálogo DEFAULT.")},
      {QStringLiteral("Marcas"), QStringLiteral("Marca"), QStringLiteral("marcas"), QStringLiteral("marcas"),
       QStringLiteral("marca"), QStringLiteral("Introduce una Marca"), QStringLiteral("La Marca ya existe"),
       QStringLiteral("No se puede Eliminar la Marca DEFAULT.")},
      {QStringLiteral("Modelos"), QStringLiteral("Modelo"), QStringLiteral("modelos"), QStringLiteral("modelos"),
       QStringLiteral("modelo"), QStringLiteral("Introduce un Modelo"), QStringLiteral("El Modelo ya existe"),
       QStringLiteral("No se puede Eliminar el Modelo DEFAULT.")},
      {QStringLiteral("Colores"), QStringLiteral("Color"), QStringLiteral("colores"), QStringLiteral("colores"),
       QStringLiteral("color"), QStringLiteral("Introduce un Color"), QStringLiteral("El Color ya existe"),
       QStringLiteral("No se puede Eliminar el Color DEFAULT.")},
      {QStringLiteral("Tallas"), QStringLiteral("Talla"), QStringLiteral("tallas"), QStringLiteral("tallas"),
       QStringLiteral("talla"), QStringLiteral("Introduce una Talla"), QStringLiteral("La Talla ya existe"),
       QStringLiteral("No se puede Eliminar la Talla DEFAULT")},
  };
  return kDatos[Tipo >= tcCatalogos && Tipo <= tcTallas ? Tipo : tcCatalogos];
}

// --- Name lists with a DEFAULT row ---------------------------------------------------------

ESinDefault::ESinDefault(const QString& Tabla)
    : mensaje_(QStringLiteral("No existe el registro DEFAULT en %1").arg(Tabla.toLower()).toUtf8())
{
}

std::optional<int> ClaveDefault(const QString& Tabla)
{
  const QVariant clave =
      db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT clave FROM ") + Tabla + QStringLiteral("\nWHERE nombre = 'DEFAULT'"))
          .Escalar();
  if (!clave.isValid()) return std::nullopt;
  return clave.toInt();
}

void EliminaMoviendoArticulos(const QString& Tabla, const QString& Columna, int Clave, int ClaveDefault)
{
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  // The articles stay where they were when the row cannot go.
  db::TTransaccion tr(conn);
  db::TSql(conn, QStringLiteral("UPDATE articulos SET %1 = :default WHERE %1 = :clave").arg(Columna))
      .p(QStringLiteral("default"), ClaveDefault)
      .p(QStringLiteral("clave"), Clave)
      .Ejecuta();
  db::TSql(conn, QStringLiteral("DELETE FROM %1 WHERE clave = :clave").arg(Tabla)).p(QStringLiteral("clave"), Clave).Ejecuta();
  tr.Commit();
}

void MuestraErrorAplicacion(const std::exception& e)
{
  const auto* deBase = dynamic_cast<const db::EZDatabaseError*>(&e);
  const QString texto = deBase ? deBase->Message() : QString::fromUtf8(e.what());
  ui::MessageBox(texto, ui::ApplicationTitle(), ui::MB_OK | ui::MB_ICONERROR);
}

QVBoxLayout* CreaBotonesEdicion(QDialog* dlg, QPushButton*& btnInsertar, QPushButton*& btnModificar,
                                QPushButton*& btnEliminar, QPushButton*& btnGuardar, QPushButton*& btnCancelar)
{
  auto boton = [dlg](const QString& nombre, const QString& texto) {
    auto* b = new QPushButton(texto, dlg);
    b->setObjectName(nombre);
    b->setAutoDefault(false);
    return b;
  };
  btnInsertar = boton(QStringLiteral("btnInsertar"), QStringLiteral("Insertar"));
  btnModificar = boton(QStringLiteral("btnModificar"), QStringLiteral("Modificar"));
  btnEliminar = boton(QStringLiteral("btnEliminar"), QStringLiteral("Eliminar"));
  btnGuardar = boton(QStringLiteral("btnGuardar"), QStringLiteral("Guardar"));
  btnGuardar->setDefault(true);
  btnCancelar = boton(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"));

  auto* botones = new QVBoxLayout;
  for (QPushButton* b : {btnInsertar, btnModificar, btnEliminar, btnGuardar, btnCancelar})
    botones->addWidget(b);
  botones->addStretch();
  return botones;
}

void NombreEnMayusculas(QLineEdit* txtNombre)
{
  QObject::connect(txtNombre, &QLineEdit::textEdited, txtNombre, [txtNombre](const QString& texto) {
    const QString mayusculas = texto.toUpper();
    if (mayusculas == texto) return;
    const int cursor = txtNombre->cursorPosition();
    txtNombre->setText(mayusculas);
    txtNombre->setCursorPosition(cursor);
  });
}

// --- Grid ----------------------------------------------------------------------------------

void TCatalogosModel::Asigna(std::vector<TCatalogoNodo> filas)
{
  beginResetModel();
  filas_ = std::move(filas);
  enfocada_ = -1;
  endResetModel();
}

const TCatalogoNodo* TCatalogosModel::Nodo(int row) const
{
  return row >= 0 && row < int(filas_.size()) ? &filas_[size_t(row)] : nullptr;
}

void TCatalogosModel::SetCampo(const QString& campo)
{
  campo_ = campo;
  Q_EMIT headerDataChanged(Qt::Horizontal, colNombre, colNombre);
}

void TCatalogosModel::SetFilaEnfocada(int row)
{
  const int anterior = enfocada_;
  enfocada_ = row;
  for (int r : {anterior, row})
    if (Nodo(r)) Q_EMIT dataChanged(index(r, colMarca), index(r, colMarca), {Qt::DecorationRole});
}

int TCatalogosModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(filas_.size()); }

int TCatalogosModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount; }

QVariant TCatalogosModel::data(const QModelIndex& index, int role) const
{
  const TCatalogoNodo* nodo = Nodo(index.row());
  if (!nodo) return {};
  if (role == Qt::DecorationRole && index.column() == colMarca && index.row() == enfocada_)
    return QApplication::style()->standardIcon(QStyle::SP_ArrowRight);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case colClave: return nodo->Clave;
    case colNombre: return nodo->Nombre;
  }
  return QString();
}

QVariant TCatalogosModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == colNombre ? campo_ : QString();
}

// --- Window --------------------------------------------------------------------------------

TfrmCatalogos::TfrmCatalogos(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("frmCatalogos"));
  setModal(true);
  resize(420, kAlturaConsulta);

  modelo_ = new TCatalogosModel(this);
  lstCatalogos = new QTreeView(this);
  lstCatalogos->setObjectName(QStringLiteral("lstCatalogos"));
  lstCatalogos->setModel(modelo_);
  lstCatalogos->setRootIsDecorated(false);
  lstCatalogos->setItemsExpandable(false);
  lstCatalogos->setUniformRowHeights(true);
  lstCatalogos->setAllColumnsShowFocus(true);
  lstCatalogos->setSelectionMode(QAbstractItemView::SingleSelection);
  lstCatalogos->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstCatalogos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstCatalogos->setColumnHidden(TCatalogosModel::colClave, true);
  lstCatalogos->setColumnWidth(TCatalogosModel::colMarca, 24);
  lstCatalogos->header()->setStretchLastSection(true);
  lblRegistros = new QLabel(QStringLiteral("Registros: 0"), this);
  lblRegistros->setObjectName(QStringLiteral("lblRegistros"));

  auto* botones = CreaBotonesEdicion(this, btnInsertar, btnModificar, btnEliminar, btnGuardar, btnCancelar);

  grpCatalogo = new QGroupBox(this);
  grpCatalogo->setObjectName(QStringLiteral("grpCatalogo"));
  txtNombre = new QLineEdit(grpCatalogo);
  txtNombre->setObjectName(QStringLiteral("txtNombre"));
  txtNombre->setMaxLength(50);
  auto* datos = new QFormLayout(grpCatalogo);
  auto* etiqueta = new QLabel(QStringLiteral("&Nombre:"), grpCatalogo);
  etiqueta->setBuddy(txtNombre);
  datos->addRow(etiqueta, txtNombre);

  auto* izquierda = new QVBoxLayout;
  izquierda->addWidget(lstCatalogos, 1);
  izquierda->addWidget(lblRegistros);
  auto* arriba = new QHBoxLayout;
  arriba->addLayout(izquierda, 1);
  arriba->addLayout(botones);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(arriba, 1);
  layout->addWidget(grpCatalogo);

  NombreEnMayusculas(txtNombre);
  connect(btnInsertar, &QPushButton::clicked, this, [this] { btnInsertarClick(); });
  connect(btnModificar, &QPushButton::clicked, this, [this] { btnModificarClick(); });
  connect(btnEliminar, &QPushButton::clicked, this, [this] { btnEliminarClick(); });
  connect(btnGuardar, &QPushButton::clicked, this, [this] { btnGuardarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  connect(lstCatalogos, &QAbstractItemView::doubleClicked, this, [this] { btnModificarClick(); });
  connect(lstCatalogos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& actual) { modelo_->SetFilaEnfocada(actual.isValid() ? actual.row() : -1); });

  FormCreate();
}

TfrmCatalogos::~TfrmCatalogos() = default;

void TfrmCatalogos::FormCreate()
{
  const ini::TIniFile f(Ini());
  ui::RestauraPosicion(this, f, kSeccion);
  sModo = kConsulta;
}

void TfrmCatalogos::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmCatalogos::FormShow()
{
  const TDatosCatalogo& datos = DatosCatalogo(Tipo);
  setWindowTitle(datos.Titulo);
  grpCatalogo->setTitle(datos.Campo);
  modelo_->SetCampo(datos.Campo);
  Protege([this] { CargaCatalogo(); });
  btnCancelarClick();
}

void TfrmCatalogos::done(int result)
{
  if (isVisible()) FormClose();
  QDialog::done(result);
}

void TfrmCatalogos::FormClose()
{
  ui::GuardaPosicion(this, Ini(), kSeccion);
}

void TfrmCatalogos::CargaCatalogo()
{
  modelo_->Asigna({});
  lblRegistros->setText(QStringLiteral("Registros: 0"));
  db::TSql consulta(dm::dmDatos->sqlBase,
                    QStringLiteral("SELECT clave, nombre FROM %1 ORDER BY nombre").arg(DatosCatalogo(Tipo).Tabla));
  std::vector<TCatalogoNodo> filas;
  for (db::TZQuery& q = consulta.Abre(); !q.Eof(); q.Next())
    filas.push_back({q.FieldByName(QStringLiteral("clave")).AsInteger(),
                     Impuestos::Recorta(q.FieldByName(QStringLiteral("nombre")).AsString())});
  lblRegistros->setText(QStringLiteral("Registros: %1").arg(filas.size()));
  modelo_->Asigna(std::move(filas));
  MuestraCatalogo();
}

int TfrmCatalogos::Registros() const { return modelo_->rowCount(); }

const TCatalogoNodo* TfrmCatalogos::NodoEnfocado() const
{
  const QModelIndex actual = lstCatalogos->currentIndex();
  return actual.isValid() ? modelo_->Nodo(actual.row()) : nullptr;
}

void TfrmCatalogos::MuestraCatalogo()
{
  const TCatalogoNodo* nodo = NodoEnfocado();
  if (!nodo) return;
  iClave = nodo->Clave;
  txtNombre->setText(nodo->Nombre);
}

void TfrmCatalogos::ActualizaBotones()
{
  const bool consulta = sModo == kConsulta;
  btnInsertar->setEnabled(consulta);
  btnModificar->setEnabled(consulta && Registros() > 0);
  btnEliminar->setEnabled(consulta && Registros() > 0);
  btnGuardar->setEnabled(!consulta);
  btnCancelar->setEnabled(!consulta);
  txtNombre->setReadOnly(consulta);
  txtNombre->setFocusPolicy(consulta ? Qt::NoFocus : Qt::StrongFocus);
  // The name group is only in view while a name is being edited.
  grpCatalogo->setVisible(!consulta);
  resize(width(), consulta ? kAlturaConsulta : kAlturaEdicion);
}

void TfrmCatalogos::btnInsertarClick()
{
  txtNombre->clear();
  sModo = kInsertar;
  ActualizaBotones();
  txtNombre->setFocus();
}

void TfrmCatalogos::btnModificarClick()
{
  if (Registros() == 0 || !NodoEnfocado() || sModo != kConsulta) return;
  sModo = kModificar;
  ActualizaBotones();
  MuestraCatalogo();
  txtNombre->setFocus();
}

void TfrmCatalogos::btnCancelarClick()
{
  sModo = kConsulta;
  txtNombre->clear();
  ActualizaBotones();
  btnInsertar->setFocus();
}

void TfrmCatalogos::btnGuardarClick()
{
  if (sModo == kConsulta) return;
  Protege([this] {
    if (!ValidaCatalogo()) return;
    GuardaCatalogo();
    btnCancelarClick();
    txtNombre->clear();
    CargaCatalogo();
    ActualizaBotones();
  });
}

bool TfrmCatalogos::ValidaCatalogo()
{
  const TDatosCatalogo& datos = DatosCatalogo(Tipo);
  if (txtNombre->text().isEmpty()) {
    MuestraError(datos.MsgVacio);
    txtNombre->setFocus();
    return false;
  }
  if (ExisteCatalogo()) {
    MuestraError(datos.MsgDuplicado);
    txtNombre->setFocus();
    return false;
  }
  return true;
}

bool TfrmCatalogos::ExisteCatalogo()
{
  // Another row with the name; in "Modificar" the row itself does not count.
  db::TSql consulta(dm::dmDatos->sqlBase,
                    QStringLiteral("SELECT clave FROM %1 WHERE nombre = :nombre").arg(DatosCatalogo(Tipo).Tabla));
  consulta.p(QStringLiteral("nombre"), txtNombre->text());
  bool existe = false;
  for (db::TZQuery& q = consulta.Abre(); !q.Eof() && !existe; q.Next())
    existe = sModo == kInsertar || q.FieldByName(QStringLiteral("clave")).AsInteger() != iClave;
  return existe;
}

void TfrmCatalogos::GuardaCatalogo()
{
  const TDatosCatalogo& datos = DatosCatalogo(Tipo);
  db::TZQuery q(&dm::dmDatos->sqlBase);
  if (sModo == kModificar) {
    q.SQL.Add(QStringLiteral("UPDATE %1 SET nombre = :nombre,").arg(datos.Tabla));
    q.SQL.Add(QStringLiteral("fecha_umov = :fecha"));
    q.SQL.Add(QStringLiteral("WHERE clave = :clave"));
    q.ParamByName(QStringLiteral("clave")).setAsInteger(iClave);
  } else {
    q.SQL.Add(QStringLiteral("INSERT INTO %1 (nombre, fecha_umov, estatus) VALUES(").arg(datos.TablaInsercion));
    q.SQL.Add(QStringLiteral(":nombre, :fecha, 'A')"));
  }
  q.ParamByName(QStringLiteral("nombre")).setAsString(txtNombre->text());
  q.ParamByName(QStringLiteral("fecha")).setAsDateTime(Ahora());
  q.ExecSQL();
}

void TfrmCatalogos::btnEliminarClick()
{
  const TCatalogoNodo* nodo = NodoEnfocado();
  if (!nodo || sModo != kConsulta) return;
  const int clave = nodo->Clave;
  if (ui::MessageBox(QStringLiteral("Se eliminará el Catalogo seleccionado"), QStringLiteral("Eliminar"),
                     ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;
  Protege([this, clave] {
    const TDatosCatalogo& datos = DatosCatalogo(Tipo);
    const std::optional<int> claveDefault = ClaveDefault(datos.Tabla);
    if (!claveDefault) throw ESinDefault(datos.Tabla);
    if (clave == *claveDefault) {
      MuestraError(datos.MsgDefault);
      return;
    }
    EliminaMoviendoArticulos(datos.Tabla, datos.Columna, clave, *claveDefault);
    CargaCatalogo();
    btnCancelarClick();
  });
}

} // namespace Catalogos
