#include "settings/data/Consecutivos.h"

#include "cash_reports/documents/Reportes.h"
#include "core/users/Autoriza.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Reintentos.h"
#include "platform/ini/IniFiles.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"
#include "sales/motor/VentaGuardado.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>

namespace Consecutivos {

using db::TSql;

namespace {

const QString kSeccion = QStringLiteral("Consec");
const QStringList kFilas = {QStringLiteral("AJUSTE"), QStringLiteral("COTIZACION"), QStringLiteral("FACTURA"),
                            QStringLiteral("NOTA"), QStringLiteral("TICKET")};

QString TablaContador(const QString& letra) {
  return letra == QLatin1String("T") ? QStringLiteral("ComprobanteTicket") : QStringLiteral("ComprobanteFactura");
}

QString GeneradorContador(const QString& letra) {
  return letra == QLatin1String("T") ? QStringLiteral("GEN_COMPROBANTETICKET") : QStringLiteral("GEN_COMPROBANTEFACTURA");
}

int Entero(const QVariant& v) { return v.isValid() ? v.toInt() : 0; }

} // namespace

std::optional<int> TNumeracion::CajaFolio() const {
  if (!PorCaja) return VentaGuardado::kCajaGlobal;
  return Caja;
}

TNumeracion Numeracion(db::TZConnection& conn, const QString& Letra, std::optional<int> Caja) {
  TNumeracion n;
  n.Letra = Letra;
  n.Caja = Caja;
  n.Contador = Letra == QLatin1String("T") || Letra == QLatin1String("F");
  if (!n.Contador) {
    db::TZQuery q(&conn);
    n.PorCaja = Reportes::NumeracionPorCaja(q, Letra);
  }
  return n;
}

int Actual(db::TZConnection& conn, const TNumeracion& n) {
  if (n.Contador) {
    // The counter's generator holds the last number drawn, also one of a save rolled back
    // since, whose number is gone for good: the next document takes the one after it.
    const int dado = Entero(TSql(conn, QStringLiteral("SELECT GEN_ID(") + GeneradorContador(n.Letra) +
                                           QStringLiteral(", 0) FROM RDB$DATABASE"))
                                .Escalar());
    return std::max(dado, Entero(TSql(conn, QStringLiteral("SELECT MAX(clave) FROM ") + TablaContador(n.Letra)).Escalar()));
  }
  const std::optional<int> caja = n.CajaFolio();
  // Stored documents of the numbering.
  QString sql = QStringLiteral("SELECT MAX(numero) FROM comprobantes WHERE tipo = :tipo");
  if (caja && *caja != VentaGuardado::kCajaGlobal) sql += QStringLiteral(" AND caja = :caja");
  TSql docs(conn, sql);
  docs.p(QStringLiteral("tipo"), n.Letra);
  if (caja && *caja != VentaGuardado::kCajaGlobal) docs.p(QStringLiteral("caja"), *caja);
  const int documentos = Entero(docs.Escalar());
  // The numbering's FOLIOS row; without a box, the highest row of the per-box numberings.
  TSql folio(conn, caja ? QStringLiteral("SELECT numero FROM folios WHERE tipo = :tipo AND caja = :caja")
                        : QStringLiteral("SELECT MAX(numero) FROM folios WHERE tipo = :tipo AND caja <> -1"));
  folio.p(QStringLiteral("tipo"), n.Letra);
  if (caja) folio.p(QStringLiteral("caja"), *caja);
  return std::max(documentos, Entero(folio.Escalar()));
}

namespace {

// One run of Guarda in the caller's transaction, with the numbering's box for FOLIOS.
TResultado GuardaUnaVez(db::TZConnection& conn, TNumeracion n, int caja, int Nuevo,
                        const std::vector<Autoriza::TAutorizacion>& autorizaciones) {
  if (!n.Contador) {
    // Locks the numbering as a save does before reading it: a save of another register
    // waits for this commit, and one committed meanwhile makes this a conflict. Whether it
    // goes per register is read again under that lock, as a sale's save reads it: a switch
    // committed since the window read it moves the new number to the numbering the sales now
    // draw from (and a switch made while this runs is a conflict, run again).
    caja = VentaGuardado::TomaFolioDeDocumento(conn, n.Letra, *n.Caja, 0);
    n.PorCaja = caja != VentaGuardado::kCajaGlobal;
  }
  // The leaves, as stored now, in the transaction that records the number.
  for (const Autoriza::TAutorizacion& a : autorizaciones) Autoriza::ConfirmaAutorizacion(conn, a);
  const int actual = Actual(conn, n);
  if (Nuevo < actual) return TResultado::Menor;
  if (Nuevo == actual) return TResultado::Igual;
  TSql(conn, QStringLiteral("INSERT INTO consecutivos (comprobante, numero, caja) VALUES (:letra, :numero, :caja)"))
      .p(QStringLiteral("letra"), n.Letra)
      .p(QStringLiteral("numero"), Nuevo)
      .p(QStringLiteral("caja"), *n.Caja)
      .Ejecuta();
  // The number is taken last: the counter row's trigger moves the key generator, which no
  // rollback moves back, so nothing after it may fail.
  if (n.Contador) {
    TSql(conn, QStringLiteral("INSERT INTO ") + TablaContador(n.Letra) +
                   QStringLiteral(" (clave, fecha, hora, caja) VALUES (:n, :fecha, :hora, :caja)"))
        .p(QStringLiteral("n"), Nuevo)
        .p(QStringLiteral("fecha"), QDate::currentDate())
        .p(QStringLiteral("hora"), QTime::currentTime())
        .p(QStringLiteral("caja"), n.Caja ? QVariant(*n.Caja) : QVariant())
        .Ejecuta();
  } else {
    VentaGuardado::TomaFolio(conn, n.Letra, caja, Nuevo);
  }
  return TResultado::Guardado;
}

} // namespace

TResultado Guarda(db::TZConnection& conn, const TNumeracion& n, int Nuevo,
                  const std::vector<Autoriza::TAutorizacion>& Autorizaciones) {
  // The change is recorded against a register: none chosen, nothing is stored.
  if (!n.Caja) return TResultado::SinCaja;
  const std::optional<int> caja = n.Contador ? n.Caja : n.CajaFolio();
  if (!caja) return TResultado::SinCaja;
  if (Nuevo > kMaximo) return TResultado::Mayor;
  // A register saving a document of the numbering at this moment holds it: this waits for
  // that save and runs again over the number it took, which the new number is checked against.
  db::TReintentos reintentos;
  reintentos.EsReintentable = [](const std::exception& e) {
    return dynamic_cast<const VentaGuardado::EConflictoFolio*>(&e) != nullptr;
  };
  TResultado resultado = TResultado::Igual;
  db::ConReintentos(conn, reintentos, [&] { resultado = GuardaUnaVez(conn, n, *caja, Nuevo, Autorizaciones); });
  return resultado;
}

// --- The window -------------------------------------------------------------------------

TfrmConsecutivos::TfrmConsecutivos(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmConsecutivos"));
  setWindowTitle(QStringLiteral("Consecutivos"));

  grdComprobante = new QListWidget(this);
  grdComprobante->setObjectName(QStringLiteral("grdComprobante"));
  grdComprobante->addItems(kFilas);
  cmbCaja = new QComboBox(this);
  cmbCaja->setObjectName(QStringLiteral("cmbCaja"));
  txtConsecActual = new QLineEdit(this);
  txtConsecActual->setObjectName(QStringLiteral("txtConsecActual"));
  txtConsecActual->setReadOnly(true);
  txtConsecActual->setText(QStringLiteral("0"));
  lblNuevo = new QLabel(QStringLiteral("&Nuevo:"), this);
  lblNuevo->setObjectName(QStringLiteral("lblNuevo"));
  txtConsecNuevo = new QLineEdit(this);
  txtConsecNuevo->setObjectName(QStringLiteral("txtConsecNuevo"));
  txtConsecNuevo->setValidator(new QIntValidator(0, 2147483647, txtConsecNuevo));
  lblNuevo->setBuddy(txtConsecNuevo);
  btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
  btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
  btnAceptar->setDefault(true);

  auto* actual = new QLabel(QStringLiteral("&Actual:"), this);
  actual->setBuddy(txtConsecActual);
  // Alt+C reaches the register list.
  auto* caja = new QLabel(QStringLiteral("&Caja:"), this);
  caja->setBuddy(cmbCaja);
  auto* datos = new QFormLayout;
  datos->addRow(caja, cmbCaja);
  datos->addRow(actual, txtConsecActual);
  datos->addRow(lblNuevo, txtConsecNuevo);
  auto* derecha = new QVBoxLayout;
  derecha->addLayout(datos);
  derecha->addStretch();
  derecha->addWidget(btnAceptar);
  auto* raiz = new QHBoxLayout(this);
  raiz->addWidget(grdComprobante);
  raiz->addLayout(derecha);
  grdComprobante->setMaximumWidth(160);
  grdComprobante->setMinimumHeight(grdComprobante->sizeHintForRow(0) * 6);

  connect(grdComprobante, &QListWidget::currentRowChanged, this,
          [this] { rezFunc::ProtegeAccion([this] { RecuperaConsec(); }); });
  connect(cmbCaja, &QComboBox::currentIndexChanged, this,
          [this] { rezFunc::ProtegeAccion([this] { RecuperaConsec(); }); });
  connect(btnAceptar, &QPushButton::clicked, this, [this] { rezFunc::ProtegeAccion([this] { btnAceptarClick(); }); });
}

void TfrmConsecutivos::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (mostrado_) return;
  mostrado_ = true;
  rezFunc::ProtegeAccion([this] {
    const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    bool okx = false, oky = false;
    const int y = f.ReadString(kSeccion, QStringLiteral("PosY"), QString()).toInt(&oky);
    const int x = f.ReadString(kSeccion, QStringLiteral("PosX"), QString()).toInt(&okx);
    if (okx && oky) ui::MueveAPosicionGuardada(this, x, y);
    sCaja = f.ReadString(kSeccion, QStringLiteral("Caja"), QStringLiteral("0"));
    const int fila = f.ReadInteger(kSeccion, QStringLiteral("Comprobante"), 0);
    const QSignalBlocker b1(grdComprobante), b2(cmbCaja);
    grdComprobante->setCurrentRow(fila >= 0 && fila < kFilas.size() ? fila : 0);
    cmbCaja->clear();
    db::TZQuery q(&dm::dmDatos->sqlBase);
    q.SQL.setText(QStringLiteral("SELECT numero FROM cajas ORDER BY numero"));
    q.Open();
    for (; !q.Eof(); q.Next()) cmbCaja->addItem(q.Fields(0).AsString().trimmed());
    cmbCaja->setCurrentIndex(cmbCaja->findText(sCaja.trimmed()));
    VerificaPrivilegio();
    // The number shows from the start: no save can take a letter or number not looked up.
    RecuperaConsec();
  });
}

