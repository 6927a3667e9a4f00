#include "online/topups/TaecelConsultasOnLine.h"

#include "cash_reports/documents/Reportes.h"
#include "core/Modulos.h"
#include "core/controls/ConsultasComun.h"
#include "core/dm.h"
#include "core/rezFunc.h"
#include "online/topups/TaecelApi.DM.h"
#include "online/topups/TaecelApi.Json.h"
#include "online/topups/TaecelApi.Key.h"
#include "online/topups/TaecelApi.Pago.h"
#include "online/topups/TaecelConsultasComun.h"
#include "platform/db/Sql.h"
#include "platform/db/Reintentos.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Mayusculas.h"
#include "platform/ui/Mensajes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace TaecelConsultasOnLine {

const QString TTaecelRequestReportManager::kRuta = QStringLiteral("/app/api/getSales");

namespace {

const QStringList kCampos = {"Abono", "Bolsa", "Cargo", "Carrier", "Comision", "Fecha", "Folio", "IP", "Monto", "Nota",
                             "Región", "SaldoFinal", "Status", "Telefono", "Timeout", "TransID", "Via"};

using dm::Conexion;

TReportOnLineClass Lee(const QJsonObject& o) {
  TReportOnLineClass r;
  TaecelApi::Json::Lee(o, QStringLiteral("error"), r.error);
  TaecelApi::Json::Lee(o, QStringLiteral("message"), r.message);
  TaecelApi::Json::Lee(o, QStringLiteral("success"), r.success);
  const QJsonValue datos = TaecelApi::Json::Valor(o, QStringLiteral("data"));
  if (datos.isUndefined() || datos.isNull()) return r;
  if (!datos.isArray()) throw TaecelApi::Json::ETaecelJson("\"data\" del reporte no es una lista");
  for (const QJsonValue& v : datos.toArray()) {
    if (!v.isObject()) throw TaecelApi::Json::ETaecelJson("una transacción del reporte no es un objeto");
    TRecargaDataClass fila;
    for (const QString& c : kCampos) {
      QString t;
      TaecelApi::Json::Lee(v.toObject(), c, t);
      fila.insert(c, t);
    }
    r.data << fila;
  }
  return r;
}

} // namespace

bool TTaecelRequestReportManager::getReportOnLine(const QDateTime& Fecha, int BolsaID) {
  const TaecelApi::Key::TTaecelKeys llaves(Conexion());
  if (!llaves.Success()) return false;
  Key = llaves.Key();
  Nip = llaves.Nip();
  const TaecelApi::DM::TRespuesta r = TaecelApi::DM::Intercambia(
      kRuta,
      {{QStringLiteral("key"), Key}, {QStringLiteral("nip"), Nip},
       {QStringLiteral("fecha"), Fecha.date().toString(QStringLiteral("yyyy-MM-dd"))},
       {QStringLiteral("bolsa"), QString::number(BolsaID)}},
      TaecelApi::DM::kTimeoutRequestMs);
  if (r.Fallo()) {
    Mensaje = r.ErrorClase + " error raised, with message : " + r.ErrorMensaje;
    ui::MessageBox(Mensaje, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  }
  if (r.Status != 200) {
    Mensaje = QStringLiteral("Error al contactar al servidor.") + " Código de Error: " + QString::number(r.Status);
    ui::MessageBox(Mensaje, QStringLiteral("Error al procesar la petición."), ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  // A report the service refused, or a reply that is none, is told: an empty list alone
  // would read as a day without sales.
  const auto rechazado = [this] {
    ui::MessageBox(Mensaje, QStringLiteral("Error al procesar la petición."), ui::MB_OK | ui::MB_ICONERROR);
    return false;
  };
  QJsonObject o;
  const std::optional<bool> success = r.Objeto(o) ? TaecelApi::DM::LeeSuccess(o) : std::nullopt;
  if (!success) {
    synlog::Log(synlog::sllInfo, QString::fromUtf8(r.Cuerpo.left(4096)));
    Mensaje = QStringLiteral("La respuesta del servicio no es un reporte válido.");
    return rechazado();
  }
  if (*success) {
    synlog::Log(synlog::sllInfo, QString::fromUtf8(r.Cuerpo));
    ReportOnLine = Lee(o);
    if (ReportOnLine.success) {
      Mensaje = ReportOnLine.message;
      return true;
    }
    ErrorCode = ReportOnLine.error;
    Mensaje = ReportOnLine.message + " Código de Error: " + QString::number(ReportOnLine.error) + ".";
    return rechazado();
  }
  QString mensaje, error;
  TaecelApi::Json::Lee(o, QStringLiteral("message"), mensaje);
  TaecelApi::Json::Lee(o, QStringLiteral("error"), error);
  Mensaje = mensaje + " Código de Error: " + error + ".";
  return rechazado();
}

TfrmTaecelConsultasOnLine::TfrmTaecelConsultasOnLine(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("frmTaecelConsultasOnLine"));
  setWindowTitle(QStringLiteral("Consulta de Recargas y Pago de Servicios"));
  QVBoxLayout* vb = TaecelConsultasComun::PaginaBusqueda(this, pgcPrincipal);
  QWidget* busqueda = vb->parentWidget();
  auto* forma = new QFormLayout;
  dtInicio = new QDateEdit(busqueda);
  dtInicio->setCalendarPopup(true);
  cmbTipoServicio = new QComboBox(busqueda);
  forma->addRow(QStringLiteral("Fecha:"), dtInicio);
  forma->addRow(QStringLiteral("Tipo de Servicio:"), cmbTipoServicio);
  vb->addLayout(forma);
  btnBuscar = new QPushButton(QStringLiteral("Buscar"), busqueda);
  btnBuscar->setDefault(true);
  btnReimprimir = new QPushButton(QStringLiteral("Reimprimir"), busqueda);
  auto* botones = new QHBoxLayout;
  botones->addWidget(btnBuscar);
  botones->addWidget(btnReimprimir);
  botones->addStretch();
  vb->addLayout(botones);
  lstVentas = TaecelConsultasComun::ListaRecargas(busqueda);
  vb->addWidget(lstVentas);
  // Enter on the date or the service kind searches: in a tab no button answers Enter on its own.
  ConsultasComun::TeclaEnter(this, {dtInicio, cmbTipoServicio}, nullptr, [this] { btnBuscar->click(); }, {});
  // A reply this window cannot read or store ends in the application's error box.
  connect(btnBuscar, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnBuscarClick(); }); });
  connect(btnReimprimir, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnReimprimirClick(); }); });

  dtInicio->setDate(QDate::currentDate());
  // Each service kind keeps its key: that is what the service is asked for.
  db::TSql s(Conexion(), QStringLiteral("SELECT nombre, Id FROM TaecelBolsas"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    cmbTipoServicio->addItem(q.Fields(0).AsString().trimmed(), q.Fields(1).IsNull() ? -1 : q.Fields(1).AsInteger());
  if (cmbTipoServicio->count() > 0) cmbTipoServicio->setCurrentIndex(0);
}

TfrmTaecelConsultasOnLine::~TfrmTaecelConsultasOnLine() { TaecelConsultasComun::GuardaPosicion(this); }

void TfrmTaecelConsultasOnLine::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!FMostrada) btnBuscar->setFocus();
  FMostrada = true;
}

