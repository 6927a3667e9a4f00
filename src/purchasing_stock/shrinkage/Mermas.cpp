#include "purchasing_stock/shrinkage/Mermas.h"

#include "catalogue/ArticuloBusq.h"
#include "catalogue/Existencias.h"
#include "core/users/Autoriza.h"
#include "core/devices/BasculaUnit.h"
#include "core/dialogs/Cantidad.h"
#include "core/devices/ComPort.h"
#include "core/Modulos.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Atajos.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"
#include "platform/ui/Mayusculas.h"
#include "platform/db/Campos.h"
#include "purchasing_stock/Almacen.h"
#include "purchasing_stock/shrinkage/MermasLogHistory.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace Mermas {

namespace {

using dm::Conexion;

using db::campos::Dinero;
using db::campos::Entero;
using db::campos::Texto;

QString Numero(Currency c) { return ui::FormatCurr(QStringLiteral("#,##0.00"), c); }

const QString kInformacion = QStringLiteral("Información");

// A line as its pending row in MermasBackup keeps it; Orden is left to the caller.
void LeePendiente(db::TZQuery& q, TArticuloItem& l)
{
  l.Clave = Entero(q, "clave");
  l.Articulo = Texto(q, "Articulo");
  l.Costo = Dinero(q, "costo");
  l.NombreUnidad = Texto(q, "NombreUnidad");
  l.ClaveUnidad = Entero(q, "unidad");
  l.Tipo = Entero(q, "tipo");
  l.Cantidad = Dinero(q, "Cantidad");
  l.Recalcula();
  l.ControlInventario = Texto(q, "ControlInventario").startsWith(QLatin1Char('S'));
  l.Renglon = Entero(q, "Renglon");
}

} // namespace

// The line grid: two narrow unlabelled columns, then article, quantity, unit and costs.
class TModeloMermas : public QAbstractTableModel {
public:
  explicit TModeloMermas(TfrmMermas* f) : QAbstractTableModel(f), F(f) {}
  int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : F->ArticulosManager.Count(); }
  int columnCount(const QModelIndex& = {}) const override { return 7; }
  QVariant data(const QModelIndex& i, int role) const override
  {
    if (!i.isValid() || i.row() >= F->ArticulosManager.Count())
      return {};
    const TArticuloItem* l = F->ArticulosManager.Items(i.row());
    if (role == Qt::TextAlignmentRole && (i.column() == 3 || i.column() >= 5))
      return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
      return {};
    switch (i.column()) {
    case 2: return l->Articulo;
    case 3: return Numero(l->Cantidad);
    case 4: return l->NombreUnidad;
    case 5: return Numero(l->Costo);
    case 6: return Numero(l->CostoTotal);
    default: return {};
    }
  }
  QVariant headerData(int s, Qt::Orientation o, int role) const override
  {
    static const char* t[] = {"", "", "Artículo", "Cantidad", "Unidad", "Costo Unitario", "Costo Total"};
    if (o == Qt::Horizontal && role == Qt::DisplayRole && s >= 0 && s < 7)
      return QString::fromUtf8(t[s]);
    return {};
  }
  void Reinicia()
  {
    beginResetModel();
    endResetModel();
  }
  void Fila(int r) { Q_EMIT dataChanged(index(r, 0), index(r, 6)); }

private:
  TfrmMermas* F;
};

TfrmMermas::TfrmMermas(QWidget* owner) : QWidget(owner)
{
  setObjectName(QStringLiteral("frmMermas"));
  CreaControles();
  FormCreate();
}

TfrmMermas::~TfrmMermas()
{
  if (!FCerrado)
    FormClose();
  lstArticulos->setModel(nullptr);
}

void TfrmMermas::closeEvent(QCloseEvent* e)
{
  if (!FCerrado)
    FormClose();
  e->accept();
}

void TfrmMermas::FormClose()
{
  FCerrado = true;
  if (rezConsts::oBascula)
    rezConsts::oBascula->UnRegisterReceiveCallBack(QStringLiteral("Mermas"));
}

