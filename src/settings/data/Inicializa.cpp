#include "settings/data/Inicializa.h"

#include "core/data/FixedConnPool.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Reintentos.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"
#include "settings/Respaldo.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace Inicializa {

using db::TSql;

namespace {

const QString kSeccion = QStringLiteral("Inicializa");

// One group of the reset, in the order the work runs.
struct TGrupo {
  QCheckBox* TfrmInicializa::*chk;
  const char* nombre;
  const char* texto;
  QStringList sentencias;
  QString generador;   // restarted after the commit; empty for none
  // With a generator: its table, and the queries of the largest of its keys that rows kept
  // by the reset still name (history, documents, other groups' rows). The generator restarts
  // above them, so a new row never takes a key something else still points at.
  QString tabla;
  QStringList referencias;
};

// The keys the rows of other tables give, as "SELECT MAX(...) FROM ..." queries.
QStringList Maximos(std::initializer_list<const char*> columnas) {
  QStringList r;
  for (const char* c : columnas) {
    const QString texto = QString::fromLatin1(c);   // "tabla.columna[ WHERE ...]"
    const qsizetype punto = texto.indexOf(QLatin1Char('.'));
    const qsizetype espacio = texto.indexOf(QLatin1Char(' '));
    const QString tabla = texto.left(punto);
    const QString columna = texto.mid(punto + 1, espacio < 0 ? -1 : espacio - punto - 1);
    r << QStringLiteral("SELECT MAX(%1) FROM %2%3").arg(columna, tabla, espacio < 0 ? QString() : texto.mid(espacio));
  }
  return r;
}

// The users a reset keeps: the active administrators, so the shop can always log in.
const QString kAdministradores = QStringLiteral("COALESCE(tipousuario, 0) = 1 AND COALESCE(estatus, '') = 'A'");

// The sales of the chosen dates, both ends included.
const QString kVentasDelRango = QStringLiteral("(SELECT clave FROM ventas WHERE fecha >= :inicio AND fecha <= :final)");

const std::vector<TGrupo>& Grupos() {
  static const std::vector<TGrupo> k = {
      {&TfrmInicializa::chkArtEliminados, "chkArtEliminados", "Articulos Eliminados", {"DELETE FROM arteliminados"}, {}, {}, {}},
      {&TfrmInicializa::chkArticulos, "chkArticulos", "&Artículos",
       {"DELETE FROM articulos", "DELETE FROM codigos", "DELETE FROM almacen_existencia", "DELETE FROM articulosimpuestos",
        "DELETE FROM juegos", "DELETE FROM articulo_proveedores", "DELETE FROM equivalencias", "DELETE FROM precios",
        // What only describes an article: its quantity tiers, exclusions, service commission and
        // label queue.
        "DELETE FROM multipreciosdet", "DELETE FROM multiprecios", "DELETE FROM articulosexcluidosde",
        "DELETE FROM servicios", "DELETE FROM etiquetado",
        // The lines of open tickets, counts, shrinkage and purchases of the articles gone:
        // reopened, they would sell, count or buy an article the shop no longer has.
        "DELETE FROM ventasareas v WHERE v.articulo IS NOT NULL AND NOT EXISTS "
        "(SELECT 1 FROM articulos a WHERE a.clave = v.articulo)",
        "DELETE FROM inventariobackup b WHERE b.articulo IS NOT NULL AND NOT EXISTS "
        "(SELECT 1 FROM articulos a WHERE a.clave = b.articulo)",
        "DELETE FROM mermasbackup m WHERE m.clave IS NOT NULL AND NOT EXISTS "
        "(SELECT 1 FROM articulos a WHERE a.clave = m.clave)",
        "DELETE FROM comprasbackupdet c WHERE c.clave IS NOT NULL AND NOT EXISTS "
        "(SELECT 1 FROM articulos a WHERE a.clave = c.clave)"},
       QStringLiteral("ARTICULOS"), QStringLiteral("articulos"),
       Maximos({"ventasdet.articulo", "ventasdetimpuestos.articulo", "ventasareas.articulo", "apartadosdet.articulo",
                "arteliminados.articulo", "numerosserie.articulo", "historialexistenciadet.articulo",
                "comprasdet.articulo", "comprasbackupdet.clave", "inventdet.articulo", "inventariobackup.articulo",
                "inventariofulldet.articulo", "mermas.clave", "mermasbackup.clave", "ajustesdet.articulo",
                "descuentos.articulo", "promocionesdet.articulo", "artfaltantes.articulo", "juegos.articulo"})},
      {&TfrmInicializa::chkEquivalencias, "chkEquivalencias", "Equivalencias",
       {"DELETE FROM precios p WHERE EXISTS (SELECT 1 FROM equivalencias e WHERE e.articulo = p.articulo "
        "AND e.unidad_equi = p.unidad)",
        "DELETE FROM equivalencias"},
       {}, {}, {}},
      {&TfrmInicializa::chkPrecios, "chkPrecios", "Precios", {"DELETE FROM precios"}, {}, {}, {}},
      {&TfrmInicializa::chkExistencias, "chkExistencias", "E&xistencias",
       {"UPDATE articulos SET existencia = 0", "UPDATE almacen_existencia SET existencia = 0"}, {}, {}, {}},
      {&TfrmInicializa::chkCajas, "chkCajas", "Ca&jas", {"DELETE FROM cajas"}, {}, {}, {}},
      {&TfrmInicializa::chkCategorias, "chkCategorias", "&Categorías", {"DELETE FROM categorias"},
       QStringLiteral("CATEGORIAS"), QStringLiteral("categorias"),
       Maximos({"articulos.categoria", "clientes.categoria", "proveedores.categoria", "descuentos.categoria",
                "ventasareas.categoria"})},
      {&TfrmInicializa::chkClientes, "chkClientes", "C&lientes", {"DELETE FROM clientes"}, QStringLiteral("CLIENTES"),
       QStringLiteral("clientes"),
       Maximos({"ventas.cliente", "comprobantes.cliente", "xcobrar.cliente", "apartados.cliente",
                "apartadosabonogeneral.cliente", "saldosclientes.cliente", "ventasareas.cliente"})},
      {&TfrmInicializa::chkCompras, "chkCompras", "C&ompras",
       {"DELETE FROM compras", "DELETE FROM comprasdet", "DELETE FROM compraspago"}, QStringLiteral("COMPRAS"),
       QStringLiteral("compras"),
       Maximos({"xpagar.compra", "comprasbackupdet.cvecompra", "historialexistencia.cvemovto WHERE evento IN (0, 1)"})},
      {&TfrmInicializa::chkComprobantes, "chkComprobantes", "&Comprobantes",
       {"DELETE FROM comprobantes", "DELETE FROM folios"}, QStringLiteral("COMPROBANTES"), QStringLiteral("comprobantes"),
       Maximos({"notascredito.comprobante"})},
      {&TfrmInicializa::chkCortes, "chkCortes", "Cortes", {"DELETE FROM cortes", "DELETE FROM corteusuarios"}, {}, {}, {}},
      {&TfrmInicializa::chkDescuentos, "chkDescuentos", "De&scuentos", {"DELETE FROM descuentos"},
       QStringLiteral("DESCUENTOS"), QStringLiteral("descuentos"), {}},
      {&TfrmInicializa::chkDepartamentos, "chkDepartamentos", "&Departamentos", {"DELETE FROM departamentos"},
       QStringLiteral("DEPARTAMENTOS"), QStringLiteral("departamentos"),
       Maximos({"articulos.departamento", "descuentos.departamento", "ventasareas.departamento"})},
      {&TfrmInicializa::chkEmpresa, "chkEmpresa", "&Empresa", {"DELETE FROM empresa"}, {}, {}, {}},
      // The suppliers' article links (their costs), fingerprints and warehouse exclusions go with
      // them. Their purchases and payables stay: the suppliers window numbers a new supplier
      // above every key those still name, so it takes none of them over.
      {&TfrmInicializa::chkProveedores, "chkProveedores", "&Proveedores",
       {"DELETE FROM proveedores", "DELETE FROM articulo_proveedores", "DELETE FROM fingerproveedor",
        "DELETE FROM almacen_proveedores_excluidos"},
       {}, {}, {}},
      {&TfrmInicializa::chkRetiros, "chkRetiros", "Retiros", {"DELETE FROM retiros"}, {}, {}, {}},
      {&TfrmInicializa::chkUsuarios, "chkUsuarios", "&Usuarios",
       {"DELETE FROM usuarios WHERE NOT (" + kAdministradores + ")",
        "DELETE FROM permisos p WHERE NOT EXISTS (SELECT 1 FROM usuarios u WHERE u.clave = p.usuario)",
        "DELETE FROM privilegios p WHERE NOT EXISTS (SELECT 1 FROM usuarios u WHERE u.clave = p.usuario)",
        "DELETE FROM fingerusuario f WHERE NOT EXISTS (SELECT 1 FROM usuarios u WHERE u.clave = f.usuario)",
        // The open tickets and purchases of the users gone: no one can log in to reopen them.
        "DELETE FROM ventasareas v WHERE v.usuario IS NOT NULL AND NOT EXISTS "
        "(SELECT 1 FROM usuarios u WHERE u.clave = v.usuario)",
        "DELETE FROM comprasbackupdet c WHERE c.usuario IS NOT NULL AND NOT EXISTS "
        "(SELECT 1 FROM usuarios u WHERE u.clave = c.usuario)"},
       QStringLiteral("USUARIOS"), QStringLiteral("usuarios"),
       Maximos({"ventas.usuario", "compras.usuario", "retiros.usuario", "retirostarjeta.usuario",
                "entradaefectivo.usuario", "cortes.usuario", "corteusuarios.usuario", "mermas.usuario",
                "ajustes.usuario", "arteliminados.usuario", "taecelrecargas.usuario", "comisiones.usuario",
                "apartadosabonogeneral.usuario", "ventasareas.usuario", "comprasbackupdet.usuario"})},
      {&TfrmInicializa::chkTicket, "chkTicket", "Ticket", {"DELETE FROM ticket"}, {}, {}, {}},
      {&TfrmInicializa::chkTiposPago, "chkTiposPago", "Tipos de pa&go",
       {"DELETE FROM tipopago", "DELETE FROM descuentospago", "DELETE FROM comisiontipopago",
        // The shop's default payment kinds of sales and purchases named kinds that are gone
        // (or a new kind that takes their key): no default until the settings name one.
        "UPDATE config SET pagodef = NULL, pagocompras = NULL"},
       QStringLiteral("TIPOPAGO"), QStringLiteral("tipopago"),
       Maximos({"ventaspago.tipopago", "compraspago.tipopago", "xcobrarpagos.tipopago", "xpagarpagos.tipopago",
                "saldosclientes.tipopago", "apartadosabonogeneral.tipopago", "taecelpagos.tipopago"})},
      {&TfrmInicializa::chkVentas, "chkVentas", "Ven&tas",
       {// The sales' own rows first: their lines, line taxes, payments and dollars received.
        "DELETE FROM ventasdet WHERE venta IN " + kVentasDelRango,
        "DELETE FROM ventasdetimpuestos WHERE venta IN " + kVentasDelRango,
        "DELETE FROM ventaspago WHERE venta IN " + kVentasDelRango,
        "DELETE FROM controldolares WHERE venta IN " + kVentasDelRango,
        "DELETE FROM ventas WHERE fecha >= :inicio AND fecha <= :final"},
       {}, {}, {}},
      {&TfrmInicializa::chkVentasPendientes, "chkVentasPendientes", "V&entas Pendientes", {"DELETE FROM ventasareas"}, {},
       {}, {}},
      {&TfrmInicializa::chkXCobrar, "chkXCobrar", "Ctas. X Cobrar", {"DELETE FROM xcobrar", "DELETE FROM xcobrarpagos"},
       QStringLiteral("XCOBRAR"), QStringLiteral("xcobrar"), {}},
      {&TfrmInicializa::chkXPagar, "chkXPagar", "Ctas. X Pagar", {"DELETE FROM xpagar", "DELETE FROM xpagarpagos"},
       QStringLiteral("XPAGAR"), QStringLiteral("xpagar"), {}},
      {&TfrmInicializa::chkInventario, "chkInventario", "Inventarios fis.",
       {"DELETE FROM inventario", "DELETE FROM inventdet", "DELETE FROM inventariobackup",
        "DELETE FROM inventariofulldet"},
       QStringLiteral("INVENTARIO"), QStringLiteral("inventario"),
       Maximos({"historialexistencia.cvemovto WHERE evento = 11"})},
  };
  return k;
}

// The largest key of the group's table that is still taken: by its own rows or named by
// another's. 0 when none.
qint64 ClaveMasAlta(db::TZConnection& conn, const TGrupo& g) {
  qint64 r = 0;
  QStringList consultas = g.referencias;
  consultas.prepend(QStringLiteral("SELECT MAX(clave) FROM ") + g.tabla);
  for (const QString& sql : consultas) {
    const QVariant v = TSql(conn, sql).Escalar();
    if (v.isValid() && !v.isNull()) r = std::max(r, v.toLongLong());
  }
  return r;
}

// The last key the generator gave.
qint64 ValorGenerador(db::TZConnection& conn, const QString& generador) {
  return TSql(conn, QStringLiteral("SELECT GEN_ID(") + generador + QStringLiteral(", 0) FROM rdb$database"))
      .Escalar()
      .toLongLong();
}

} // namespace

