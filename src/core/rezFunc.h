#pragma once
// Shared helper routines of the application core.
#include "core/rezTypes.h"
#include "platform/crypto/Aes.h"
#include "platform/money/Currency.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <span>
#include <stdexcept>

class QLineEdit;

namespace rezFunc {

// Stored passwords: AES-256 of the program's own text form (length prefix + blocks, base64).
// The text is taken as Windows-1252 bytes: one with a character that code page lacks raises
// ETextoCifrado (see ini::unmappableCp1252 to check a text first).
QString CifraTexto(const QString& texto, const QString& llave);
QString DescifraTexto(const QString& texto, const QString& llave);
// CifraTexto's text as config.ini keeps it: on one line, since a value there ends at the end
// of its line (DescifraTexto reads the text with or without its line breaks).
QString CifraTextoIni(const QString& texto, const QString& llave);
QString ObtieneLlaveConexion();
QString ObtieneLlaveUsuarios();

// Connection values compiled into the program as enciphered constants.
QString ObtieneServidorBD();     // server host ("localhost")
QString ObtieneUsuarioBD();      // user ("SYSDBA")
QString ObtieneContraBD();       // password (empty: the embedded engine needs none)
QString ObtienePuertoBD();       // port ("3050")
QString ObtieneArchivoBD();      // main database relative to the program folder ("base/ventas.fdb")
QString ObtieneUrlServicio();    // base address of the maker's cloud service

// --- Errors -------------------------------------------------------------------

class ERezFunc : public std::runtime_error {
public:
  explicit ERezFunc(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromStdString(what()); }
};

// A file, folder or port that could not be read, written or created.
class EInOutError : public ERezFunc {
public:
  using ERezFunc::ERezFunc;
};

// A cipher text that DescifraTexto refuses: not base64, shorter than its
// length prefix, or a length prefix larger than the data behind it; and a
// plain text that CifraTexto cannot encipher as typed.
class ETextoCifrado : public ERezFunc {
public:
  using ERezFunc::ERezFunc;
};

// --- Text encryption and stored constants ---------------------------------------

// DescifraTexto raises ETextoCifrado for a text it refuses (callers that only
// want a best effort, like the connection dialogs, catch it and leave the
// field empty). Plain texts and keys are taken as Windows-1252 bytes.

// The key's first 32 bytes (Windows-1252), zero-filled: the expanded AES-256 key.
crypto::Aes256 ExpandeLlaveAES(const QString& llave);
// The plain bytes of a length-prefixed block stream (4 bytes little-endian
// length, then 16-byte blocks; a short last block is zero-filled). Raises
// ETextoCifrado when the stream is shorter than 4 bytes or its length prefix
// is larger than the data behind it.
QByteArray DescifraStreamAES(const QByteArray& datos, const crypto::Aes256& llave);
// Base64 text to bytes; line breaks are allowed. Raises ETextoCifrado on bad text.
QByteArray DecodificaBase64(const QString& texto);
// Base64 text to bytes, each combined by exclusive or with the UTF-8 bytes of
// llave taken cyclically, read back as UTF-8.
QString DecodificaXor(const QString& textoBase64, const QString& llave);
// The key under which the two run-time keys are scrambled.
QString ObtieneLlaveIntermedia();
// The plain value of a stored constant: its fragments joined in index order, the
// hex text turned into text, deciphered under the constants key. An empty
// table gives an empty text.
QString LeeConstanteCifrada(std::span<const rezTypes::THexItem> tabla, int ultimoIndice);

// --- Report templates, printer kinds and the cash drawer ------------------------

// Printer kinds, stored in config.ini by name.
enum TypPrinter : int { tpPrnWindows = 0, tpPrnNative = 1, tpPrnNone = 2 };
// What StrToTypPrinter answers for a text that names no kind (-1).
inline constexpr TypPrinter tpPrnDesconocido = static_cast<TypPrinter>(-1);

// The kind named by the text, without regard to case ("tpPrnNone"); any other
// text gives tpPrnDesconocido, which is none of the kinds, so nothing prints.
TypPrinter StrToTypPrinter(const QString& texto);
// The stored name of a kind; empty for tpPrnDesconocido.
QString TypPrinterToStr(TypPrinter tipo);

// The folder for temporary files, ending with "/": the system's (TMPDIR or
// /tmp), else /var/tmp, else /tmp, each created when missing. Raises
// EInOutError with the system's text when none can be had.
QString DirectorioTemporal();

// The database text the report templates are pointed at: config.ini
// [BaseDato] Servidor + ":" + [BaseDato] Base.
QString BaseDatosReporte();

// The template's bytes with the DatabaseName of its database node (TfrxReport, TfrxDataPage,
// TfrxIBXDatabase) set to baseDatos, copied token by token so that everything else stays as
// it was (attribute order, comments, character references). False when the root is not
// TfrxReport, the database node is missing or the XML is broken.
bool ParcheaPlantilla(const QByteArray& xml, const QString& baseDatos, QByteArray& salida);

// Prepares a report template for one print job: the attribute DatabaseName of
// its node /TfrxReport/TfrxDataPage/TfrxIBXDatabase is set to baseDatos and the
// result saved as a new temporary copy of this job's own in DirectorioTemporal()
// ("VEDE2Z8-*.tmp"). Every call writes a new file, so print jobs on several
// threads never share a copy and a failed preparation cannot leave an older
// copy to be printed instead.
// True with archivoTemporal naming the copy (the caller loads it and deletes
// it; TArchivoReporte does both ends); false with archivoTemporal empty and
// nothing written when the template is missing ("No se encontró el archivo de
// reporte especificado.", caption "Error de archivo"), is not a template with
// that node, or cannot be read or saved.
bool ConfiguraArchivoReporte(const QString& archivoFr3, const QString& baseDatos, QString& archivoTemporal);

// One print job's prepared copy of a template, deleted when the object goes.
class TArchivoReporte {
public:
  TArchivoReporte(const QString& archivoFr3, const QString& baseDatos);
  ~TArchivoReporte();
  TArchivoReporte(const TArchivoReporte&) = delete;
  TArchivoReporte& operator=(const TArchivoReporte&) = delete;