void TfrmMermas::CreaControles()
{
  auto* raiz = new QVBoxLayout(this);
  auto* arriba = new QHBoxLayout;
  auto boton = [&](QPushButton*& b, const char* nombre, const QString& texto, void (TfrmMermas::*m)()) {
    b = new QPushButton(texto, this);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setFocusPolicy(Qt::NoFocus);
    arriba->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, m] { rezFunc::ProtegeAccion([this, m] { (this->*m)(); }); });
  };
  boton(btnArticulos, "btnArticulos", QStringLiteral("Artículos"), &TfrmMermas::mnuArticulosClick);
  boton(btnCantidad, "btnCantidad", QStringLiteral("Cantidad"), &TfrmMermas::mnuCantidadClick);
  boton(btnEliminar, "btnEliminar", QStringLiteral("Eliminar"), &TfrmMermas::mnuEliminarClick);
  boton(btnGuardar, "btnGuardar", QStringLiteral("Guardar"), &TfrmMermas::mnuPagarClick);
  arriba->addStretch(1);
  arriba->addWidget(new QLabel(QStringLiteral("Almacén:"), this));
  cmbAlmacen = new QComboBox(this);
  cmbAlmacen->setObjectName(QStringLiteral("cmbAlmacen"));
  cmbAlmacen->setEditable(true);
  cmbAlmacen->setMinimumContentsLength(20);
  cmbAlmacen->lineEdit()->setMaxLength(Almacen::kLargoNombre);
  ui::MayusculasAlEditar(cmbAlmacen->lineEdit());
  arriba->addWidget(cmbAlmacen);
  raiz->addLayout(arriba);

  lstArticulos = new QTreeView(this);
  lstArticulos->setObjectName(QStringLiteral("lstArticulos"));
  lstArticulos->setRootIsDecorated(false);
  lstArticulos->setSelectionBehavior(QAbstractItemView::SelectRows);
  lstArticulos->setSelectionMode(QAbstractItemView::SingleSelection);
  lstArticulos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lstArticulos->installEventFilter(this);
  Modelo = new TModeloMermas(this);
  lstArticulos->setModel(Modelo);
  for (auto [c, w] : {std::pair{0, 10}, {1, 10}, {2, 400}, {3, 100}, {4, 90}, {5, 150}, {6, 150}})
    lstArticulos->setColumnWidth(c, w);
  lstArticulos->header()->setStretchLastSection(true);
  raiz->addWidget(lstArticulos, 1);

  auto* abajo = new QHBoxLayout;
  abajo->addWidget(new QLabel(QStringLiteral("Código del Producto:"), this));
  txtCodigo = new QLineEdit(this);
  txtCodigo->setObjectName(QStringLiteral("txtCodigo"));
  txtCodigo->setMaxLength(20);
  ui::MayusculasAlEditar(txtCodigo);
  txtCodigo->installEventFilter(this);
  abajo->addWidget(txtCodigo, 1);
  txtTotal = new QLabel(QStringLiteral("$0.00"), this);
  txtTotal->setObjectName(QStringLiteral("txtTotal"));
  txtTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  txtTotal->setStyleSheet(QStringLiteral("color: blue; font-size: 28pt; font-weight: bold;"));
  abajo->addWidget(txtTotal, 1);
  raiz->addLayout(abajo);

  ppmMermas = new QMenu(this);
  auto accion = [this](const QString& texto, const QKeySequence& atajo, void (TfrmMermas::*m)(), bool visible = true) {
    auto* a = new QAction(texto, this);
    a->setShortcut(atajo);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    if (visible)
      ppmMermas->addAction(a);
    connect(a, &QAction::triggered, this, [this, m] { rezFunc::ProtegeAccion([this, m] { (this->*m)(); }); });
  };
  accion(QStringLiteral("Guardar"), Qt::Key_F2, &TfrmMermas::mnuPagarClick);
  accion(QStringLiteral("Cantidad"), Qt::Key_F7, &TfrmMermas::mnuCantidadClick);
  accion(QStringLiteral("Búsqueda de artículos"), Qt::Key_F9, &TfrmMermas::mnuArticulosClick);
  accion(QStringLiteral("Eliminar artículo"), Qt::Key_F10, &TfrmMermas::mnuEliminarClick);
  accion(QStringLiteral("Solicitar Peso"), QKeySequence(Qt::CTRL | Qt::Key_P), &TfrmMermas::SolicitarPeso1Click);
  accion(QStringLiteral("Eliminar Art."), Qt::Key_Delete, &TfrmMermas::mnuEliminarClick, false);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { ppmMermas->popup(mapToGlobal(p)); });

  connect(cmbAlmacen, &QComboBox::currentTextChanged, this,
          [this] { rezFunc::ProtegeAccion([this] { cmbAlmacenChange(); }); });
  connect(lstArticulos->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    ArticulosManager.FocusedItem = i.isValid() && i.row() < ArticulosManager.Count() ? ArticulosManager.Items(i.row())
                                                                                       : nullptr;
  });
  connect(lstArticulos, &QTreeView::clicked, this, [this] { CodigoFoco(); });
}

