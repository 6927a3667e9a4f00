/*
 * Collects the helpers the program shares: enciphered texts, constants stored in pieces, report
 * templates, the cash drawer, small text and number conversions, files and error boxes. An
 * enciphered text goes through base64 and AES in DescifraTexto, under a key that is itself rebuilt
 * at run time; LeeConstanteCifrada puts the database constants together and sends them down the
 * same path. A report goes from TArchivoReporte through ConfiguraArchivoReporte and
 * ParcheaPlantilla to a temporary copy that lives as long as the object. The functions keep no
 * changing state of their own, but the drawer follows the settings in rezConsts, which must be
 * loaded first.
 */
#include "core/rezFunc.h"

#include "core/rezConsts.h"
#include "platform/crypto/Base64.h"
#include "platform/db/ZDbError.h"
#include "platform/ini/Cp1252.h"
#include "platform/ini/IniFiles.h"
#include "platform/os/Archivos.h"
#include "platform/os/Network.h"
#include "platform/os/Paths.h"
#include "platform/os/Process.h"
#include "platform/os/RawPrinter.h"
#include "platform/os/SerialPorts.h"
#include "platform/os/Sound.h"
#include "platform/ui/Dialogs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace rezFunc {

namespace {

// Gives one byte per character. Code that must not lose a character asks ini::unmappableCp1252
// first, as CifraTexto and GuardaTextoEnArchivo do.
QByteArray Ansi(const QString& texto) { return ini::toCp1252(texto); }

// --- Run-time keys -----------------------------------------------------------------
// No key is stored whole: each is a base64 text in fragments, scrambled by exclusive or
// under the intermediate key, which is scrambled the same way under a key kept as hex
// fragments in an order of their own.

constexpr const char* kPiezasMaestra[15] = {"B", "44125", "36", "B2",  "5",   "5",    "1", "704",
                                           "26", "7",     "556", "377", "676C", "5A", "A"};
// Entry i is the index of the piece that goes in place i, so piece 8 comes first and piece 14
// last. It must stay a permutation of 0 to 14: a repeated or missing index would change the key.
constexpr int kOrdenMaestra[15] = {8, 10, 0, 4, 6, 12, 2, 5, 11, 13, 7, 3, 1, 9, 14};
// The cuts ignore base64's groups of four characters, so a fragment cannot be decoded alone; the
// callers join them in numeric order first.
constexpr const char* kIntermedia1 = "HxcMC1";
constexpr const char* kIntermedia2 = "ZYUj8Y";
constexpr const char* kIntermedia3 = "K0s";
constexpr const char* kIntermedia4 = "nFS";
constexpr const char* kIntermedia5 = "lADQhs";
constexpr const char* kIntermedia6 = "BXR";
constexpr const char* kIntermedia7 = "RTUcn";
constexpr const char* kUsuarios1 = "bS0LLFBGRzkcBFoeWAcWNxwJXBMXbR0";
constexpr const char* kUsuarios2 = "VTydKClViSgc=";
constexpr const char* kConexion1 = "DBAzDwt0HSAxFXAFZlwAWkEATWdoRzVMAQV";
constexpr const char* kConexion2 = "GPAwBWCs=";

QString Junta(std::initializer_list<const char*> piezas) {
  QString texto;
  for (const char* p : piezas)
    texto += QLatin1String(p);
  return texto;
}

// Some pieces have an odd number of digits and a byte can span two of them, so the hex is decoded
// only after joining.
QString LlaveMaestra() {
  QByteArray hex;
  for (int i = 0; i < 15; ++i)
    hex += kPiezasMaestra[kOrdenMaestra[i]];
  return QString::fromLatin1(HexATexto(hex));
}

} // namespace

// --- Text encryption -------------------------------------------------------------------

crypto::Aes256 ExpandeLlaveAES(const QString& llave) { return crypto::Aes256(Ansi(llave)); }

// Undoes the layout CifraTexto writes: four bytes with the length, lowest first, then whole AES
// blocks. Five characters make 4 + 16 = 20 bytes, of which the last 16 are deciphered and the
// first 5 of the result kept.
QByteArray DescifraStreamAES(const QByteArray& datos, const crypto::Aes256& llave) {
  if (datos.size() < 4)
    throw ETextoCifrado(QStringLiteral("El texto cifrado no es válido"));
  // The byte order is fixed instead of the machine's own, so a text enciphered on one computer
  // reads the same on another.
  const quint32 longitud = qFromLittleEndian<quint32>(datos.constData());
  QByteArray bloques = datos.mid(4);
  // A length beyond the data would read past it: such a text was not made by CifraTexto.
  if (longitud > quint32(bloques.size()))
    throw ETextoCifrado(QStringLiteral("El texto cifrado no es válido"));
  const qsizetype resto = bloques.size() % crypto::Aes256::kBlockSize;
  // The cipher works on whole blocks of 16 bytes, so a short last block is filled with zeros
  // before it is deciphered.
  if (resto != 0)
    bloques.append(QByteArray(crypto::Aes256::kBlockSize - resto, '\0'));
  return llave.decrypt(bloques).left(qsizetype(longitud));
}

QByteArray DecodificaBase64(const QString& texto) {
  // Characters beyond Latin-1 turn into "?", which is no base64 digit either.
  const auto bytes = crypto::base64Decode(texto.toLatin1());
  // A decoding failure becomes the same exception as a bad length, so callers have one type to
  // catch for a damaged text.
  if (!bytes)
    throw ETextoCifrado(QStringLiteral("El texto cifrado no es válido"));
  return *bytes;
}

