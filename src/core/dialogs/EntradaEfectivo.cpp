#include "core/dialogs/EntradaEfectivo.h"

#include "core/users/Acceso.h"
#include "core/dialogs/Cantidad.h"
#include "core/dialogs/CantidadComent.h"
#include "core/SelloCaja.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Reloj.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>

#include <optional>
#include <stdexcept>

namespace EntradaEfectivo {

std::function<QDateTime()> Ahora;

namespace {

QDateTime AhoraReloj() {
  return Ahora ? Ahora() : db::AhoraServidor(dm::dmDatos->sqlBase);
}


// One row of entradaefectivo, every value bound (the comment is typed by the cashier). The
// row's own key (RDB$DB_KEY): the table has no key column, and rows of one register may share
// their second.
QByteArray InsertaEntrada(const QDateTime& momento, int32_t iUsuario, money::Currency importe, int iCaja,
                    const QString& tipo, const std::optional<QString>& comentario) {
  db::TZQuery q(&dm::dmDatos->sqlBase);
  const QDateTime segundos(momento.date(), QTime(momento.time().hour(), momento.time().minute(), momento.time().second()));
  q.SQL.Clear();
  q.SQL.Add(QStringLiteral("INSERT INTO entradaefectivo (fecha, hora, FechaHora, usuario, importe, caja, tipo, comentario) VALUES("));
  q.SQL.Add(QStringLiteral(":fecha, :hora, :FechaHora, :usuario, :importe, :caja, :tipo, :comentario)"));
  q.SQL.Add(QStringLiteral("RETURNING RDB$DB_KEY"));
  q.ParamByName(QStringLiteral("fecha")).setAsDate(segundos.date());
  q.ParamByName(QStringLiteral("hora")).setAsTime(segundos.time());
  q.ParamByName(QStringLiteral("FechaHora")).setAsDateTime(segundos);
  q.ParamByName(QStringLiteral("usuario")).setAsInteger(iUsuario);
  q.ParamByName(QStringLiteral("importe")).setAsCurrency(importe);
  q.ParamByName(QStringLiteral("caja")).setAsInteger(iCaja);
  q.ParamByName(QStringLiteral("tipo")).setAsString(tipo);
  if (comentario) q.ParamByName(QStringLiteral("comentario")).setAsString(*comentario);
  else q.ParamByName(QStringLiteral("comentario")).Clear();
  q.ExecSQL();
  synlog::Log(synlog::sllInfo, QStringLiteral("entradaefectivo: caja %1, tipo %2, usuario %3, importe %4, %5")
                                   .arg(iCaja)
                                   .arg(tipo)
                                   .arg(iUsuario)
                                   .arg(importe.toSqlText(), ui::SqlTimestamp(segundos)));
  return q.Fields(0).AsBytes();
}

// Whether the box's current shift has its opening cash: one recorded after the end of the
// box's latest cut (ever, when it has no cut), whatever its day. A day closed without a cut
// goes on in the next one with the cash of its drawer: the cut counts it from that opening.
bool TieneApertura(db::TZConnection& conn, int iCaja) {
  const std::optional<QDateTime> corte = SelloCaja::FinUltimoCorte(conn, iCaja);
  db::TZQuery q(&conn);
  q.SQL.Add(QStringLiteral("SELECT COUNT(*) AS cantidad FROM entradaefectivo WHERE caja = :caja AND Tipo= 'I'"));
  if (corte) q.SQL.Add(QStringLiteral("AND FechaHora > :corte"));
  q.ParamByName(QStringLiteral("caja")).setAsInteger(iCaja);
  if (corte) q.ParamByName(QStringLiteral("corte")).setAsDateTime(*corte);
  q.Open();
  const bool hay = q.FieldByName(QStringLiteral("cantidad")).AsInteger() > 0;
  q.Close();
  return hay;
}

// Stores one row of entradaefectivo in a transaction of its own, under the box's lock held to
// the commit: a cut of the box that fixed its end meanwhile has waited for this row, or the row
// is stamped after that end. The stamp, to the second, is never at or before the end of the
// latest stored cut, so a cut stored by a workstation whose clock ran ahead leaves this cash to
// the next cut instead of to none. Its stamp and the row's key; the box held the whole wait
// throws, nothing stored.
struct TEntradaGuardada {
  QDateTime Sello;
  QByteArray Clave;
};
TEntradaGuardada GuardaEntrada(int32_t iUsuario, money::Currency importe, int iCaja, const QString& tipo,
                        const std::optional<QString>& comentario) {
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  db::TTransaccion tr(conn);
  if (!SelloCaja::BloqueaCaja(conn, iCaja))
    throw std::runtime_error(QStringLiteral("La caja %1 estuvo ocupada todo este tiempo con su corte, una venta o una "
                                            "compra. El efectivo no se guardó; regístrelo de nuevo.")
                                 .arg(iCaja)
                                 .toStdString());
  // Read again under the lock: another workstation of the box may have opened the shift since
  // the prompt was shown, and a shift has one opening cash.
  if (tipo == QLatin1String("I") && TieneApertura(conn, iCaja))
    throw std::runtime_error(QStringLiteral("Otra estación ya registró el dinero inicial de la caja %1 en este turno. "
                                            "Este importe no se guardó; si entró al cajón, regístrelo como depósito.")
                                 .arg(iCaja)
                                 .toStdString());
  const QDateTime sello = SelloCaja::MomentoCaja(conn, AhoraReloj(), true);
  const QByteArray clave = InsertaEntrada(sello, iUsuario, importe, iCaja, tipo, comentario);
  tr.Commit();
  return {sello, clave};
}

// The drawer and the slip after a recorded amount. A drawer that cannot be reached is told
// and the slip still prints: the cash is in and must have its paper.
void AbreCajonEImprime(bool EnableCajon, int iCaja, const TEntradaGuardada& entrada) {
  if (EnableCajon) {
    try {
      rezFunc::AbreCajonDinero();
    } catch (const std::exception& e) {
      Acceso::MuestraExcepcion(e);
    }
  }
  ImprimeDeposito(iCaja, entrada.Sello, entrada.Sello, entrada.Clave);
}


} // namespace

bool VerificaEfectivoInicial(int iCaja, int32_t iUsuario, rezFunc::TypPrinter TipoImpresora, bool EnableCajon,
                             QWidget* owner) {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmMainForm.VerificaEfectivoInicial"));
  const QDateTime momento = AhoraReloj();
  // The row is stamped when it is stored, not when the prompt opened: a cut of the box taken
  // while the prompt is open has ended before this cash came in, and the next cut counts it.
  TEntradaGuardada guardado;
  try {
    // The main window's register comes from config.ini; a number that is no register is told,
    // naming the text written there.
    if (iCaja < 1) {
      rezConsts::CajaConfigurada();
      throw std::runtime_error(rezConsts::MensajeCajaInvalida(QString::number(iCaja)).toStdString());
    }
    db::TZConnection& conn = dm::dmDatos->sqlBase;
    if (TieneApertura(conn, iCaja)) return false;
    // A shift opened after a cut of the same day may start with an empty drawer; the first
    // shift of a day records an amount above 0 only, so it is asked again until one is given.
    const bool ceroPermitido = db::TSql(conn, QStringLiteral("SELECT COUNT(*) FROM entradaefectivo WHERE caja = :caja "
                                                             "AND Tipo= 'I' AND fecha = :fecha"))
                                   .p(QStringLiteral("caja"), iCaja)
                                   .p(QStringLiteral("fecha"), momento.date())
                                   .Escalar()
                                   .toInt() > 0;

    Cantidad::TfrmCantidad dlg(owner);
    dlg.sTitulo = QStringLiteral("Dinero Inicial en caja");
    dlg.bDecimales = true;
    if (ui::ExecModal(dlg) != QDialog::Accepted || !dlg.Importe()) return false;
    // The amount as typed, exact: never through the double of rCantidad.
    const money::Currency importe = *dlg.Importe();
    if (ceroPermitido ? importe < money::Currency() : importe <= money::Currency()) return false;

    guardado = GuardaEntrada(iUsuario, importe, iCaja, QStringLiteral("I"), std::nullopt);
  } catch (const std::exception& e) {
    Acceso::MuestraExcepcion(e);
    return false;
  }
  if (TipoImpresora == rezFunc::tpPrnWindows) AbreCajonEImprime(EnableCajon, iCaja, guardado);
  return true;
}

bool DepositoEfectivo(QWidget* owner) {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmMainForm.mnuDepositoEfectivoClick"));
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  // A register number that is none is told before the amount is asked: nothing is recorded.
  int iCaja = 0;
  try {
    iCaja = rezConsts::CajaConfigurada(f.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString()));
  } catch (const std::exception& e) {
    Acceso::MuestraExcepcion(e);
    return false;
  }
  const QString tipo = f.ReadString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QString());
  const rezFunc::TypPrinter TipoImpresora = tipo.isEmpty() ? rezFunc::tpPrnNone : rezFunc::StrToTypPrinter(tipo);
  const bool EnableCajon = f.ReadString(QStringLiteral("Config"), QStringLiteral("EnableCajon"), QStringLiteral("N")) ==
                           QLatin1String("S");
  const int32_t iUsuario = rezConsts::iUsuarioActual;
  // Stamped when stored, as the opening cash: a cut of the box taken while the prompt is open
  // leaves this deposit to the next cut.
  TEntradaGuardada guardado;

  try {
    CantidadComent::TfrmCantidadComent dlg(owner);
    dlg.sTitulo = QStringLiteral("Depósito de efectivo en caja");
    dlg.bDecimales = true;
    if (ui::ExecModal(dlg) != QDialog::Accepted || !dlg.Importe()) return false;
    if (*dlg.Importe() <= money::Currency()) return false;
    guardado = GuardaEntrada(iUsuario, *dlg.Importe(), iCaja, QStringLiteral("A"), dlg.Comentario);
  } catch (const std::exception& e) {
    Acceso::MuestraExcepcion(e);
    return false;
  }
  if (TipoImpresora == rezFunc::tpPrnWindows) AbreCajonEImprime(EnableCajon, iCaja, guardado);
  return true;
}