void TfrmMermas::FormCreate()
{
  ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  bCantidadAuto = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Cantidad"), QString()) == QLatin1String("S");
  PesoManual = ini.ReadBool(QStringLiteral("REZ"), QStringLiteral("PesoManual"), false);
  EnableBascula = ini.ReadBool(QStringLiteral("REZ"), QStringLiteral("Bascula"), false);
  sAlmacenTrabajo = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Almacen"), QStringLiteral("TIENDA"));
  {
    db::TSql s(Conexion(), QStringLiteral("SELECT FIRST 1 letraencodigo FROM config"));
    db::TZQuery& q = s.Abre();
    bLetras = !q.Eof() && Texto(q, "letraencodigo") == QLatin1String("S");
  }
  // A name longer than a warehouse's names none (instead of the engine refusing it).
  const QVariant clave = Almacen::ClaveAlmacen(sAlmacenTrabajo);
  if (clave.isValid())
    cveAlmacenTrabajo = clave.toInt();
  txtCodigo->clear();
  setWindowTitle(QStringLiteral("Control de Mermas"));
  {
    const QSignalBlocker b(cmbAlmacen);
    db::TSql s(Conexion(), QStringLiteral("SELECT nombre FROM almacenes ORDER BY nombre"));
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      cmbAlmacen->addItem(Texto(q, "nombre"));
    cmbAlmacen->setCurrentIndex(cmbAlmacen->findText(sAlmacenTrabajo));
  }
  CargaLineas();
  iUsuario = rezConsts::iUsuarioActual;
  if (rezConsts::oBascula)
    rezConsts::oBascula->RegisterReceiveCallBack(QStringLiteral("Mermas"), [this](const QByteArray& datos) {
      rezFunc::ProtegeAccion([this, &datos] { RS232ReceiveCallBack(QString::fromLatin1(datos)); });
    });
}

// The pending lines as MermasBackup has them, in their order, the last one focused, and their
// total.
void TfrmMermas::CargaLineas()
{
  ArticulosManager.Clear();
  {
    db::TSql s(Conexion(), QStringLiteral("SELECT * FROM MermasBackup ORDER BY Orden, Renglon"));
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
      TArticuloItem* l = ArticulosManager.Add();
      LeePendiente(q, *l);
      l->Orden = ArticulosManager.Count() - 1;
    }
  }
  Reconstruye();
  if (ArticulosManager.Count() > 0)
    Selecciona(ArticulosManager.Count() - 1);
  MuestraTotal();
}

void TfrmMermas::CodigoFoco()
{
  if (txtCodigo->isEnabled())
    txtCodigo->setFocus();
  else
    lstArticulos->setFocus();
}

bool TfrmMermas::eventFilter(QObject* watched, QEvent* e)
{
  // The window's keys act from the code box, where the focus stays (Del removes the selected
  // line from an empty box).
  if (watched == txtCodigo && e->type() == QEvent::ShortcutOverride &&
      ui::AtajoDeLaVentana(*this, *txtCodigo, *static_cast<QKeyEvent*>(e)))
    return true;
  // The grid only shows the lines: the typing goes on in the code box.
  if (watched == lstArticulos && e->type() == QEvent::FocusIn)
    QMetaObject::invokeMethod(this, [this] { CodigoFoco(); }, Qt::QueuedConnection);
  if (watched == txtCodigo && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      if (!txtCodigo->text().trimmed().isEmpty())
        rezFunc::ProtegeAccion([this] { AgregaArticulo(); });
      return true;
    }
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
      // The selection moves while the focus stays in the code box.
      const int n = ArticulosManager.Count();
      if (n > 0) {
        const int actual = lstArticulos->currentIndex().isValid() ? lstArticulos->currentIndex().row() : 0;
        Selecciona(std::clamp(actual + (k->key() == Qt::Key_Up ? -1 : 1), 0, n - 1));
      }
      return true;
    }
    // Only digits unless the shop's codes carry letters.
    const QString t = k->text();
    if (!bLetras && !t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit() && !(k->modifiers() & Qt::ControlModifier))
      return true;
  }
  return QWidget::eventFilter(watched, e);
}