QString CifraTexto(const QString& texto, const QString& llave) {
  // A character without a Windows-1252 byte would be enciphered as "?" and come back as
  // another text (a password that no longer matches).
  const QString faltan = ini::unmappableCp1252(texto);
  if (!faltan.isEmpty())
    throw ETextoCifrado(QStringLiteral("El texto tiene caracteres que no se pueden cifrar: %1").arg(faltan));
  const crypto::Aes256 aes = ExpandeLlaveAES(llave);
  QByteArray plano = Ansi(texto);
  QByteArray salida(4, '\0');
  // The length is stored before the padding is added; without it the zeros that fill the last
  // block could not be told from the text.
  qToLittleEndian<quint32>(quint32(plano.size()), salida.data());
  const qsizetype resto = plano.size() % crypto::Aes256::kBlockSize;
  // A text of 5 bytes gets 11 zeros, one of 16 gets none. An empty text has no block at all, yet
  // its four length bytes still give a non-empty result.
  if (resto != 0)
    plano.append(QByteArray(crypto::Aes256::kBlockSize - resto, '\0'));
  salida += aes.encrypt(plano);
  return QString::fromLatin1(crypto::base64Lines(salida));
}

// A value in an INI file has to fit on one line, while CifraTexto returns base64 broken into
// lines. DescifraTexto reads this form as well.
QString CifraTextoIni(const QString& texto, const QString& llave) {
  QString linea = CifraTexto(texto, llave);
  linea.remove(QLatin1Char('\r'));
  linea.remove(QLatin1Char('\n'));
  return linea;
}

QString DescifraTexto(const QString& texto, const QString& llave) {
  // A setting never stored is empty, not damaged: it comes back empty here instead of failing the
  // four-byte check in DescifraStreamAES.
  if (texto.isEmpty())
    return {};
  const QByteArray datos = DecodificaBase64(texto);
  return ini::fromCp1252(DescifraStreamAES(datos, ExpandeLlaveAES(llave)));
}

// The key's bytes repeat along the data: with a key of 3 bytes, data byte 4 is combined with key
// byte 1. Applying the same key again would undo it.
QString DecodificaXor(const QString& textoBase64, const QString& llave) {
  QByteArray datos = DecodificaBase64(textoBase64);
  const QByteArray clave = llave.toUtf8();
  // Besides leaving the data as decoded, this keeps the remainder below from dividing by zero.
  if (clave.isEmpty())
    return QString::fromUtf8(datos);
  for (qsizetype i = 0; i < datos.size(); ++i)
    datos[i] = char(datos[i] ^ clave[i % clave.size()]);
  return QString::fromUtf8(datos);
}

// Second link of the chain: the master key opens this one, and this one opens the connection and
// user keys. Nothing is cached, so each request walks the whole chain again.
QString ObtieneLlaveIntermedia() {
  return DecodificaXor(Junta({kIntermedia1, kIntermedia2, kIntermedia3, kIntermedia4, kIntermedia5, kIntermedia6,
                              kIntermedia7}),
                       LlaveMaestra());
}

// Opens the password in [BaseDato] Contra, which dm::LeeBaseDatos passes to DescifraTexto; a
// change here makes passwords already stored unreadable.
QString ObtieneLlaveConexion() {
  return DecodificaXor(Junta({kConexion1, kConexion2}), ObtieneLlaveIntermedia());
}

QString ObtieneLlaveUsuarios() {
  return DecodificaXor(Junta({kUsuarios1, kUsuarios2}), ObtieneLlaveIntermedia());
}

// --- Stored constants --------------------------------------------------------------------

namespace {

// Each entry pairs a piece with its place in the joined text, so the order of the rows means
// nothing. The table is static because the span returned only points at it; it is built once, on
// first use, also when several threads arrive together.
std::span<const rezTypes::THexItem> TablaLlaveConstantes() {
  static const rezTypes::THexItem kLlaveConstantes[] = {
      {QStringLiteral("6E"), 14}, {QStringLiteral("3E"), 23}, {QStringLiteral("6A"), 19},
      {QStringLiteral("70"), 31}, {QStringLiteral("23"), 26}, {QStringLiteral("5A"), 0},
      {QStringLiteral("5A"), 24}, {QStringLiteral("30"), 27}, {QStringLiteral("79"), 2},
      {QStringLiteral("70"), 17}, {QStringLiteral("41"), 4}, {QStringLiteral("74"), 6},
      {QStringLiteral("3F"), 15}, {QStringLiteral("72"), 10}, {QStringLiteral("73"), 3},
      {QStringLiteral("49"), 1}, {QStringLiteral("32"), 25}, {QStringLiteral("72"), 21},
      {QStringLiteral("7A"), 18}, {QStringLiteral("26"), 13}, {QStringLiteral("59"), 9},
      {QStringLiteral("67"), 22}, {QStringLiteral("24"), 11}, {QStringLiteral("26"), 7},
      {QStringLiteral("21"), 16}, {QStringLiteral("70"), 8}, {QStringLiteral("5F"), 30},
      {QStringLiteral("3E"), 12}, {QStringLiteral("43"), 20}, {QStringLiteral("48"), 5},
      {QStringLiteral("71"), 29}, {QStringLiteral("6D"), 28}
  };
  return kLlaveConstantes;
}

} // namespace

// Joins the pieces by place, turns the hex into base64 text and deciphers that under the key of
// the table above. ultimoIndice is the highest place in the table, not the number of pieces.
QString LeeConstanteCifrada(std::span<const rezTypes::THexItem> tabla, int ultimoIndice) {
  const QString cifrado = QString::fromLatin1(HexATexto(rezTypes::JuntaPiezas(tabla, ultimoIndice).toLatin1()));
  // A table whose digits are not all hex ends here as an empty constant; a damaged cipher text
  // throws ETextoCifrado from DescifraTexto instead.
  if (cifrado.isEmpty())
    return {};
  const QString llave = QString::fromLatin1(HexATexto(rezTypes::JuntaPiezas(TablaLlaveConstantes(), 31).toLatin1()));
  return DescifraTexto(cifrado, llave);
}

