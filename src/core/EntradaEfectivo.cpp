/*
 * Records cash put into a till as rows of entradaefectivo, with tipo "I" for the opening money and
 * "A" for a later deposit. Both entry points take the time once, prompt for the amount, insert the
 * row, and then, only with the Windows printer type, open the drawer and print the slip. An
 * exception while prompting or inserting is shown and gives false. The drawer and the slip come
 * after that guarded part, when the row is already stored, so they do not change the result.
 */
#include "core/EntradaEfectivo.h"

#include "core/Acceso.h"
#include "core/Cantidad.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/os/Paths.h"
#include "platform/report/Report.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Formats.h"

#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

#include <optional>

namespace EntradaEfectivo {

// Both entry points read the time through this function object, so replacing it changes the time
// that is stored and printed. It must hold something callable, as calling an empty std::function
// throws.
std::function<QDateTime()> Ahora = [] { return QDateTime::currentDateTime(); };

namespace {

// The amount-and-comment prompt of a deposit: an amount that is not above [Config]
// CantidadMaxima, never negative, with two decimals at most, and a comment in capitals.
class TdlgImporte : public QDialog {
public:
  TdlgImporte(QWidget* owner, const QString& sTitulo) : QDialog(owner) {
    setObjectName(QStringLiteral("frmCantidadComent"));
    setWindowTitle(sTitulo);
    setModal(true);
    // The limit is turned into an amount once, so that Aceptar compares amounts with amounts and
    // no double takes part.
    CantidadMaxima = money::Currency::fromDouble(
        ini::TIniFile(rezConsts::ArchivoConfiguracion()).ReadFloat(QStringLiteral("Config"), QStringLiteral("CantidadMaxima"), 10000000));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    auto* lblTexto = new QLabel(QStringLiteral("C&antidad:"), this);
    lblTexto->setObjectName(QStringLiteral("lblTexto"));
    txtCantidad = new QLineEdit(this);
    txtCantidad->setObjectName(QStringLiteral("txtCantidad"));
    txtCantidad->setAlignment(Qt::AlignRight);
    // Allows up to 14 digits and two decimals and has no place for a sign. Empty text also fits
    // the pattern, which is why Aceptar tests for it.
    txtCantidad->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9]{0,14}(\\.[0-9]{0,2})?$")), txtCantidad));
    lblTexto->setBuddy(txtCantidad);
    grid->addWidget(lblTexto, 0, 0);
    grid->addWidget(txtCantidad, 0, 1);
    auto* lblComentario = new QLabel(QStringLiteral("C&omentario:"), this);
    memComentario = new QLineEdit(this);
    memComentario->setObjectName(QStringLiteral("memComentario"));
    memComentario->setMaxLength(300);
    lblComentario->setBuddy(memComentario);
    // Comments are kept in capitals, as they are printed.
    connect(memComentario, &QLineEdit::textEdited, this, [this](const QString& texto) {
      // The cursor is saved because setText sends it to the end of the line.
      const int cursor = memComentario->cursorPosition();
      memComentario->setText(texto.toUpper());
      memComentario->setCursorPosition(cursor);
    });
    grid->addWidget(lblComentario, 1, 0);
    grid->addWidget(memComentario, 1, 1);
    layout->addLayout(grid);

    QPushButton* btnAceptar = nullptr;
    QPushButton* btnCancelar = nullptr;
    auto* botones = ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar);
    layout->addLayout(botones);
    connect(btnAceptar, &QPushButton::clicked, this, [this] { Aceptar(); });
  }

  money::Currency cCantidad;
  // Read after the dialog has closed, while the object still exists. Capitals are applied again
  // for text that did not come from typing, and the result never exceeds 300 characters.
  QString Comentario() const { return memComentario->text().toUpper().left(300); }

protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    // Only a show made by the program fills the box; one from the window system must not replace a
    // half-typed amount with cCantidad.
    if (event->spontaneous()) return;
    txtCantidad->setText(ui::FormatCurr(QStringLiteral("0.00"), cCantidad));
    txtCantidad->setFocus();
    txtCantidad->selectAll();
  }

private:
  // Closes the dialog only with a readable amount within the limit; empty text does nothing. After
  // a refusal cCantidad is 1 until a valid amount replaces it, so it counts only when the dialog
  // was accepted. Zero passes here and is left to the caller to judge.
  void Aceptar() {
    const QString texto = txtCantidad->text().trimmed();
    if (texto.isEmpty()) return;
    const std::optional<money::Currency> valor = ui::TryStrToCurr(texto);
    if (!valor || *valor > CantidadMaxima) {
      ui::MessageDlg(QStringLiteral("La cantidad es Incorrecta!!!"), ui::mtConfirmation, ui::mbOK);
      cCantidad = money::Currency(1);
      txtCantidad->setFocus();
      txtCantidad->selectAll();
      return;
    }
    cCantidad = *valor;
    accept();
  }

  QLineEdit* txtCantidad = nullptr;
  QLineEdit* memComentario = nullptr;
  money::Currency CantidadMaxima;
};