TfrmInicializa::TfrmInicializa(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmInicializa"));
  setWindowTitle(kTitulo);
  datos = new QGroupBox(QStringLiteral("Datos"), this);
  auto* rejilla = new QGridLayout(datos);
  const auto& grupos = Grupos();
  for (size_t i = 0; i < grupos.size(); ++i) {
    auto* c = new QCheckBox(QString::fromUtf8(grupos[i].texto), datos);
    c->setObjectName(QString::fromLatin1(grupos[i].nombre));
    this->*grupos[i].chk = c;
    rejilla->addWidget(c, int(i % 12), int(i / 12));
  }
  dtInicio = new QDateEdit(QDate::currentDate(), this);
  dtInicio->setObjectName(QStringLiteral("dtInicio"));
  dtInicio->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  dtInicio->setCalendarPopup(true);
  dtFinal = new QDateEdit(QDate::currentDate(), this);
  dtFinal->setObjectName(QStringLiteral("dtFinal"));
  dtFinal->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  dtFinal->setCalendarPopup(true);
  lblRespaldo = new QLabel(QStringLiteral("Respaldando la base de datos, por favor, espere."), this);
  lblRespaldo->setObjectName(QStringLiteral("lblRespaldo"));
  lblRespaldo->hide();
  lblAl = new QLabel(QStringLiteral("al"), this);
  lblAl->setObjectName(QStringLiteral("lblAl"));
  auto* fechas = new QHBoxLayout;
  fechas->addWidget(dtInicio);
  fechas->addWidget(lblAl);
  fechas->addWidget(dtFinal);
  fechas->addStretch();
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
  // Enter on the focused "Cancelar" cancels; "Aceptar" is the default button elsewhere.
  auto* botones = new QHBoxLayout;
  botones->addStretch();
  botones->addWidget(btnAceptar);
  botones->addWidget(btnCancelar);
  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(datos);
  raiz->addLayout(fechas);
  raiz->addWidget(lblRespaldo);
  raiz->addLayout(botones);

  connect(btnAceptar, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnAceptarClick(); }); });
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(chkVentas, &QCheckBox::toggled, this, [this] { chkVentasClick(); });
  connect(chkArticulos, &QCheckBox::clicked, this, [this](bool on) {
    chkEquivalencias->setChecked(on);
    chkPrecios->setChecked(on);
  });
  chkVentasClick();

  try {
    const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    bool okx = false, oky = false;
    const int x = f.ReadString(kSeccion, QStringLiteral("Posx"), QString()).toInt(&okx);
    const int y = f.ReadString(kSeccion, QStringLiteral("Posy"), QString()).toInt(&oky);
    if (okx && oky) ui::MueveAPosicionGuardada(this, x, y);
  } catch (const std::exception&) {
  }
}