void TfrmMermas::Reconstruye() { Modelo->Reinicia(); }

void TfrmMermas::Selecciona(int fila)
{
  if (fila < 0 || fila >= ArticulosManager.Count()) {
    ArticulosManager.FocusedItem = nullptr;
    return;
  }
  lstArticulos->setCurrentIndex(Modelo->index(fila, 2));
  ArticulosManager.FocusedItem = ArticulosManager.Items(fila);
}

void TfrmMermas::MuestraTotal()
{
  Currency t;
  for (int i = 0; i < ArticulosManager.Count(); ++i)
    t += ArticulosManager.Items(i)->Cantidad * ArticulosManager.Items(i)->Costo;
  rTotal = t.roundTo(2);
  txtTotal->setText(ui::CurrencyString() + Numero(rTotal));
}

void TfrmMermas::cmbAlmacenChange()
{
  const QVariant clave = Almacen::ClaveAlmacen(cmbAlmacen->currentText().trimmed());
  if (clave.isValid())
    cveAlmacenTrabajo = clave.toInt();
}

void TfrmMermas::AgregaArticulo()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmMermas.AgregaArticulo"));
  db::TSql s(Conexion(),
             QStringLiteral("SELECT FIRST 1 a.clave, a.desc_larga, a.tipo, a.ult_costo, u.clave AS cveUnidad, "
                            "u.nombre AS NombreUnidad, ae.cantidad_cnt FROM almacen_existencia ae "
                            "LEFT JOIN articulos a ON (a.clave = ae.cveArticulo) "
                            "LEFT JOIN codigos o ON (ae.cveArticulo = o.articulo) "
                            "LEFT JOIN unidades u ON (a.unidade = u.clave) "
                            "WHERE u.clave = a.unidade AND a.clave = o.articulo AND a.estatus = 'A' AND a.tipo <> 4 "
                            "AND ae.cveAlmacen = :almacen AND o.codigo = :codigo"));
  s.p(QStringLiteral("almacen"), cveAlmacenTrabajo).p(QStringLiteral("codigo"), txtCodigo->text().trimmed());
  db::TZQuery& q = s.Abre();
  if (q.Eof())
    return;   // not found: the code stays in the box
  TArticuloItem nueva;
  nueva.Articulo = Texto(q, "desc_larga");
  nueva.Costo = Dinero(q, "ult_costo");
  nueva.Cantidad = Currency(1);
  nueva.Clave = Entero(q, "clave");
  nueva.ClaveUnidad = Entero(q, "cveUnidad");
  nueva.NombreUnidad = Texto(q, "NombreUnidad");
  nueva.Tipo = Entero(q, "tipo");
  nueva.Recalcula();
  nueva.ControlInventario = Texto(q, "cantidad_cnt").startsWith(QLatin1Char('S'));
  nueva.Orden = ArticulosManager.Count();
  // The line shows once its backup row is stored; the row's key comes back with it.
  db::TSql ins(Conexion(), QStringLiteral("INSERT INTO MermasBackup (Clave, Articulo, Unidad, NombreUnidad, "
                                          "ControlInventario, Costo, Tipo, Orden, Cantidad) VALUES (:clave, :articulo, "
                                          ":unidad, :nombre, :control, :costo, :tipo, :orden, :cantidad) "
                                          "RETURNING Renglon"));
  ins.p(QStringLiteral("clave"), nueva.Clave)
      .p(QStringLiteral("articulo"), nueva.Articulo)
      .p(QStringLiteral("unidad"), nueva.ClaveUnidad)
      .p(QStringLiteral("nombre"), nueva.NombreUnidad)
      .p(QStringLiteral("control"), nueva.ControlInventario ? QStringLiteral("S") : QStringLiteral("N"))
      .c(QStringLiteral("costo"), nueva.Costo)
      .p(QStringLiteral("tipo"), nueva.Tipo)
      .p(QStringLiteral("orden"), nueva.Orden)
      .c(QStringLiteral("cantidad"), nueva.Cantidad)
      .Ejecuta();
  nueva.Renglon = ins.q.FieldByName(QStringLiteral("Renglon")).AsInteger();
  TArticuloItem* l = ArticulosManager.Add();
  l->Assign(nueva);
  if (l->Tipo == 0 && EnableBascula && rezConsts::oBascula)
    PidePeso(*l);
  Reconstruye();
  Selecciona(l->Orden);
  MuestraTotal();
  txtCodigo->clear();
  if (bCantidadAuto)
    mnuCantidadClick();
  else
    VerificaExistencia(*l);
}