  bool Ok() const { return FOk; }
  // The copy to load; empty when the preparation failed.
  const QString& Archivo() const { return FArchivo; }

private:
  bool FOk = false;
  QString FArchivo;
};

// Sends an escape-coded text to a printer as one raw job (document "Printer
// Test"): "\x" + two hex digits or "\" + three decimal digits is one byte (the
// number's low byte); any other character is its code's low byte. A backslash
// not followed by such digits ends the text there: the bytes before it are
// sent and the answer is false. True when the printer took every byte.
bool EnviaComandoImpresora(const QString& impresora, const QString& texto);

// Opens the cash drawer as configured (rezConsts): nothing when the serial
// drawer is in use; IndexPrinterConection 0: the ESC/POS pulse lines written
// to the port file PuertoCajon (nothing when empty; "LPTn", "PRN" and "COMn"
// name the machine's ports, a relative path is taken from the program folder);
// 1: the raw pulse to the ticket printer (nothing when none is named). A port
// that cannot be written, or a ticket printer that refuses the pulse, raises
// EInOutError.
void AbreCajonDinero();

// --- Text and number helpers ----------------------------------------------------

// Rounds to 0.50 steps: fraction >= .75 up to the next whole, .25 to .75 to
// .50, below .25 (and any negative fraction) down to the whole.
money::Currency RedondeaAMedio(money::Currency importe);
// Apostrophes and double quotes become the acute accent (U+00B4) before text
// goes into SQL.
void QuitaComillas(QString& texto);
void QuitaComillasEdit(QLineEdit* edit);
// The text without the spaces and control characters (code 32 and below) at either end,
// as the CHAR columns and the typed texts are compared.
QString Recorta(const QString& texto);
// Whether a typed or scanned text fits a column of that many characters. A longer text can
// equal nothing stored there, and the engine refuses it as a parameter of that column, so a
// look-up by such a text finds nothing without asking.
bool CabeEnColumna(const QString& texto, int caracteres);
// A code typed with a quantity in front of it, "3*7501": the text before the first "*" is the
// quantity, read with a point as the decimal separator whatever the machine's regional
// settings; the text after it is the code. Both trimmed.
struct TCantidadCodigo {
  QString Codigo;          // after the first "*"; the whole text without one
  QString TextoCantidad;   // before the first "*"; empty without one
  bool Prefijo = false;    // the text holds a "*"
  // The quantity read, or the one given for a text without a "*"; empty when the text
  // before the "*" is empty or not a number.
  std::optional<money::Currency> Cantidad;
  // A "*" with nothing before it: the quantity is still to be typed.
  bool FaltaCantidad() const { return Prefijo && TextoCantidad.isEmpty(); }
  // The quantity, 1 where it is 0 (a line never holds 0 units).
  money::Currency CantidadOUno() const;
};
// Splits Texto. SinPrefijo is the quantity of a text without a "*". With Caja, a "*" with
// nothing before it selects the box's text and gives it the focus, for the quantity to be
// typed over it.
TCantidadCodigo SeparaCantidad(const QString& Texto, money::Currency SinPrefijo, QLineEdit* Caja = nullptr);
// A new GUID as the catalogue rows keep it: upper case, between braces.
QString NuevoGuid();
QString BoolATexto(bool valor);                          // "True" / "False"
// "true"/"false" without regard to case; any other text: false with error set.
bool TextoABool(const QString& texto, bool& error);
bool EsHexadecimal(const QByteArray& texto);
// Every pair of hex digits becomes one byte (an odd last digit is dropped);
// empty when the text is not hexadecimal.
QByteArray HexATexto(const QByteArray& texto);
bool EsNumero(const QString& texto);                     // not empty, decimal digits only
// Folds the accented vowels and c-cedilla of Spanish and Portuguese to plain
// letters; ñ, Ñ and the rest are kept.
void QuitaAcentos(const QString& texto, QString& resultado);
QString QuitaAcentos(const QString& texto);

// --- Files, processes and the network --------------------------------------------

// Show-window values of EjecutaPrograma (kept for callers; a desktop on Linux
// decides itself how a new program's window appears).
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// The file's bytes; raises EInOutError when it cannot be opened or read.
QByteArray LeeArchivo(const QString& archivo);
// Plays a wave image asynchronously; false when it cannot be played (then
// nothing sounds).
bool ReproduceSonido(const QByteArray& sonido);
// The text as the only line of the file (Windows-1252, ended by CR LF),
// replacing it; raises EInOutError when it cannot be written, or when the text has
// characters Windows-1252 lacks (then nothing is written).
void GuardaTextoEnArchivo(const QString& archivo, const QString& texto);
// Starts the command line as a new process and does not wait for it; when it
// cannot start: "No se pudo ejecutar la aplicación" (caption "Error").
void EjecutaPrograma(const QString& lineaComando, int mostrarVentana);
// Clears the list and fills it with the machine's serial ports ("/dev/ttyUSB0").
void ListaPuertosSerie(QStringList& lista);
// The program's version as major.minor.release.build; empty when it has none.
QString VersionArchivo();
// Downloads url into archivoDestino. True only when the whole file arrived;
// on any failure the answer is false, no partial file is left and an existing
// destination stays as it was. Raises EInOutError when the destination cannot
// be written.
bool DescargaArchivo(const QString& url, const QString& usuario, const QString& contra,
                     const QString& archivoDestino);
// The text after the last "/" (all of it when there is none).
QString NombreArchivoUrl(const QString& url);
bool HayConexionInternet();
// A new folder in the system's temporary folder named by a new GUID (no
// trailing "/"); raises EInOutError "No se pudo crear la carpeta: <path>".
QString CreaCarpetaTemporal();
// A new CreaCarpetaTemporal() folder + "/" + 12 random letters and digits + sufijo.
QString NombreArchivoTemporal(const QString& sufijo);

// --- Commands -----------------------------------------------------------------------

// The error box of a command that failed: the error's message (a database error's is the
// engine's) with the error icon, under the application title or the given caption.
void MuestraErrorAplicacion(const std::exception& e);
void MuestraErrorAplicacion(const std::exception& e, const QString& titulo);

// Runs a command of a button, menu or field; an error it raises is shown by
// MuestraErrorAplicacion and goes no further, so the window stays as the command left it.
template <class F>
void ProtegeAccion(F&& accion) {
  try {
    accion();
  } catch (const std::exception& e) {
    MuestraErrorAplicacion(e);
  }
}
template <class F>
void ProtegeAccion(F&& accion, const QString& titulo) {
  try {
    accion();
  } catch (const std::exception& e) {
    MuestraErrorAplicacion(e, titulo);
  }
}

} // namespace rezFunc