void TfrmTaecelConsultasOnLine::InicializaModulo() {
  TaecelConsultasComun::RestauraPosicion(this);
  pgcPrincipal->setCurrentIndex(0);
}

namespace {

// Each text of a row as the work table holds it: cut to its column.
const QList<QPair<const char*, int>> kColumnas = {
    {"TransID", 50}, {"Carrier", 100}, {"Telefono", 50}, {"Folio", 50},   {"Status", 30},     {"Monto", 30},
    {"Cargo", 30},   {"Abono", 30},    {"Via", 50},      {"Timeout", 30}, {"IP", 50},         {"Bolsa", 50},
    {"SaldoFinal", 30}, {"Comision", 30}};

// Replaces the work table's report by this one, in one transaction. Another register's search
// may hold or have just replaced the same rows: the replacement then runs again over what that
// one committed, so a search never fails or keeps rows because of another's.
void GuardaReporte(db::TZConnection& conn, const QList<TRecargaDataClass>& data, const QList<QDateTime>& fechas) {
  db::TReintentos r;
  // A row the other search deleted and committed while this one waited for it.
  r.EsReintentable = [](const std::exception& e) {
    const auto* d = dynamic_cast<const db::EZDatabaseError*>(&e);
    return d && d->Message().contains(QLatin1String("cannot update erased record"));
  };
  db::ConReintentos(conn, r, [&] {
    db::TSql(conn, QStringLiteral("DELETE FROM TAECELREPORTEONLINE")).Ejecuta();
    if (data.isEmpty()) return;
    db::TSql ins(conn, QStringLiteral("INSERT INTO TAECELREPORTEONLINE (TransID, Fecha, Carrier, Telefono, Folio, Status, "
                                      "Monto, Cargo, Abono, Via, Region, Timeout, IP, Bolsa, SaldoFinal, Comision) "
                                      "VALUES(:TransID, :Fecha, :Carrier, :Telefono, :Folio, :Status, :Monto, :Cargo, "
                                      ":Abono, :Via, :Region, :Timeout, :IP, :Bolsa, :SaldoFinal, :Comision)"));
    for (int i = 0; i < data.size(); ++i) {
      const TRecargaDataClass& f = data[i];
      for (const auto& [c, largo] : kColumnas)
        ins.p(QString::fromLatin1(c), f.value(QString::fromLatin1(c)).left(largo));
      ins.p(QStringLiteral("Region"), f.value(QStringLiteral("Región")).left(50));
      ins.p(QStringLiteral("Fecha"), fechas[i]);
      ins.Ejecuta();
    }
  });
}

// A row's "Fecha" as the service writes it, "yyyy-mm-dd hh:nn:ss", read by position. It is the
// service's wall-clock time and is kept as such (no time zone of this machine applies): an
// hour this machine's clock skips when daylight saving starts is a time like any other.
// Invalid when the digits are not where expected or do not make a date and time.
QDateTime FechaDelServicio(const QString& texto) {
  const QString t = texto.trimmed();
  const auto numero = [&t](int desde, int largo) {
    const QString parte = t.mid(desde, largo);
    const bool digitos = parte.size() == largo && std::all_of(parte.cbegin(), parte.cend(), [](QChar c) {
      return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    return digitos ? parte.toInt() : -1;
  };
  const int partes[] = {numero(0, 4), numero(5, 2), numero(8, 2), numero(11, 2), numero(14, 2), numero(17, 2)};
  if (std::any_of(std::begin(partes), std::end(partes), [](int n) { return n < 0; })) return QDateTime();
  const QDate fecha(partes[0], partes[1], partes[2]);
  const QTime hora(partes[3], partes[4], partes[5]);
  if (!fecha.isValid() || !hora.isValid()) return QDateTime();
  return QDateTime(fecha, hora, QTimeZone::utc());
}

} // namespace

void TfrmTaecelConsultasOnLine::btnBuscarClick() {
  const int bolsa = cmbTipoServicio->currentIndex() < 0 ? -1 : cmbTipoServicio->currentData().toInt();
  lstVentas->clear();
  FItems.clear();
  btnBuscar->setFocus();
  TTaecelRequestReportManager manager;
  const bool ok = manager.getReportOnLine(QDateTime(dtInicio->date(), QTime(0, 0)), bolsa);
  db::TZConnection& conn = Conexion();
  if (!ok || manager.ReportOnLine.data.isEmpty()) {
    GuardaReporte(conn, {}, {});
    return;
  }
  // Every date is read before the table is touched: a report that cannot be stored whole
  // leaves the previous one.
  QList<QDateTime> fechas;
  for (const TRecargaDataClass& f : manager.ReportOnLine.data) {
    const QDateTime d = FechaDelServicio(f.value(QStringLiteral("Fecha")));
    if (!d.isValid()) {
      ui::MessageBox(QStringLiteral("El reporte del servicio tiene una fecha no válida: \"%1\". No se guardó el reporte.")
                         .arg(f.value(QStringLiteral("Fecha"))),
                     QStringLiteral("Consulta de Recargas y Pago de Servicios"), ui::MB_OK | ui::MB_ICONERROR);
      return;
    }
    fechas << d;
  }
  GuardaReporte(conn, manager.ReportOnLine.data, fechas);
  // The list shows this search's report as stored, newest first. It is not read back from the
  // work table, which every register shares: another one's search may have replaced it since.
  QList<TaecelConsultasTypes::TConsultaItem> items;
  for (int i = 0; i < manager.ReportOnLine.data.size(); ++i) {
    const TRecargaDataClass& f = manager.ReportOnLine.data[i];
    const auto texto = [&f](const char* c) {
      for (const auto& [columna, largo] : kColumnas)
        if (qstrcmp(columna, c) == 0) return f.value(QString::fromLatin1(c)).left(largo).trimmed();
      return QString();
    };
    TaecelConsultasTypes::TConsultaItem item;
    item.Fecha = fechas[i];
    item.TipoServicio = texto("Bolsa");
    item.Carrier = texto("Carrier");
    item.Referencia = texto("Telefono");
    item.TransID = texto("TransID");
    item.Folio = texto("Folio");
    item.Status = texto("Status");
    item.Monto = texto("Monto");
    items << item;
  }
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.Fecha > b.Fecha; });
  Muestra(items);
}

void TfrmTaecelConsultasOnLine::Muestra(const QList<TaecelConsultasTypes::TConsultaItem>& items) {
  for (const TaecelConsultasTypes::TConsultaItem& i : items) {
    FItems << i;
    TaecelConsultasComun::AgregaRecarga(lstVentas, i);
  }
}

void TfrmTaecelConsultasOnLine::btnReimprimirClick() {
  const int i = lstVentas->indexOfTopLevelItem(lstVentas->currentItem());
  if (i >= 0 && i < FItems.size()) TaecelApi::Pago::ImprimeTicketRecarga(FItems[i].TransID);
}

void Registra(Modulos::TRegistro& registro) {
  registro.RegistraModulo<TfrmTaecelConsultasOnLine>(QStringLiteral("mnuReporteOnline"), false, true,
                                                     [](TfrmTaecelConsultasOnLine* w) { w->InicializaModulo(); });
}

} // namespace TaecelConsultasOnLine