void TfrmMermas::VerificaExistencia(const TArticuloItem& Linea)
{
  if (!Linea.ControlInventario)
    return;
  db::TSql s(Conexion(), QStringLiteral("SELECT existencia, minimo FROM almacen_existencia "
                                        "WHERE cveArticulo = :a AND cveAlmacen = :al"));
  db::TZQuery& q = s.p(QStringLiteral("a"), Linea.Clave).p(QStringLiteral("al"), cveAlmacenTrabajo).Abre();
  const Currency existencia = q.Eof() ? Currency() : Dinero(q, "existencia");
  const Currency minimo = q.Eof() ? Currency() : Dinero(q, "minimo");
  // What all the lines of this article take out.
  Currency S;
  for (int i = 0; i < ArticulosManager.Count(); ++i)
    if (ArticulosManager.Items(i)->Clave == Linea.Clave)
      S += ArticulosManager.Items(i)->Cantidad;
  const Currency E = existencia - S;
  QString m;
  if (E < Currency())
    m = QStringLiteral("Artículo sin disponibilidad en el almacén");
  else if (minimo - E >= Currency())
    m = QStringLiteral("El artículo alcanzó la disponibilidad mínima del almacén");
  else if (E <= minimo + Linea.Cantidad - S)
    m = QStringLiteral("El artículo no tiene disponibilidad para la cantidad informada");
  if (!m.isEmpty())
    ui::MessageBox(m, kInformacion, ui::MB_OK | ui::MB_ICONINFORMATION);
}

namespace {

const QString kYaNoPendiente = QStringLiteral("La merma seleccionada ya no está pendiente: otra caja la guardó o la "
                                              "quitó. Se muestran las mermas pendientes.");

// Other registers kept changing the same pending lines for longer than a change waits.
struct ELineasOcupadas : std::runtime_error {
  ELineasOcupadas()
      : std::runtime_error(QStringLiteral("No se pudo cambiar la merma: otras cajas están cambiando al mismo tiempo "
                                          "las mismas mermas; intente de nuevo.")
                               .toStdString())
  {
  }
};

} // namespace

// Runs Cambio, given the row's stored position, in one transaction that holds the pending row
// of line l locked, found by its key. When the row is gone (another register saved or removed
// the line), nothing changes: the window says so, shows the pending lines as they are now and
// answers false.
bool TfrmMermas::EnLineaPendiente(const TArticuloItem& l, const std::function<void(int Orden)>& Cambio)
{
  db::TZConnection& conn = Conexion();
  bool pendiente = false;
  db::TReintentos r;
  r.Agotado = [](const std::string& causa) {
    synlog::Log(synlog::sllError, QStringLiteral("La merma no se cambió: %1").arg(QString::fromStdString(causa)));
    throw ELineasOcupadas();
  };
  db::ConReintentos(conn, r, [&] {
    const QVariant orden = db::ConEspera([&] {
      return db::TSql(conn, QStringLiteral("SELECT COALESCE(orden, 0) FROM MermasBackup WHERE Renglon = :renglon "
                                           "FOR UPDATE WITH LOCK"))
          .p(QStringLiteral("renglon"), l.Renglon)
          .Escalar();
    });
    pendiente = orden.isValid();
    if (pendiente)
      Cambio(orden.toInt());
  });
  if (!pendiente) {
    ui::MessageBox(kYaNoPendiente, kInformacion, ui::MB_OK | ui::MB_ICONINFORMATION);
    CargaLineas();
  }
  return pendiente;
}

void TfrmMermas::FijaCantidad(TArticuloItem* l, Currency Valor)
{
  // The row first: a failed write leaves the line as it was.
  const Currency cantidad = Valor.roundTo(4);
  const bool cambiada = EnLineaPendiente(*l, [&](int) {
    db::TSql(Conexion(), QStringLiteral("UPDATE MermasBackup SET Cantidad = :cantidad WHERE Renglon = :renglon"))
        .c(QStringLiteral("cantidad"), cantidad)
        .p(QStringLiteral("renglon"), l->Renglon)
        .Ejecuta();
  });
  if (!cambiada)
    return;   // the list was shown anew: l is gone
  l->Cantidad = cantidad;
  l->Recalcula();
  Modelo->Fila(ArticulosManager.IndexOf(l));
  MuestraTotal();
  VerificaExistencia(*l);
}