namespace {
// Must equal the highest place in the table below, here 5 for six pieces; a table that gains or
// loses a piece needs its constant changed with it. The same holds for the other tables.
constexpr int kUltimoServidorBD = 5;
std::span<const rezTypes::THexItem> TablaServidorBD() {
  static const rezTypes::THexItem kServidorBD[] = {
      {QStringLiteral("A2F2F7"), 3}, {QStringLiteral("03763"), 4}, {QStringLiteral("3D0D0A"), 5},
      {QStringLiteral("685178492B704F306F5150692F585"), 2}, {QStringLiteral("514141414767"), 1},
      {QStringLiteral("43"), 0}
  };
  return kServidorBD;
}

// The pieces are cut at single hex digits, not at bytes, so one of them may be a lone digit and
// makes sense only after joining.
constexpr int kUltimoUsuarioBD = 5;
std::span<const rezTypes::THexItem> TablaUsuarioBD() {
  static const rezTypes::THexItem kUsuarioBD[] = {
      {QStringLiteral("71554855473564345357673D0D0A"), 5}, {QStringLiteral("D"), 4},
      {QStringLiteral("64B6C583"), 1}, {QStringLiteral("759374"), 3}, {QStringLiteral("42674141414C4"), 0},
      {QStringLiteral("3727"), 2}
  };
  return kUsuarioBD;
}

constexpr int kUltimoContraBD = 1;
std::span<const rezTypes::THexItem> TablaContraBD() {
  static const rezTypes::THexItem kContraBD[] = {
      {QStringLiteral("413D3D0D0A"), 1}, {QStringLiteral("4141414141"), 0}
  };
  return kContraBD;
}

constexpr int kUltimoPuertoBD = 5;
std::span<const rezTypes::THexItem> TablaPuertoBD() {
  static const rezTypes::THexItem kPuertoBD[] = {
      {QStringLiteral("42"), 0}, {QStringLiteral("1453850"), 2}, {QStringLiteral("493"), 4},
      {QStringLiteral("D0D0A"), 5}, {QStringLiteral("346131"), 3},
      {QStringLiteral("41414141416E4A735A566D775479317869475"), 1}
  };
  return kPuertoBD;
}

constexpr int kUltimoArchivoBD = 5;
std::span<const rezTypes::THexItem> TablaArchivoBD() {
  static const rezTypes::THexItem kArchivoBD[] = {
      {QStringLiteral("356A782B317A5"), 3}, {QStringLiteral("86B473950506E"), 4},
      {QStringLiteral("67A3"), 1}, {QStringLiteral("9"), 2}, {QStringLiteral("44774141414"), 0},
      {QStringLiteral("5578504D62413D0D0A"), 5}
  };
  return kArchivoBD;
}

// Fifteen pieces, in places 0 to 14.
constexpr int kUltimoUrlServicio = 14;
std::span<const rezTypes::THexItem> TablaUrlServicio() {
  static const rezTypes::THexItem kUrlServicio[] = {
      {QStringLiteral("3071"), 11}, {QStringLiteral("66465"), 6}, {QStringLiteral("686D68"), 4},
      {QStringLiteral("6C3371504D773D3D0D0A"), 14}, {QStringLiteral("506A4E6C526F775450723362"), 5},
      {QStringLiteral("06E756E6B78"), 7}, {QStringLiteral("4869566B75634C6A51"), 10},
      {QStringLiteral("45"), 1}, {QStringLiteral("336630D0A"), 13}, {QStringLiteral("5"), 12},
      {QStringLiteral("755636344C"), 2}, {QStringLiteral("4E327236"), 3},
      {QStringLiteral("684C6D65677056766F30525"), 8}, {QStringLiteral("4A51414141"), 0},
      {QStringLiteral("0"), 9}
  };
  return kUrlServicio;
}
} // namespace

// These readers decipher again on each call and let ETextoCifrado through, so a caller that needs
// a value often should keep it.
QString ObtieneServidorBD() { return LeeConstanteCifrada(TablaServidorBD(), kUltimoServidorBD); }
QString ObtieneUsuarioBD() { return LeeConstanteCifrada(TablaUsuarioBD(), kUltimoUsuarioBD); }
QString ObtieneContraBD() { return LeeConstanteCifrada(TablaContraBD(), kUltimoContraBD); }
QString ObtienePuertoBD() { return LeeConstanteCifrada(TablaPuertoBD(), kUltimoPuertoBD); }
QString ObtieneArchivoBD() { return LeeConstanteCifrada(TablaArchivoBD(), kUltimoArchivoBD); }
QString ObtieneUrlServicio() { return LeeConstanteCifrada(TablaUrlServicio(), kUltimoUrlServicio); }

// --- Report templates, printer kinds and the cash drawer ----------------------------------

namespace {

// The order is that of the TypPrinter values: StrToTypPrinter casts the index found here, and
// TypPrinterToStr uses the value as an index.
constexpr const char* kNombresTypPrinter[] = {"tpPrnWindows", "tpPrnNative", "tpPrnNone"};

} // namespace