// One row of entradaefectivo, every value bound (the comment is typed by the cashier).
void InsertaEntrada(const QDateTime& momento, int32_t iUsuario, money::Currency importe, int iCaja,
                    const QString& tipo, const std::optional<QString>& comentario) {
  db::TZQuery q(&dm::dmDatos->sqlBase);
  // Drops the milliseconds, so 10:15:30.456 becomes 10:15:30 and the hora and FechaHora columns
  // hold the same second.
  const QDateTime segundos(momento.date(), QTime(momento.time().hour(), momento.time().minute(), momento.time().second()));
  q.SQL.Clear();
  q.SQL.Add(QStringLiteral("INSERT INTO entradaefectivo (fecha, hora, FechaHora, usuario, importe, caja, tipo, comentario) VALUES("));
  q.SQL.Add(QStringLiteral(":fecha, :hora, :FechaHora, :usuario, :importe, :caja, :tipo, :comentario)"));
  q.ParamByName(QStringLiteral("fecha")).setAsDate(segundos.date());
  q.ParamByName(QStringLiteral("hora")).setAsTime(segundos.time());
  q.ParamByName(QStringLiteral("FechaHora")).setAsDateTime(segundos);
  q.ParamByName(QStringLiteral("usuario")).setAsInteger(iUsuario);
  q.ParamByName(QStringLiteral("importe")).setAsCurrency(importe);
  q.ParamByName(QStringLiteral("caja")).setAsInteger(iCaja);
  q.ParamByName(QStringLiteral("tipo")).setAsString(tipo);
  // The opening money has no comment and stores NULL; a deposit passes its comment even when it
  // was left blank.
  if (comentario) q.ParamByName(QStringLiteral("comentario")).setAsString(*comentario);
  else q.ParamByName(QStringLiteral("comentario")).Clear();
  q.ExecSQL();
  synlog::Log(synlog::sllInfo, QStringLiteral("entradaefectivo: caja %1, tipo %2, usuario %3, importe %4, %5")
                                   .arg(iCaja)
                                   .arg(tipo)
                                   .arg(iUsuario)
                                   .arg(importe.toSqlText(), ui::SqlTimestamp(segundos)));
}

// The drawer and the slip after a recorded amount. A drawer that cannot be reached is told
// and the slip still prints: the cash is in and must have its paper.
void AbreCajonEImprime(bool EnableCajon, int iCaja, const QDateTime& momento) {
  if (EnableCajon) {
    try {
      rezFunc::AbreCajonDinero();
    } catch (const std::exception& e) {
      Acceso::MuestraExcepcion(e);
    }
  }
  // The same moment goes in twice because the report takes its date and its hour as separate
  // variables.
  ImprimeDeposito(iCaja, momento, momento);
}

// Runs a query whose single result is a MAX named hora. Such a query returns a row even when
// nothing matches, with NULL in it, so the test is on the field and not on an empty result. The
// value is copied out before the query is closed.
std::optional<QDateTime> Maximo(db::TZQuery& q) {
  q.Open();
  const db::TZField& f = q.FieldByName(QStringLiteral("hora"));
  std::optional<QDateTime> r;
  if (!f.IsNull()) r = f.AsDateTime();
  q.Close();
  return r;
}

} // namespace

// Asks for the opening money when the till has none today, or when a cut was made after the latest
// one. For example, with an opening at 08:00 and a cut at 14:00 it asks again; once a new opening
// is stored at 14:05, that cut is older and the function returns false without asking. True means
// that a row was inserted.
bool VerificaEfectivoInicial(int iCaja, int32_t iUsuario, rezFunc::TypPrinter TipoImpresora, bool EnableCajon,
                             QWidget* owner) {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmMainForm.VerificaEfectivoInicial"));
  const QDateTime momento = Ahora();
  try {
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.Add(QStringLiteral("SELECT MAX(FechaHora) AS hora FROM entradaefectivo WHERE caja = :caja"));
    q.SQL.Add(QStringLiteral("AND Tipo= 'I' AND fecha = :fecha"));
    q.ParamByName(QStringLiteral("caja")).setAsInteger(iCaja);
    q.ParamByName(QStringLiteral("fecha")).setAsDate(momento.date());
    const std::optional<QDateTime> inicial = Maximo(q);

    bool ceroPermitido = false;
    if (inicial) {
      q.SQL.Clear();
      // Cuts are not filtered by date: only the latest one matters, and comparing it with today's
      // opening settles whether it came afterwards.
      q.SQL.Add(QStringLiteral("SELECT MAX(FechaHoraFinal) AS hora FROM cortes WHERE caja = :caja"));
      q.ParamByName(QStringLiteral("caja")).setAsInteger(iCaja);
      const std::optional<QDateTime> corte = Maximo(q);
      // A cut at exactly the time of the opening does not count as later, so nothing is asked.
      if (!corte || *corte <= *inicial) return false;
      // A shift opened after a cut may start with an empty drawer.
      ceroPermitido = true;
    }

    Cantidad::TfrmCantidad dlg(owner);
    dlg.sTitulo = QStringLiteral("Dinero Inicial en caja");
    dlg.bDecimales = true;
    if (ui::ExecModal(dlg) != QDialog::Accepted || !dlg.Importe()) return false;
    // The amount as typed, exact: never through the double of rCantidad.
    const money::Currency importe = *dlg.Importe();
    // A zero is refused for the first opening of the day and accepted after a cut; a negative
    // amount is refused in both cases. The refusal shows no message.
    if (ceroPermitido ? importe < money::Currency() : importe <= money::Currency()) return false;

    InsertaEntrada(momento, iUsuario, importe, iCaja, QStringLiteral("I"), std::nullopt);
  } catch (const std::exception& e) {
    Acceso::MuestraExcepcion(e);
    return false;
  }
  if (TipoImpresora == rezFunc::tpPrnWindows) AbreCajonEImprime(EnableCajon, iCaja, momento);
  return true;
}