void TfrmMermas::mnuCantidadClick()
{
  TArticuloItem* l = ArticulosManager.FocusedItem;
  if (l && ArticulosManager.IndexOf(l) >= 0 && !(EnableBascula && l->Tipo == 0 && !PesoManual)) {
    Cantidad::TfrmCantidad dlg(this);
    dlg.rCantidad = l->Cantidad.toDouble();
    dlg.sTitulo = QStringLiteral("Cantidad");
    dlg.bDecimales = l->Tipo == 0;
    if (ui::ExecModal(dlg) == QDialog::Accepted && dlg.Importe() && *dlg.Importe() > Currency())
      FijaCantidad(l, *dlg.Importe());
  }
  CodigoFoco();
}

void TfrmMermas::SolicitarPeso1Click()
{
  TArticuloItem* l = ArticulosManager.FocusedItem;
  if (!l || l->Tipo != 0 || !EnableBascula || !rezConsts::oBascula)
    return;
  PidePeso(*l);
}

void TfrmMermas::PidePeso(const TArticuloItem& Linea)
{
  RQPeso = true;
  RenglonPeso = Linea.Renglon;
  PesoRechazoAvisado = false;
  // Through the scale, which adds the terminator it is set to take, as the till asks.
  rezConsts::oBascula->Send(QStringLiteral("P"));
  BasculaUnit::EsperaRespuesta(this, [this] { return RQPeso; });
}