// Copies the template token by token and changes one attribute on the way, the DatabaseName of the
// first database node on the path below. True means that the whole XML was read and the node was
// found; on false, salida may hold a partial copy and must not be used.
bool ParcheaPlantilla(const QByteArray& xml, const QString& baseDatos, QByteArray& salida) {
  static const QStringList kRuta{QStringLiteral("TfrxReport"), QStringLiteral("TfrxDataPage"),
                                 QStringLiteral("TfrxIBXDatabase")};
  QXmlStreamReader lector(xml);
  // Prefixes and xmlns declarations then pass through as plain names and attributes, exactly as
  // the template has them.
  lector.setNamespaceProcessing(false);
  QBuffer buffer(&salida);
  buffer.open(QIODevice::WriteOnly);
  QXmlStreamWriter escritor(&buffer);
  QStringList ruta;
  bool encontrado = false;
  while (!lector.atEnd()) {
    switch (lector.readNext()) {
    case QXmlStreamReader::StartDocument:
      // The writer makes its own declaration, so "standalone" has to be asked for, and a template
      // that gives no version gets 1.0.
      if (lector.isStandaloneDocument())
        escritor.writeStartDocument(lector.documentVersion().toString(), true);
      else
        escritor.writeStartDocument(lector.documentVersion().isEmpty() ? QStringLiteral("1.0")
                                                                       : lector.documentVersion().toString());
      break;
    case QXmlStreamReader::DTD:
      escritor.writeDTD(lector.text().toString());
      break;
    case QXmlStreamReader::StartElement: {
      const QString nombre = lector.qualifiedName().toString();
      // Another root element means this is no report, and the copy stops at once.
      if (ruta.isEmpty() && nombre != kRuta[0])
        return false;
      ruta.append(nombre);
      // The whole path is compared, not just the name: the same element one level deeper, or under
      // another parent, is copied unchanged. Once a node has been patched, later ones are left
      // alone too.
      const bool esNodo = !encontrado && ruta == kRuta;
      escritor.writeStartElement(nombre);
      bool puesto = false;
      const QXmlStreamAttributes atributos = lector.attributes();
      for (const QXmlStreamAttribute& a : atributos) {
        const QString atributo = a.qualifiedName().toString();
        // Replaced where it stands, so the attributes keep their order.
        if (esNodo && atributo == QLatin1String("DatabaseName")) {
          escritor.writeAttribute(atributo, baseDatos);
          puesto = true;
        } else {
          escritor.writeAttribute(atributo, a.value().toString());
        }
      }
      if (esNodo) {
        // A node without the attribute gets it at the end; this must happen before the next token,
        // because the writer accepts attributes only while the start tag is open.
        if (!puesto)
          escritor.writeAttribute(QStringLiteral("DatabaseName"), baseDatos);
        encontrado = true;
      }
      break;
    }
    case QXmlStreamReader::EndElement:
      escritor.writeEndElement();
      // Pairs with the append at the start tag. The reader reports an end for an empty element
      // too, so the path stays in step.
      ruta.removeLast();
      break;
    case QXmlStreamReader::Characters:
      // CDATA is written back as CDATA; as ordinary characters its content would come out escaped.
      if (lector.isCDATA())
        escritor.writeCDATA(lector.text().toString());
      else
        escritor.writeCharacters(lector.text().toString());
      break;
    case QXmlStreamReader::Comment:
      escritor.writeComment(lector.text().toString());
      break;
    case QXmlStreamReader::ProcessingInstruction:
      escritor.writeProcessingInstruction(lector.processingInstructionTarget().toString(),
                                          lector.processingInstructionData().toString());
      break;
    case QXmlStreamReader::EntityReference:
      escritor.writeEntityReference(lector.name().toString());
      break;
    case QXmlStreamReader::EndDocument:
      escritor.writeEndDocument();
      break;
    default:
      break;
    }
  }
  // Malformed or cut-off XML also ends the loop, so the error is looked at here and not at each
  // token.
  return !lector.hasError() && encontrado;
}

namespace {

// The machine's device for the port names of the drawer setting; other names are files.
QString RutaPuertoCajon(const QString& puerto) {
  // Case does not matter and the colon is optional. "LPT10" and "COM0" match neither pattern and
  // are therefore taken as file names.
  static const QRegularExpression lpt(QStringLiteral("^(?:LPT([1-9])|PRN):?$"),
                                      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]?):?$"), QRegularExpression::CaseInsensitiveOption);
  const QString nombre = puerto.trimmed();
  if (const auto m = lpt.match(nombre); m.hasMatch()) {
    // LPT1 and PRN become printer 0, LPT2 becomes 1. The USB device is preferred when it exists,
    // otherwise the parallel one is named even if it is missing, and opening it then reports the
    // error.
    const int n = m.captured(1).isEmpty() ? 0 : m.captured(1).toInt() - 1;
    const QString usb = QStringLiteral("/dev/usb/lp%1").arg(n);
    return QFileInfo::exists(usb) ? usb : QStringLiteral("/dev/lp%1").arg(n);
  }
  // COM ports count from 1 and the devices from 0: COM3 is /dev/ttyS2.
  if (const auto m = com.match(nombre); m.hasMatch())
    return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
  // A plain file name belongs to the program folder, whatever the working directory is.
  if (QDir::isRelativePath(nombre))
    return os::programPath(nombre);
  return nombre;
}

// The pulse to the drawer's port file or device, never waiting on it without end: the
// device is opened without blocking (a port nobody reads is refused at once) and each write
// waits for the port at most kEsperaPuertoCajonMs in all; a port that takes nothing in that
// time (the drawer's printer off, its buffer full) is reported.
constexpr int kEsperaPuertoCajonMs = 3000;

