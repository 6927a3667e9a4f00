#pragma once
// The config.ini keys the settings window shows: for each key its section, name, stored form,
// the value assumed when it is missing and the control (by object name) that shows it. The
// window loads every key into its control and a snapshot, and at a save writes only the keys
// whose control differs from the snapshot, in the key's stored form.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QWidget;

namespace ini {
class TIniFile;
}

namespace ConfigClaves {

enum class TForma {
  Bool,          // "1"/"0"; any non-zero integer reads as true
  SN,            // "S"/"N"; checked exactly when "S"
  Entero,        // decimal text (spin box, radio index or combo index)
  Flotante,      // INI float writer; read with "." as decimal separator, default when unreadable
  Moneda,        // as Flotante, compared at four decimals
  Copias,        // a whole copy count written "2"; compared as a floating value
  Texto,         // as typed or chosen (line edits, combo texts)
  EnteroTexto,   // integer put into an editable combo's text (speed, data bits), written as the text
  Enumeracion,   // a serial enumeration name, written at every save as the selected item's name
  TipoImpresora, // TypPrinter name: "Impresora de Windows" / "Ninguna"
  TipoPrecio,    // "L"/"M"
};

struct TClave {
  QString Seccion;
  QString Clave;
  TForma Forma;
  QVariant Omision;   // bool, int, double or text
  QString Control;    // object name of the control
  bool SoloLectura = false;  // shown, never written
  QString Id() const { return Seccion + QLatin1Char('/') + Clave; }
};

// Every key of the window, in load order.
const std::vector<TClave>& Claves();

// The template keys of [Reportes] by tree group (grp0 .. grp10): the group's six-letter
// control prefix and its keys. Control names are "txt" + prefix + key, "btn" + prefix + key.
struct TGrupoReportes {
  QString Grupo;     // "grp3"
  QString Caption;   // "Comprobantes"
  QString Prefijo;   // "CmbRep"
  QStringList Claves;
};
const std::vector<TGrupoReportes>& GruposReportes();

// Display items and stored names of the serial enumerations (parity, stop bits, receive mode).
struct TEnumeracion {
  QStringList Textos;   // the combo's items, in order
  QStringList Nombres;  // the stored name of each item
};
const TEnumeracion& Paridad();
const TEnumeracion& BitsParada();
const TEnumeracion& ModoRecepcion();
const TEnumeracion* EnumeracionDe(const QString& control);

// The snapshot of every setting as loaded (TSaveConfig): key id → value in the key's type
// (bool, int, double, text; money values as double rounded to four decimals).
using TSaveConfig = QHash<QString, QVariant>;

// Loads every key of the table into its control below raiz and into the snapshot.
void Lee(const ini::TIniFile& ini, QWidget* raiz, TSaveConfig& snapshot);
// Writes every key whose control differs from the snapshot (and the enumerations, always);
// the values written become the snapshot's. Answers the ids of the keys written.
QStringList Guarda(ini::TIniFile& ini, QWidget* raiz, TSaveConfig& snapshot);
// The value a key's control shows now, in the snapshot's type.
QVariant ValorControl(const TClave& clave, QWidget* raiz);

// Radio groups are group boxes holding one QButtonGroup (ui::CreaGrupoOpciones): the checked
// button's number, -1 for none; setting an index clicks that button (its handlers run), -1
// unchecks every button.
int IndiceRadio(QWidget* grupo);
void PonIndiceRadio(QWidget* grupo, int indice);

} // namespace ConfigClaves