void TfrmInicializa::chkVentasClick() {
  const bool on = chkVentas->isChecked();
  dtInicio->setVisible(on);
  dtFinal->setVisible(on);
  lblAl->setVisible(on);
}

void TfrmInicializa::btnAceptarClick() {
  ArchivoRespaldo.clear();
  if (chkVentas->isChecked() && dtFinal->date() < dtInicio->date()) {
    ui::MessageBox(kFechas, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  // These groups delete lines of open tickets or purchases ("&Usuarios" those of the users it
  // removes), which a tab open here would show and store again.
  if ((chkVentasPendientes->isChecked() || chkCompras->isChecked() || chkArticulos->isChecked() ||
       chkUsuarios->isChecked()) &&
      VentanasAbiertas && VentanasAbiertas()) {
    ui::MessageBox(kCierreVentanas, kTitulo, ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  if (chkUsuarios->isChecked() &&
      TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT COUNT(*) FROM usuarios WHERE ") + kAdministradores)
              .Escalar()
              .toInt() == 0) {
    ui::MessageBox(kSinAdministrador, kTitulo, ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  if (ui::MessageBox(kPregunta, kTitulo, ui::MB_OKCANCEL | ui::MB_ICONWARNING) != ui::IDOK) return;

  std::vector<int> marcados;
  const auto& grupos = Grupos();
  for (size_t i = 0; i < grupos.size(); ++i)
    if ((this->*grupos[i].chk)->isChecked()) marcados.push_back(int(i));

  if (!marcados.empty()) {
    auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmInicializa.btnAceptarClick"));
    // A backup first: what the reset deletes can be had back.
    const Respaldo::TResultadoGbak respaldo = Respalda();
    if (!respaldo.Ok) {
      log.Log(synlog::sllError, QStringLiteral("Respaldo antes de inicializar: ") + respaldo.Error);
      ui::MessageBox(kSinRespaldo + QStringLiteral("\n") + respaldo.Error, kTitulo, ui::MB_OK | ui::MB_ICONERROR);
      return;
    }
    ArchivoRespaldo = respaldo.Archivo;
    log.Log(synlog::sllInfo, QStringLiteral("Respaldo antes de inicializar: ") + respaldo.Archivo);

    db::TZConnection& conn = dm::dmDatos->sqlBase;
    // Each restarted generator's value before the first run: a key given after it, also
    // during a run rolled back and made again, may belong to a row the reset never saw.
    std::map<int, qint64> alEmpezar, nombradas;
    for (int i : marcados)
      if (!grupos[size_t(i)].generador.isEmpty()) alEmpezar[i] = ValorGenerador(conn, grupos[size_t(i)].generador);
    // One transaction for every group. A register saving rows the reset changes (a sale's
    // stock) is waited for, and the whole reset runs again over what that one committed. A
    // register adding rows of a group (a customer) when the reset starts is waited for too,
    // and its rows go with the others: left behind, one would keep a key the restarted
    // generator gives again.
    struct TEspera {
      db::TZConnection& c;
      ~TEspera() { c.EsperaPendientes = false; }
    } espera{conn};
    conn.EsperaPendientes = true;
    db::TReintentos reintentos = Reintentos;
    reintentos.Agotado = [&log](const std::string& causa) {
      log.Log(synlog::sllError, QStringLiteral("Inicializar: ") + QString::fromStdString(causa));
      throw std::runtime_error(kOcupada.toStdString());
    };
    db::ConReintentos(conn, reintentos, [&] {
      for (int i : marcados) {
        for (const QString& sql : grupos[size_t(i)].sentencias) {
          TSql s(conn, sql);
          if (sql.contains(QLatin1String(":inicio")))
            s.p(QStringLiteral("inicio"), dtInicio->date()).p(QStringLiteral("final"), dtFinal->date());
          s.Ejecuta();
        }
        if (DespuesDeGrupo) DespuesDeGrupo(i + 1);
      }
      // The keys still named, read in this transaction: a register saving a row that names
      // one (a sale of a customer) is waited for, and its row counts.
      for (int i : marcados)
        if (!grupos[size_t(i)].generador.isEmpty()) nombradas[i] = ClaveMasAlta(conn, grupos[size_t(i)]);
    });
    conn.EsperaPendientes = false;
    // Generators live outside transactions: restarted only once the rows are gone for good,
    // and never below a key that a kept row still names. Nor below a key the generator gave
    // while the reset ran: another register's row that the reset did not see, because that
    // register had not committed it yet, still takes that key.
    for (int i : marcados) {
      const TGrupo& g = grupos[size_t(i)];
      if (g.generador.isEmpty()) continue;
      // Read again once committed: what was saved meanwhile counts too.
      qint64 desde = std::max(nombradas[i], ClaveMasAlta(conn, g));
      const qint64 ahora = ValorGenerador(conn, g.generador);
      if (ahora > alEmpezar[i]) desde = std::max(desde, ahora);
      conn.ExecuteDirect(QStringLiteral("ALTER SEQUENCE ") + g.generador + QStringLiteral(" RESTART WITH ") +
                         QString::number(desde));
      log.Log(synlog::sllInfo, QStringLiteral("Generador %1 desde %2").arg(g.generador).arg(desde));
    }
  }
  ui::MessageBox(kFinalizo, kTitulo, ui::MB_OK);
}

Respaldo::TResultadoGbak TfrmInicializa::Respalda() {
  Respaldo::TOrdenGbak orden = Respaldo::OrdenRespaldo(QDateTime::currentDateTime());
  // The reset makes the backup folder when it is missing, whichever it is.
  orden.CreaCarpeta = true;
  // gbak opens the database file on its own, which the engine of this process refuses while
  // it holds the file: a database opened in-process is let go (and the idle worker
  // connections with it) until gbak is done. One a worker still uses makes gbak fail, and
  // the reason says so.
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  const bool suelta = conn.Connected() && conn.HostName.isEmpty();
  if (suelta) {
    conn.Disconnect();
    if (rezConsts::PoolConexiones)
      rezConsts::PoolConexiones->LimpiaInactivas(QDateTime::currentDateTime().addYears(100));
  }
  // gbak runs on a worker thread while this window answers: Cancelar (Esc, the close box)
  // ends it.
  Respaldo::TResultadoGbak r;
  cancelar_ = false;
  respaldando_ = true;
  for (QWidget* w : {static_cast<QWidget*>(datos), static_cast<QWidget*>(dtInicio), static_cast<QWidget*>(dtFinal),
                     static_cast<QWidget*>(btnAceptar)})
    w->setEnabled(false);
  lblRespaldo->show();
  {
    QEventLoop espera;
    std::unique_ptr<QThread> hilo(QThread::create([&r, &orden, this] {
      try {
        r = Respaldo::EjecutaRespaldo(orden, [this] { return cancelar_.load(); });
      } catch (const std::exception& e) {
        r.Ok = false;
        r.Error = QString::fromUtf8(e.what());
      }
    }));
    connect(hilo.get(), &QThread::finished, &espera, &QEventLoop::quit);
    hilo->start();
    espera.exec();
    hilo->wait();
  }
  respaldando_ = false;
  lblRespaldo->hide();
  for (QWidget* w : {static_cast<QWidget*>(datos), static_cast<QWidget*>(dtInicio), static_cast<QWidget*>(dtFinal),
                     static_cast<QWidget*>(btnAceptar), static_cast<QWidget*>(btnCancelar)})
    w->setEnabled(true);
  if (suelta) conn.Connect();
  return r;
}

void TfrmInicializa::done(int r) {
  // While the backup runs, closing ends gbak; the window stays.
  if (respaldando_) {
    cancelar_ = true;
    btnCancelar->setEnabled(false);
    return;
  }
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteString(kSeccion, QStringLiteral("Posy"), QString::number(y()));
    f.WriteString(kSeccion, QStringLiteral("Posx"), QString::number(x()));
  } catch (const ini::EIniFileException&) {
    // A config.ini that cannot be written must not keep the window open.
  }
  QDialog::done(r);
}

} // namespace Inicializa