void TfrmMermas::RS232ReceiveCallBack(const QString& Data)
{
  if (!RQPeso)
    return;
  BasculaUnit::RespuestaRecibida(this);
  const QString peso = BasculaUnit::SoloPeso(Data);
  // A frame without a digit is no reading: the line keeps its quantity and the request
  // stays open for the next frame.
  if (!std::any_of(peso.begin(), peso.end(), [](QChar c) { return c.isDigit(); }))
    return;
  // A reading that is no weight (negative, garbled) is refused once per request; the request
  // stays open.
  const std::optional<Currency> valor = BasculaUnit::PesoDelPedido(Data, PesoRechazoAvisado);
  if (!valor)
    return;
  // Nothing on the plate yet (0), or more than the largest quantity the shop takes, is no
  // shrinkage: as a typed quantity, it leaves the line as it was. Told once per request, which
  // stays open for the weight that follows.
  if (!(*valor > Currency()) || valor->toDouble() > Cantidad::CantidadMaxima()) {
    if (!PesoRechazoAvisado) {
      PesoRechazoAvisado = true;
      ui::MessageBox(QStringLiteral("La cantidad es Incorrecta!!!"), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    }
    return;
  }
  RQPeso = false;
  PesoBascula = peso;
  // The line that asked for the weight, wherever the selection went meanwhile (another bulk
  // line selected would take a weight nobody put on the plate for it); none when it was
  // removed or saved meanwhile.
  TArticuloItem* l = nullptr;
  for (int i = 0; i < ArticulosManager.Count() && !l; ++i)
    if (ArticulosManager.Items(i)->Renglon == RenglonPeso)
      l = ArticulosManager.Items(i);
  RenglonPeso = 0;
  if (l && l->Tipo == 0)
    FijaCantidad(l, *valor);
}

void TfrmMermas::mnuArticulosClick()
{
  {
    ArticuloBusq::TfrmArticuloBusq picker(this);
    picker.ShowModal();
    if (picker.bSelec) {
      txtCodigo->setText(picker.GetCodigo());
      AgregaArticulo();
    }
  }
  CodigoFoco();
}

void TfrmMermas::mnuEliminarClick()
{
  TArticuloItem* l = ArticulosManager.FocusedItem;
  const int i = l ? ArticulosManager.IndexOf(l) : -1;
  if (i < 0) {
    CodigoFoco();
    return;
  }
  const bool quitada = EnLineaPendiente(*l, [&](int orden) {
    db::TSql(Conexion(), QStringLiteral("DELETE FROM MermasBackup WHERE Renglon = :renglon"))
        .p(QStringLiteral("renglon"), l->Renglon)
        .Ejecuta();
    db::TSql(Conexion(), QStringLiteral("UPDATE MermasBackup SET orden = orden - 1 WHERE orden > :orden"))
        .p(QStringLiteral("orden"), orden)
        .Ejecuta();
  });
  if (quitada) {
    ArticulosManager.Remove(l);
    Reconstruye();
    Selecciona(std::min(i, ArticulosManager.Count() - 1));
    MuestraTotal();
  }
  CodigoFoco();
}

namespace {

// Other registers kept moving the same stock rows for longer than the save waits.
struct EMermasOcupadas : std::runtime_error {
  EMermasOcupadas()
      : std::runtime_error(QStringLiteral("No se pudieron guardar las mermas: otras cajas están moviendo al mismo "
                                          "tiempo los mismos artículos. Las mermas siguen en pantalla; guárdelas de "
                                          "nuevo.")
                               .toStdString())
  {
  }
};

} // namespace

void TfrmMermas::mnuPagarClick()
{
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmMermas.mnuPagarClick"));
  if (ArticulosManager.Count() == 0) {
    CodigoFoco();
    return;
  }
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, QStringLiteral("M20"))) {
    CodigoFoco();
    return;
  }
  auto paso = [this](int n) {
    if (DespuesDePaso)
      DespuesDePaso(n);
  };
  db::TZConnection& conn = Conexion();
  const int almacen = cveAlmacenTrabajo;
  db::TReintentos r;
  r.AlReintentar = [](const std::string& causa) {
    synlog::Log(synlog::sllWarning, QStringLiteral("El guardado de mermas se repite: %1").arg(QString::fromStdString(causa)));
  };
  r.Agotado = [](const std::string& causa) {
    synlog::Log(synlog::sllError, QStringLiteral("Las mermas no se guardaron: %1").arg(QString::fromStdString(causa)));
    throw EMermasOcupadas();
  };
  // The lines on screen by their pending rows' keys, locked in key order: two registers
  // saving lines in common take them in the same order and never hold one each.
  std::map<int, const TArticuloItem*> enPantalla;
  for (int i = 0; i < ArticulosManager.Count(); ++i)
    enPantalla[ArticulosManager.Items(i)->Renglon] = ArticulosManager.Items(i);
  // No line on screen is pending any more; some line on screen was saved, removed or changed
  // elsewhere (then nothing is written).
  bool ninguna = false;
  bool cambiadas = false;
  db::ConReintentos(conn, r, [&] {
    ninguna = false;
    cambiadas = false;
    // 1. Exactly the lines this window shows, as their pending rows hold them now, locked: a
    // register saving the same lines at the same time waits here and then finds them gone. A
    // line another register added stays pending; a line on screen that another register
    // saved, removed or changed meanwhile stops the save, which would otherwise store what
    // this screen does not show.
    std::map<int, TArticuloItem> guardadas;
    db::ConEspera([&] {
      guardadas.clear();
      for (const auto& [renglon, enVentana] : enPantalla) {
        db::TSql s(conn, QStringLiteral("SELECT * FROM MermasBackup WHERE Renglon = :renglon FOR UPDATE WITH LOCK"));
        db::TZQuery& q = s.p(QStringLiteral("renglon"), renglon).Abre();
        if (!q.Eof())
          LeePendiente(q, guardadas[renglon]);
      }
      return 0;
    });
    ninguna = guardadas.empty();
    for (const auto& [renglon, enVentana] : enPantalla) {
      const auto g = guardadas.find(renglon);
      cambiadas = cambiadas || g == guardadas.end() || g->second.Clave != enVentana->Clave ||
                  g->second.ClaveUnidad != enVentana->ClaveUnidad || g->second.Cantidad != enVentana->Cantidad ||
                  g->second.Costo != enVentana->Costo;
    }
    if (cambiadas)
      return;
    // The lines in the window's order, each at its position there.
    ArticulosManagerLog.Clear();
    for (int i = 0; i < ArticulosManager.Count(); ++i) {
      TArticuloItem* l = ArticulosManagerLog.Add();
      l->Assign(guardadas.at(ArticulosManager.Items(i)->Renglon));
      l->Orden = i;
    }
    const QDateTime ahora = QDateTime::currentDateTime();
    const QString hora = ahora.toString(QStringLiteral("hh:mm:ss"));
    const QString fecha = ahora.toString(QStringLiteral("MM/dd/yyyy"));
    MermasLogHistory::TMonitorLog MonitorLog(conn);
    MonitorLog.GenerateLogID(rezConsts::eMerma, almacen);
    paso(1);
    // 2. Each article's stock moved once, in article order (the order of every sale, purchase
    // and count apply), by all its lines; the locked update gives the stock before and after.
    std::map<int, Currency> porArticulo;
    for (int i = 0; i < ArticulosManagerLog.Count(); ++i) {
      const TArticuloItem* l = ArticulosManagerLog.Items(i);
      porArticulo[l->Clave] += MonitorLog.Factor(l->Clave, l->ClaveUnidad) * l->Cantidad;
    }
    // An article without a stock row in the warehouse gets one, starting from nothing, as a
    // sale or a purchase there does; its history says it had none before.
    std::map<int, Currency> antes, despues;
    std::set<int> sinFila;
    for (const auto& [articulo, cantidad] : porArticulo) {
      const Existencias::TMovimiento m =
          db::ConEspera([&] { return Existencias::SumaConAntes(conn, almacen, articulo, Currency() - cantidad); });
      if (m.Antes)
        antes[articulo] = *m.Antes;
      else
        sinFila.insert(articulo);
      despues[articulo] = m.Despues;
    }
    paso(5);
    MonitorLog.UsaExistencias(&antes, &sinFila);
    MonitorLog.SaveHistoryData(&ArticulosManagerLog, almacen, 0, rezConsts::seBeforeChange, rezConsts::eMerma, hora, fecha);
    paso(2);
    MonitorLog.SaveHistoryData(&ArticulosManagerLog, almacen, 0, rezConsts::seOnChange, rezConsts::eMerma, hora, fecha);
    paso(3);
    const QTime t(ahora.time().hour(), ahora.time().minute(), ahora.time().second());
    for (int i = 0; i < ArticulosManagerLog.Count(); ++i) {
      const TArticuloItem* l = ArticulosManagerLog.Items(i);
      db::TSql(conn, QStringLiteral("INSERT INTO mermas (clave, fecha, hora, usuario, cantidad, unidad, costo) "
                                    "VALUES (:clave, :fecha, :hora, :usuario, :cantidad, :unidad, :costo)"))
          .p(QStringLiteral("clave"), l->Clave)
          .p(QStringLiteral("fecha"), ahora.date())
          .p(QStringLiteral("hora"), t)
          .p(QStringLiteral("usuario"), iUsuario)
          .c(QStringLiteral("cantidad"), l->Cantidad)
          .p(QStringLiteral("unidad"), l->ClaveUnidad)
          .c(QStringLiteral("costo"), l->Costo)
          .Ejecuta();
    }
    paso(4);
    MonitorLog.UsaExistencias(&despues);
    MonitorLog.SaveHistoryData(&ArticulosManagerLog, almacen, 0, rezConsts::seAfterChange, rezConsts::eMerma, hora, fecha);
    paso(6);
    // 3. Exactly the lines saved leave the pending list.
    for (const auto& [renglon, enVentana] : enPantalla)
      db::TSql(conn, QStringLiteral("DELETE FROM MermasBackup WHERE Renglon = :renglon"))
          .p(QStringLiteral("renglon"), renglon)
          .Ejecuta();
    paso(7);
  });
  if (cambiadas) {
    // Nothing was stored: the clerk sees the pending lines as they are now and saves again.
    CargaLineas();
    ui::MessageBox(ninguna ? QStringLiteral("Las mermas en pantalla ya fueron guardadas en otra caja: no se guardan de "
                                            "nuevo.")
                           : QStringLiteral("Otra caja guardó, quitó o cambió mermas de las que se muestran: no se "
                                            "guardó nada. Se muestran las mermas pendientes como están ahora; revíselas "
                                            "y guarde de nuevo."),
                   kInformacion, ui::MB_OK | ui::MB_ICONINFORMATION);
    CodigoFoco();
    return;
  }
  ArticulosManager.Clear();
  txtCodigo->clear();
  Reconstruye();
  btnArticulos->setEnabled(true);
  txtCodigo->setEnabled(true);
  MuestraTotal();
  CodigoFoco();
}

void Registra(Modulos::TRegistro& registro)
{
  registro.RegistraModulo<TfrmMermas>(QStringLiteral("mnuMermas"), false, false);
}

} // namespace Mermas
