#pragma once
// The document numbering window "Consecutivos": the last number given of a document type at a
// cash box and, with privilege V12, the number the numbering goes on from. The sales window
// opens it (GanchosVenta::Consecutivos, V11 checked there).
//
// "Actual" is the last number of the type's numbering as the sale save draws it: for AJUSTE,
// COTIZACION and NOTA the FOLIOS row of the numbering (the letter and the box, or -1 when the
// config table's <TIPO>GLOBAL flag shares it over every box) or the highest stored document of
// that numbering when above; for FACTURA and TICKET the last key the counter
// (ComprobanteFactura / ComprobanteTicket) drew, also for a save rolled back since, whose next
// key is the next number whatever the box.
//
// A new number takes effect at once: in one transaction the leaves of the change are confirmed
// (V11, which opens the window, and V12, which lets it record a number: a user deactivated or
// without them since the window opened records nothing), the consecutivos row is written and
// the number is taken, through VentaGuardado::TomaFolio (the FOLIOS row, locked as a save
// locks it) or, for FACTURA and TICKET, as a counter row keyed by the number (its insert
// trigger moves the key generator up). The next document then gets the number + 1; a number
// below "Actual" is refused, one equal to it changes nothing, and one above kMaximo (whose next
// document would not fit the numbers' column) is refused.
#include "core/users/Vigencia.h"
#include "platform/db/ZConnection.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Consecutivos {

inline const QString kIntroduceNumero = QStringLiteral("Introduce el número consecutivo nuevo");
inline const QString kNumeroMenor =
    QStringLiteral("El número consecutivo nuevo no puede ser menor que el actual");
inline const QString kNumeroMayor =
    QStringLiteral("El número consecutivo nuevo es demasiado grande: el siguiente documento no tendría número. "
                   "El mayor permitido es 2147483646.");
// The largest number a numbering can go on from: the next document still gets a number.
inline constexpr int kMaximo = 2147483646;
// Added to the refusal of a leave taken away after the window opened (Autoriza::EAutorizacionRetirada).
inline const QString kNoGuardado = QStringLiteral(" El número consecutivo nuevo no se guardó.");
// The save failed in the database (the engine's reason follows on the next line) or met
// another register's save of the numbering for longer than it waits.
inline const QString kNoSeGuardo = QStringLiteral("No se pudo guardar el número consecutivo nuevo.");
inline const QString kNumeracionOcupada =
    QStringLiteral("Otra caja está guardando un documento de esta numeración; intente de nuevo.");
inline const QString kSeleccionaCaja = QStringLiteral("Seleccione la caja del consecutivo");

// The numbering a document letter follows at a box (nullopt: none chosen).
struct TNumeracion {
  QString Letra;
  bool Contador = false;   // FACTURA or TICKET: the counter table's keys
  bool PorCaja = false;    // one numbering per box (AJUSTE, COTIZACION, NOTA with <TIPO>GLOBAL "N")
  std::optional<int> Caja;
  // The FOLIOS box of the numbering: the box, or -1 when shared; nullopt for a per-box
  // numbering without a box.
  std::optional<int> CajaFolio() const;
};
TNumeracion Numeracion(db::TZConnection& conn, const QString& Letra, std::optional<int> Caja);

// The last number given in the numbering; 0 when none. A per-box numbering without a box
// answers the highest over every box.
int Actual(db::TZConnection& conn, const TNumeracion& n);

enum class TResultado { Guardado, Igual, Menor, Mayor, SinCaja };
// Records Nuevo as where the numbering goes on, in one transaction (see above), once each of
// Autorizaciones is confirmed in it (Autoriza::ConfirmaAutorizacion; otherwise
// Autoriza::EAutorizacionRetirada and nothing is stored).
// A register saving a document of the numbering at the same moment is waited for, and the
// number checked against what it took; VentaGuardado::EConflictoFolio only when registers
// kept drawing the numbering for longer than the retries last.
TResultado Guarda(db::TZConnection& conn, const TNumeracion& n, int Nuevo,
                  const std::vector<Autoriza::TAutorizacion>& Autorizaciones);

class TfrmConsecutivos : public QDialog {
  Q_OBJECT
public:
  explicit TfrmConsecutivos(QWidget* owner = nullptr);

  int32_t iUsuario = 0;

  QListWidget* grdComprobante = nullptr;
  QComboBox* cmbCaja = nullptr;
  QLineEdit* txtConsecActual = nullptr;
  QLabel* lblNuevo = nullptr;
  QLineEdit* txtConsecNuevo = nullptr;
  QPushButton* btnAceptar = nullptr;

  void RecuperaConsec();
  bool ValidaConsecutivo();
  void GuardaConsecutivo();
  void VerificaPrivilegio();

protected:
  void showEvent(QShowEvent* event) override;
  void done(int r) override;

private:
  void btnAceptarClick();
  std::optional<int> CajaElegida() const;

  QString sCaja;
  QString sComprob;
  bool bModifica = false;
  bool mostrado_ = false;
};

} // namespace Consecutivos