// Prompts for a deposit with a comment and returns true once its row is stored. The till, printer
// type and drawer setting come from config.ini on each call, so a changed setting applies to the
// next deposit.
bool DepositoEfectivo(QWidget* owner) {
  auto _ = synlog::TSynLog::Enter(QStringLiteral("TfrmMainForm.mnuDepositoEfectivoClick"));
  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  const QString caja = f.ReadString(QStringLiteral("Config"), QStringLiteral("Caja"), QString());
  // Without a configured till the deposit goes to till 1.
  const int iCaja = caja.isEmpty() ? 1 : caja.toInt();
  const QString tipo = f.ReadString(QStringLiteral("Config"), QStringLiteral("TipoPrinter"), QString());
  const rezFunc::TypPrinter TipoImpresora = tipo.isEmpty() ? rezFunc::tpPrnNone : rezFunc::StrToTypPrinter(tipo);
  const bool EnableCajon = f.ReadString(QStringLiteral("Config"), QStringLiteral("EnableCajon"), QStringLiteral("N")) ==
                           QLatin1String("S");
  const int32_t iUsuario = rezConsts::iUsuarioActual;
  // Taken before the prompt opens, so the row and the slip carry the time the deposit was started,
  // not the time it was accepted.
  const QDateTime momento = Ahora();

  try {
    TdlgImporte dlg(owner, QStringLiteral("Depósito de efectivo en caja"));
    if (ui::ExecModal(dlg) != QDialog::Accepted) return false;
    // The dialog lets a zero through; here it ends the deposit without a row or a message.
    if (dlg.cCantidad <= money::Currency()) return false;
    InsertaEntrada(momento, iUsuario, dlg.cCantidad, iCaja, QStringLiteral("A"), dlg.Comentario());
  } catch (const std::exception& e) {
    Acceso::MuestraExcepcion(e);
    return false;
  }
  if (TipoImpresora == rezFunc::tpPrnWindows) AbreCajonEImprime(EnableCajon, iCaja, momento);
  return true;
}

// Prints the slip with the report named in config.ini. A missing report name is told to the user,
// while a report that cannot be obtained, loaded or prepared ends without a message from here.
void ImprimeDeposito(int caja, const QDateTime& fecha, const QDateTime& hora) {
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
  // The order matters: separators are unified first because the ending is tested only for "/".
  // "Rep\Tickets" becomes "Rep/Tickets/" and, being relative, is then placed under the program's
  // folder, as is the default "Reportes/".
  dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (dir.isEmpty()) dir = QStringLiteral("Reportes/");
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  if (QDir::isRelativePath(dir)) dir = os::programPath(dir);

  const rezFunc::TArchivoReporte archivo(dir + deposito, servidor + QLatin1Char(':') + base);
  if (!archivo.Ok()) return;
  report::TfrxReport rpt;
  if (rpt.LoadFromFile(archivo.Archivo())) {
    // The report is loaded from the path that archivo gives, but FileName keeps the configured
    // one.
    rpt.FileName = dir + deposito;
    rpt.Variables[QStringLiteral("Fecha")] = fecha;
    rpt.Variables[QStringLiteral("Hora")] = hora;
    rpt.Variables[QStringLiteral("Caja")] = caja;
    // The slip goes straight to the ticket printer without asking the cashier to choose one.
    rpt.PrintOptions.ShowDialog = false;
    rpt.PrintOptions.Printer = rezConsts::sPrinterTicketName;
    if (rpt.PrepareReport()) rpt.Print();
  }
  rpt.Clear();
}

} // namespace EntradaEfectivo