void EscribePuertoCajon(const QString& ruta, const QByteArray& datos) {
  const QByteArray nombre = QFile::encodeName(ruta);
  // A device that is not there is a port without a printer: it is told, never made up as a
  // plain file that takes the pulse and opens nothing. Other names are files, made when new.
  const bool dispositivo = QDir::cleanPath(ruta).startsWith(QLatin1String("/dev/"));
  // A plain file is emptied first, so it holds the last pulse only. O_NOCTTY keeps a serial port
  // from becoming the program's terminal, and O_CLOEXEC keeps programs launched meanwhile from
  // inheriting the open port.
  const int modo = O_WRONLY | (dispositivo ? 0 : O_CREAT | O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = ::open(nombre.constData(), modo, 0666);
  if (fd < 0)
    throw EInOutError(QStringLiteral("No se pudo abrir %1: %2").arg(ruta, QString::fromLocal8Bit(std::strerror(errno))));
  // Closes the descriptor on each way out, the exceptions below included.
  struct Cierra {
    int fd;
    ~Cierra() { ::close(fd); }
  } cierra{fd};
  QElapsedTimer reloj;
  // Started once, before the first write: the limit covers the whole pulse, not each attempt.
  reloj.start();
  qsizetype escritos = 0;
  while (escritos < datos.size()) {
    // A device may take only part of the bytes; the next turn goes on from where this one ended.
    const ssize_t n = ::write(fd, datos.constData() + escritos, size_t(datos.size() - escritos));
    if (n > 0) {
      escritos += n;
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    // A full buffer is the only failure worth waiting for. A write that takes nothing without an
    // error falls through to the wait as well.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
      throw EInOutError(QStringLiteral("No se pudo escribir en %1: %2").arg(ruta, QString::fromLocal8Bit(std::strerror(errno))));
    // What is left of the limit: after 1200 ms the wait is at most 1800 ms.
    const qint64 resta = kEsperaPuertoCajonMs - reloj.elapsed();
    pollfd espera{fd, POLLOUT, 0};
    // The test for zero or less comes first because a negative timeout would make poll wait
    // without end. If poll fails or reports an error on the port, the loop returns to write, which
    // gives the reason.
    if (resta <= 0 || ::poll(&espera, 1, int(resta)) == 0)
      throw EInOutError(QStringLiteral("No se pudo escribir en %1: el puerto no respondió en %2 segundos")
                            .arg(ruta)
                            .arg(kEsperaPuertoCajonMs / 1000));
  }
}

} // namespace

// The whole name must match, in upper or lower case; a text that matches none gives
// tpPrnDesconocido and no exception.
TypPrinter StrToTypPrinter(const QString& texto) {
  for (int i = 0; i < 3; ++i) {
    if (texto.compare(QLatin1String(kNombresTypPrinter[i]), Qt::CaseInsensitive) == 0)
      return static_cast<TypPrinter>(i);
  }
  return tpPrnDesconocido;
}

QString TypPrinterToStr(TypPrinter tipo) {
  // Keeps a value outside the table from being used as an index; such a value has no name.
  if (tipo < tpPrnWindows || tipo > tpPrnNone)
    return {};
  return QLatin1String(kNombresTypPrinter[tipo]);
}

// Returns the first candidate that is a folder or can be made one, always with a closing slash, so
// callers append the file name directly. It throws only when all candidates fail.
QString DirectorioTemporal() {
  // TMPDIR as given: QDir::tempPath() drops a folder that does not exist yet, and that
  // one is to be created.
  QStringList candidatos;
  const QString tmpdir = qEnvironmentVariable("TMPDIR");
  if (!tmpdir.isEmpty())
    candidatos.append(tmpdir);
  candidatos << QDir::tempPath() << QStringLiteral("/var/tmp") << QStringLiteral("/tmp");
  // Keeps the reason of the last candidate that failed, for the message at the end.
  std::error_code ultimo = std::make_error_code(std::errc::no_such_file_or_directory);
  for (const QString& candidato : candidatos) {
    // A relative TMPDIR would put temporary files wherever the program happens to stand.
    if (candidato.isEmpty() || QDir::isRelativePath(candidato))
      continue;
    const std::filesystem::path ruta(QFile::encodeName(candidato).toStdString());
    std::error_code ec;
    if (!std::filesystem::is_directory(ruta, ec)) {
      std::filesystem::create_directories(ruta, ec);
      // Looked at again after creating, because a plain file may hold the name; that case has no
      // system error of its own and is given "not a directory".
      if (ec || !std::filesystem::is_directory(ruta, ec)) {
        ultimo = ec ? ec : std::make_error_code(std::errc::not_a_directory);
        continue;
      }
    }
    QString carpeta = QDir::cleanPath(candidato);
    if (!carpeta.endsWith(QLatin1Char('/')))
      carpeta += QLatin1Char('/');
    return carpeta;
  }
  throw EInOutError(QStringLiteral("No se pudo crear la carpeta para archivos temporales (%1): %2")
                        .arg(candidatos.join(QStringLiteral(", ")), QString::fromLocal8Bit(ultimo.message().c_str())));
}

// Joins the two settings as server:path, the form put into the report's DatabaseName: "caja1" and
// "ventas" give "caja1:ventas". The texts are used untrimmed, unlike in dm::LeeBaseDatos.
QString BaseDatosReporte() {
  const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
  return ini.ReadString(QStringLiteral("BaseDato"), QStringLiteral("Servidor"), QString()) + QLatin1Char(':') +
         ini.ReadString(QStringLiteral("BaseDato"), QStringLiteral("Base"), QString());
}

// Only a missing template is told to the user here; the other failures just return false and leave
// the message to the caller. archivoTemporal is filled on success only, which TArchivoReporte
// relies on.
bool ConfiguraArchivoReporte(const QString& archivoFr3, const QString& baseDatos, QString& archivoTemporal) {
  archivoTemporal.clear();
  if (!QFileInfo(archivoFr3).isFile()) {
    ui::MessageBox(QStringLiteral("No se encontró el archivo de reporte especificado."), QStringLiteral("Error de archivo"),
                   ui::MB_OK | ui::MB_ICONERROR);
    return false;
  }
  try {
    QFile plantilla(archivoFr3);
    if (!plantilla.open(QIODevice::ReadOnly))
      return false;
    // Patched in memory first, so an unsuitable template leaves no temporary file behind.
    QByteArray parcheada;
    if (!ParcheaPlantilla(plantilla.readAll(), baseDatos, parcheada))
      return false;
    // A name of this job's own: no other job can overwrite it or be handed it.
    QTemporaryFile copia(DirectorioTemporal() + QStringLiteral("VEDE2Z8-XXXXXX.tmp"));
    // The file has to outlive this object, which would otherwise delete it on return; from here on
    // a failed write must remove it by hand.
    copia.setAutoRemove(false);
    if (!copia.open())
      return false;
    // The flush belongs to the test: the bytes may still be in Qt's buffer, and a full disk would
    // show only then.
    if (copia.write(parcheada) != parcheada.size() || !copia.flush()) {
      copia.remove();
      return false;
    }
    // Closed before the name is handed on, so the report engine opens a finished file.
    copia.close();
    archivoTemporal = copia.fileName();
    return true;
  } catch (...) {
    return false;
  }
}

// Owns the temporary copy. The object must stay alive until the report has been loaded, since its
// destruction deletes the file.
TArchivoReporte::TArchivoReporte(const QString& archivoFr3, const QString& baseDatos) {
  FOk = ConfiguraArchivoReporte(archivoFr3, baseDatos, FArchivo);
}

TArchivoReporte::~TArchivoReporte() {
  // The name is empty when the preparation failed, and then there is nothing to delete.
  if (!FArchivo.isEmpty())
    QFile::remove(FArchivo);
}

// Turns a text with escapes into raw bytes and sends them as one print job. \xHH is a byte in hex
// and \DDD one in decimal, not octal: "\027\112" is 27 and 112, that is ESC and "p". True requires
// both a whole text and a job the printer layer accepted.
bool EnviaComandoImpresora(const QString& impresora, const QString& texto) {
  auto esDigito = [](QChar c, int base) {
    if (c >= u'0' && c <= u'9')
      return true;
    return base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
  };
  QByteArray bytes;
  bool completo = true;
  qsizetype i = 0;
  while (i < texto.size()) {
    if (texto[i] != u'\\') {
      // Takes the low eight bits, so characters up to 255 go as their Latin-1 byte, with no code
      // page conversion.
      bytes += char(texto[i].unicode() & 0xFF);
      ++i;
      continue;
    }
    const bool hex = i + 1 < texto.size() && (texto[i + 1] == u'x' || texto[i + 1] == u'X');
    const int base = hex ? 16 : 10;
    const qsizetype cuantos = hex ? 2 : 3;
    // Near the end of the text this can be shorter than asked, which the size test below turns
    // into a bad escape.
    const QString digitos = texto.mid(i + (hex ? 2 : 1), cuantos);
    bool ok = digitos.size() == cuantos;
    for (QChar c : digitos)
      ok = ok && esDigito(c, base);
    if (!ok) {
      // The reading stops here, but the bytes gathered so far are still sent: "A\x4" prints "A"
      // and returns false.
      completo = false;
      break;
    }
    // Three decimal digits can exceed a byte; 300 is cut to 44.
    bytes += char(digitos.toInt(nullptr, base) & 0xFF);
    // Both kinds of escape are four characters long: backslash, x and two digits, or backslash and
    // three digits.
    i += 4;
  }
  // An empty job is no job: nothing to send, nothing refused.
  if (bytes.isEmpty())
    return completo;
  const bool enviado = os::rawPrinter().Print(impresora, QStringLiteral("Printer Test"), bytes);
  return enviado && completo;
}

// Picks one route by the settings: the port for connection 0, the ticket printer for 1, nothing
// for other values. An empty port or printer name means that no drawer is set up and is silent;
// one that is set up and fails throws EInOutError.
void AbreCajonDinero() {
  // The serial drawer's settings are only kept; nothing is sent to it.
  if (rezConsts::bUseCajonSerial)
    return;
  if (rezConsts::iIndexPrinterConection == 0) {
    if (rezConsts::sPuertoCajon.isEmpty())
      return;
    const QString ruta = RutaPuertoCajon(rezConsts::sPuertoCajon);
    // ESC @ (reset), ESC ! 1 (font), then ESC p 0 60 120: pulse on drawer pin 0.
    static const char kPulso[] = "\x1B\x40\r\n"
                                 "\x1B\x21\x01\r\n"
                                 "\x01\x1B\x70\x00\x3C\x78\r\n";
    // The pulse contains a zero byte, so its length comes from the array, less the closing null:
    // 17 bytes. Measured with strlen it would end after 12, before the pulse times.
    EscribePuertoCajon(ruta, QByteArray(kPulso, sizeof(kPulso) - 1));
  } else if (rezConsts::iIndexPrinterConection == 1) {
    if (rezConsts::sPrinterTicketName.isEmpty())
      return;
    // ESC @, then ESC p with drawer pin 0, on-time 100 and off-time 250.
    if (!EnviaComandoImpresora(rezConsts::sPrinterTicketName, QStringLiteral("\\x1B@\\027\\112\\000\\100\\250")))
      throw EInOutError(QStringLiteral("No se pudo abrir el cajón de dinero: la impresora %1 no recibió el pulso.")
                            .arg(rezConsts::sPrinterTicketName));
  }
}

// --- Text and number helpers ----------------------------------------------------------------

money::Currency RedondeaAMedio(money::Currency importe) {
  // The limits below are a quarter and three quarters of a scale of 10000. So 12.24 becomes 12.00,
  // 12.25 and 12.74 become 12.50, and 12.75 becomes 13.00. A negative fraction reaches neither
  // limit, so -12.80 becomes -12.00.
  const int64_t escala = money::Currency::kScale;
  const int64_t entero = importe.raw() / escala;       // toward zero
  const int64_t fraccion = importe.raw() % escala;     // same sign as the amount
  int64_t resultado = entero * escala;
  if (fraccion >= 7500)
    resultado += escala;
  else if (fraccion >= 2500)
    resultado += escala / 2;
  return money::Currency::fromRaw(resultado);
}

// Both quotes become an acute accent instead of disappearing, so the text keeps its length.
void QuitaComillas(QString& texto) {
  texto.replace(QLatin1Char('\''), QChar(0x00B4));
  texto.replace(QLatin1Char('"'), QChar(0x00B4));
}

void QuitaComillasEdit(QLineEdit* edit) {
  // A null edit is accepted and ignored.
  if (!edit)
    return;
  QString texto = edit->text();
  QuitaComillas(texto);
  edit->setText(texto);
}

QString Recorta(const QString& texto) {
  // Drops spaces and control characters, codes 0 to 32, at both ends. QString::trimmed differs: it
  // would also take a no-break space and would leave a null character. A blank text ends with b
  // equal to e and gives an empty result.
  qsizetype b = 0, e = texto.size();
  while (b < e && texto.at(b).unicode() <= 32) ++b;
  while (e > b && texto.at(e - 1).unicode() <= 32) --e;
  return texto.mid(b, e - b);
}

// The engine counts characters, not UTF-16 units: a letter beyond the basic plane is one.
bool CabeEnColumna(const QString& texto, int caracteres) {
  // A character beyond the basic plane takes two units, and its low half is not counted: one
  // letter and one emoji are three units but two characters.
  qsizetype n = 0;
  for (qsizetype i = 0; i < texto.size(); ++i)
    if (!texto.at(i).isLowSurrogate()) ++n;
  return n <= caracteres;
}

// Reads what is typed as quantity*code: "3*750" is 3 of code "750". Without an asterisk the whole
// text is the code and the quantity is SinPrefijo. The first asterisk divides, so "2*A*B" has the
// code "A*B".
TCantidadCodigo SeparaCantidad(const QString& Texto, money::Currency SinPrefijo, QLineEdit* Caja) {
  TCantidadCodigo r;
  const QString texto = Texto.trimmed();
  const qsizetype estrella = texto.indexOf(QLatin1Char('*'));
  if (estrella < 0) {
    r.Codigo = texto;
    r.Cantidad = SinPrefijo;
    return r;
  }
  r.Prefijo = true;
  r.TextoCantidad = texto.left(estrella).trimmed();
  r.Codigo = texto.mid(estrella + 1).trimmed();
  // "*750" names a code but no quantity: Cantidad stays unset, and the text box, when given, is
  // selected and focused so that the user can type over it.
  if (r.TextoCantidad.isEmpty()) {
    if (Caja) {
      Caja->selectAll();
      Caja->setFocus();
    }
    return r;
  }
  r.Cantidad = money::Currency::parse(r.TextoCantidad);
  return r;
}

// An unset quantity and a zero both count as one; a negative quantity is returned as it is.
money::Currency TCantidadCodigo::CantidadOUno() const {
  const money::Currency c = Cantidad.value_or(money::Currency());
  return c.isZero() ? money::Currency(1) : c;
}

QString NuevoGuid() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QString BoolATexto(bool valor) { return valor ? QStringLiteral("True") : QStringLiteral("False"); }

// The flag tells a real "false" from a text that is neither word, since both return false. Nothing
// is trimmed, so "1" and " true" are errors.
bool TextoABool(const QString& texto, bool& error) {
  error = false;
  if (texto.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
    return true;
  if (texto.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
    return false;
  error = true;
  return false;
}

// Empty counts as not hexadecimal, so HexATexto needs no case of its own for it.
bool EsHexadecimal(const QByteArray& texto) {
  if (texto.isEmpty())
    return false;
  for (char c : texto) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
      return false;
  }
  return true;
}

// Checked first because fromHex skips foreign characters silently. A last odd digit is cut off, so
// "414" gives "A"; left in, fromHex would pair the digits from the end and shift all the bytes.
QByteArray HexATexto(const QByteArray& texto) {
  if (!EsHexadecimal(texto))
    return {};
  return QByteArray::fromHex(texto.left(texto.size() & ~qsizetype(1)));
}

// Accepts the ASCII digits only: no sign, separator or space, and no digits of other scripts.
// Length is not limited, so a text that passes may still be too big for toInt.
bool EsNumero(const QString& texto) {
  if (texto.isEmpty())
    return false;
  for (QChar c : texto) {
    if (c < u'0' || c > u'9')
      return false;
  }
  return true;
}

void QuitaAcentos(const QString& texto, QString& resultado) {
  // The two texts run in parallel, 28 letters each: a letter added to one needs its partner at the
  // same place in the other. The ñ is not listed and stays.
  static const QString desde = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ");
  static const QString hacia = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCU");
  // Copied before the changes, so texto and resultado may be the same variable.
  resultado = texto;
  for (QChar& c : resultado) {
    const qsizetype i = desde.indexOf(c);
    if (i >= 0)
      c = hacia[i];
  }
}

QString QuitaAcentos(const QString& texto) {
  QString resultado;
  QuitaAcentos(texto, resultado);
  return resultado;
}

// --- Files, processes and the network ----------------------------------------------------------

QByteArray LeeArchivo(const QString& archivo) {
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("No se pudo abrir el archivo \"%1\". %2").arg(archivo, f.errorString()));
  QByteArray datos = f.readAll();
  // After a read error readAll returns the bytes it had got, so a short result is recognised only
  // by asking the file.
  if (f.error() != QFileDevice::NoError)
    throw EInOutError(QStringLiteral("No se pudo leer el archivo \"%1\". %2").arg(archivo, f.errorString()));
  return datos;
}

bool ReproduceSonido(const QByteArray& sonido) { return os::playWave(sonido); }

// A line end is added after the text even when it already has one. Whoever reads the content back
// has to allow for it.
void GuardaTextoEnArchivo(const QString& archivo, const QString& texto) {
  // A character the code page has no byte for would be written as "?" and read back as
  // another text: refused before anything is written.
  if (const QString faltan = ini::unmappableCp1252(texto); !faltan.isEmpty())
    throw EInOutError(QStringLiteral("No se pudo escribir el archivo \"%1\": el texto tiene caracteres que no se "
                                     "pueden guardar en él: %2")
                          .arg(archivo, faltan));
  // Written beside the file and put in its place only once every byte reached it: a full disk
  // fails with its reason and leaves the file that was there as it was.
  QSaveFile f(archivo);
  if (!f.open(QIODevice::WriteOnly))
    throw EInOutError(QStringLiteral("No se pudo crear el archivo \"%1\". %2").arg(archivo, f.errorString()));
  const QByteArray datos = ini::toCp1252(texto) + "\r\n";
  QString motivo;
  // The reason is taken at once, before another operation on the file can replace it.
  if (f.write(datos) != datos.size()) motivo = f.errorString();
  // The confirmation runs only after a complete write. In the other case the file object is
  // destroyed unconfirmed, and Qt discards what was written beside the original.
  if (!motivo.isEmpty() || !os::ConfirmaArchivo(f, &motivo))
    throw EInOutError(QStringLiteral("No se pudo escribir el archivo \"%1\". %2").arg(archivo, motivo));
}

// The window mode is accepted but has no effect. A failed launch is told to the user and not to
// the caller.
void EjecutaPrograma(const QString& lineaComando, int mostrarVentana) {
  Q_UNUSED(mostrarVentana);
  if (!os::startProgram(lineaComando))
    ui::MessageBox(QStringLiteral("No se pudo ejecutar la aplicación"), QStringLiteral("Error"),
                   ui::MB_OK | ui::MB_ICONWARNING);
}

void ListaPuertosSerie(QStringList& lista) {
  lista.clear();
  lista = os::serialPorts();
}

QString VersionArchivo() {
  const QString version = QCoreApplication::applicationVersion().trimmed();
  if (version.isEmpty())
    return {};
  QStringList partes = version.split(QLatin1Char('.'));
  if (partes.size() > 4)
    return {};
  for (const QString& p : partes) {
    bool ok = false;
    const int n = p.toInt(&ok);
    // EsNumero adds to the conversion: toInt alone would take "+5" or a part with spaces around
    // it.
    if (!ok || n < 0 || n > 0xFFFF || !EsNumero(p))
      return {};
  }
  while (partes.size() < 4)
    partes.append(QStringLiteral("0"));
  for (QString& p : partes)
    p = QString::number(p.toInt());
  return partes.join(QLatin1Char('.'));
}

// Only a destination that cannot be written throws; other download failures return false, and
// their reason is not passed on.
bool DescargaArchivo(const QString& url, const QString& usuario, const QString& contra,
                     const QString& archivoDestino) {
  QString error;
  const os::DownloadResult r =
      os::downloadFile(QUrl(url), usuario, contra, archivoDestino, &error);
  if (r == os::DownloadResult::FileError)
    throw EInOutError(QStringLiteral("No se pudo crear el archivo \"%1\". %2").arg(archivoDestino, error));
  return r == os::DownloadResult::Ok;
}

// Whatever follows the last slash is the name, a query included: "a/b.zip?v=2" gives "b.zip?v=2".
// An address ending in a slash gives an empty name.
QString NombreArchivoUrl(const QString& url) {
  const qsizetype i = url.lastIndexOf(QLatin1Char('/'));
  return i < 0 ? url : url.mid(i + 1);
}

bool HayConexionInternet() { return os::hasNetworkConnection(); }

// Each call makes a new folder named by a fresh GUID. It is never removed here: that is up to
// whoever asked for it.
QString CreaCarpetaTemporal() {
  const QUuid guid = QUuid::createUuid();
  if (guid.isNull())
    throw EInOutError(QStringLiteral("No se pudo generar GUID"));
  // Under the folder for temporary files as DirectorioTemporal gives it (TMPDIR created when
  // missing): QDir::tempPath() is empty for a TMPDIR that does not exist, and the folder would
  // land at the filesystem root.
  const QString carpeta = DirectorioTemporal() + guid.toString(QUuid::WithoutBraces);
  if (!QDir().mkpath(carpeta))
    throw EInOutError(QStringLiteral("No se pudo crear la carpeta: %1").arg(carpeta));
  return carpeta;
}

// Creates a folder of its own for the name but not the file. sufijo is appended as given, so an
// extension must bring its dot.
QString NombreArchivoTemporal(const QString& sufijo) {
  static const QString letras = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
  // The global generator is seeded by the system and safe from any thread.
  QString nombre;
  // bounded() excludes its limit, so with 62 characters the index runs from 0 to 61.
  for (int i = 0; i < 12; ++i)
    nombre += letras[QRandomGenerator::global()->bounded(int(letras.size()))];
  return CreaCarpetaTemporal() + QLatin1Char('/') + nombre + sufijo;
}

void MuestraErrorAplicacion(const std::exception& e) { MuestraErrorAplicacion(e, ui::ApplicationTitle()); }

void MuestraErrorAplicacion(const std::exception& e, const QString& titulo) {
  // Database errors carry their text in Message(); the rest are read from what() as UTF-8, the
  // encoding in which the exceptions of rezConsts are written.
  const auto* deBase = dynamic_cast<const db::EZDatabaseError*>(&e);
  const QString texto = deBase ? deBase->Message() : QString::fromUtf8(e.what());
  ui::MessageBox(texto, titulo, ui::MB_OK | ui::MB_ICONERROR);
}

} // namespace rezFunc