void ImprimeDeposito(int caja, const QDateTime& fecha, const QDateTime& hora, const QByteArray& clave) {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmMainForm.ImprimeDeposito"));
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const QString base = f.ReadString(QStringLiteral("BaseDato"), QStringLiteral("Base"), QString());
  const QString servidor = f.ReadString(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QString());
  QString dir = f.ReadString(QStringLiteral("Reportes"), QStringLiteral("DirReportes"), QString());
  const QString deposito = f.ReadString(QStringLiteral("Reportes"), QStringLiteral("Deposito"), QString());
  if (deposito.isEmpty()) {
    ui::MessageBox(QStringLiteral("El archivo de Deposito especificado no existe"), QStringLiteral("Error"),
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (dir.isEmpty()) dir = QStringLiteral("Reportes/");
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  if (QDir::isRelativePath(dir)) dir = os::programPath(dir);

  const rezFunc::TArchivoReporte archivo(dir + deposito, servidor + QLatin1Char(':') + base);
  if (!archivo.Ok()) {
    // A missing file was told by the preparation; one that is there but gave no copy (not a
    // report template, unreadable, no room for the copy) is told here: the cash is in and the
    // cashier waits for its slip.
    if (QFileInfo(dir + deposito).isFile())
      ui::MessageBox(QStringLiteral("No se pudo preparar el reporte de depósito: el archivo \"%1\" no es un reporte o no "
                                    "se pudo leer.")
                         .arg(QDir::toNativeSeparators(dir + deposito)),
                     QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  report::TfrxReport rpt;
  // The slip's queries run on the program's own connection (a server's password included),
  // as the tickets do.
  if (dm::dmDatos && dm::dmDatos->sqlBase.Connected())
    rpt.Connection = &dm::dmDatos->sqlBase;
  if (rpt.LoadFromFile(archivo.Archivo())) {
    rpt.FileName = dir + deposito;
    rpt.Variables[QStringLiteral("Fecha")] = fecha;
    rpt.Variables[QStringLiteral("Hora")] = hora;
    rpt.Variables[QStringLiteral("Caja")] = caja;
    rpt.Variables[QStringLiteral("Clave")] = report::VariableClaveFila(clave);
    rpt.PrintOptions.ShowDialog = false;
    rpt.PrintOptions.Printer = rezConsts::sPrinterTicketName;
    if (rpt.PrepareReport()) rpt.Print();
  }
  rpt.Clear();
}

} // namespace EntradaEfectivo