void TfrmConsecutivos::VerificaPrivilegio() {
  Autoriza::TfrmAutoriza aut(this);
  bModifica = aut.VerificaAutoriza(iUsuario, QStringLiteral("V12"));
  lblNuevo->setVisible(bModifica);
  txtConsecNuevo->setVisible(bModifica);
}

std::optional<int> TfrmConsecutivos::CajaElegida() const {
  bool ok = false;
  const int caja = cmbCaja->currentText().toInt(&ok);
  if (cmbCaja->currentIndex() < 0 || !ok) return std::nullopt;
  return caja;
}

void TfrmConsecutivos::RecuperaConsec() {
  const int fila = std::max(0, grdComprobante->currentRow());
  sComprob = kFilas.at(fila).left(1);
  const int actual = Actual(dm::dmDatos->sqlBase, Numeracion(dm::dmDatos->sqlBase, sComprob, CajaElegida()));
  txtConsecActual->setText(QString::number(actual));
  if (bModifica) txtConsecNuevo->setText(QString::number(actual));
}

bool TfrmConsecutivos::ValidaConsecutivo() {
  if (txtConsecNuevo->isVisibleTo(this) && txtConsecNuevo->text().trimmed().toInt() == 0) {
    ui::MessageBox(kIntroduceNumero, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  // The rights, which may have been taken away since the window opened, are confirmed where
  // the number is stored (Guarda).
  return bModifica;
}

void TfrmConsecutivos::GuardaConsecutivo() {
  const TNumeracion n = Numeracion(dm::dmDatos->sqlBase, sComprob, CajaElegida());
  // The window is the user's by V11; the number he records, by V12.
  const std::vector<Autoriza::TAutorizacion> autorizaciones{{QStringLiteral("V11"), iUsuario},
                                                            {QStringLiteral("V12"), iUsuario}};
  try {
    switch (Guarda(dm::dmDatos->sqlBase, n, txtConsecNuevo->text().trimmed().toInt(), autorizaciones)) {
    case TResultado::Menor:
      ui::MessageBox(kNumeroMenor, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
      break;
    case TResultado::Mayor:
      ui::MessageBox(kNumeroMayor, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
      break;
    case TResultado::SinCaja:
      ui::MessageBox(kSeleccionaCaja, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
      break;
    case TResultado::Igual:
    case TResultado::Guardado:
      break;
    }
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    ui::MessageBox(QString::fromUtf8(e.what()) + kNoGuardado, QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  } catch (const VentaGuardado::EConflictoFolio& e) {
    ui::MessageBox(QString::fromStdString(e.what()), QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  } catch (const db::EZDatabaseError& e) {
    // The window closes next: the user is told, in his words, that the number was not stored.
    synlog::Log(synlog::sllError, QStringLiteral("Consecutivos: ") + e.Message());
    ui::MessageBox(kNoSeGuardo + QLatin1Char('\n') + (db::EsConflicto(e) ? kNumeracionOcupada : e.Message()),
                   QStringLiteral("Error"), ui::MB_OK | ui::MB_ICONERROR);
  }
}

void TfrmConsecutivos::btnAceptarClick() {
  // The window closes whatever happens, also after a refusal or an error.
  struct Cierra {
    TfrmConsecutivos* w;
    ~Cierra() { w->accept(); }
  } cierra{this};
  if (ValidaConsecutivo()) GuardaConsecutivo();
}

void TfrmConsecutivos::done(int r) {
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteString(kSeccion, QStringLiteral("PosX"), QString::number(x()));
    f.WriteString(kSeccion, QStringLiteral("PosY"), QString::number(y()));
    f.WriteString(kSeccion, QStringLiteral("Caja"), cmbCaja->currentText());
    f.WriteInteger(kSeccion, QStringLiteral("Comprobante"), grdComprobante->currentRow());
  } catch (const ini::EIniFileException&) {
    // A config.ini that cannot be written must not keep the window open.
  }
  QDialog::done(r);
}

} // namespace Consecutivos
