/*
 * Fetches the installer into a temporary file, asks for its password and reports progress.
 * GetUpdateFile prepares the file, then hands it to Transporte::Descarga, which writes each piece
 * and calls back into HTTPOnWork; that turns byte counts into percentages and queues them for the
 * application's thread. The manager keeps the token, file name, totals and last percentage between
 * these steps, so one manager should run one download at a time. The rest deciphers the request
 * names and the rejected-token texts.
 */
#include "online/cloud/ApiRestUpdate.h"

#include "core/rezFunc.h"
#include "core/rezTypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace ApiRest::Update {

void TManagerUpdate::GetUpdateFile(const QString& Token) {
  FToken = Token;
  // Cleared first because Descarga hands back its totals on success alone: after an exception
  // Descargado() shows 0 bytes and no length, not the figures of an earlier download.
  FDescargado = {};
  // No real percentage is -1, so the first report gets through even when it is 0.
  FUltimoPorcentaje = -1;
  // The file keeps the extension of the file on the service (a package manager goes by it).
  const QString extension = QFileInfo(FWebFileName).suffix();
  // Turned into EArchivo so that callers can handle local file trouble and network trouble through
  // the one ERed family.
  try {
    // suffix() is what follows the last dot, without the dot: "a.tar.gz" gives ".gz", and a name
    // with no extension gets ".exe".
    FFileName = rezFunc::NombreArchivoTemporal(extension.isEmpty() ? QStringLiteral(".exe") : QLatin1Char('.') + extension);
  } catch (const rezFunc::EInOutError& e) {
    throw Transporte::EArchivo(QString::fromUtf8(e.what()));
  }
  // Opened before the request goes out, so a folder that cannot be written fails without any
  // network traffic.
  QFile archivo(FFileName);
  if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Transporte::EArchivo(QStringLiteral("%1: %2").arg(FFileName, archivo.errorString()));
  // This is the same object RequestTokenClass() hands out; from here on it holds the file request.
  FRequestGenerateToken->name() = Constantes::NombreArchivo();
  FRequestGenerateToken->param()->filename() = FWebFileName;
  // If this throws, the QFile destructor closes the file, and what had been written stays on disk.
  // A normal return does not mean the service agreed: callers have to look at Descargado().http
  // and compare the byte counts.
  FDescargado = Transporte::Descarga(Transporte::UrlBase(), FRequestGenerateToken->ToJsonString(), &FToken, archivo,
                                     [this](qint64 recibidos, qint64 anunciado) { HTTPOnWork(recibidos, anunciado); },
                                     MaximoBytes, Cancela);
  // QFile buffers its writes, so a full disk may not show until close() flushes the rest; that is
  // why the error is asked for afterwards. FDescargado is already filled in at that point.
  archivo.close();
  if (archivo.error() != QFileDevice::NoError)
    throw Transporte::EArchivo(QStringLiteral("%1: %2").arg(FFileName, archivo.errorString()));
}

// Unlike GetUpdateFile, this does not keep the token in FToken. When the call throws, the previous
// password reply stays in place.
void TManagerUpdate::GetPassword(const QString& Token) {
  FRequestUpdatePass->name() = Constantes::NombrePassword();
  Transporte::Llama(*FRequestUpdatePass, Transporte::UrlBase(), &Token, FResponseUpdatePass, Cancela);
}

void TManagerUpdate::HTTPOnWork(qint64 recibidos, qint64 anunciado) {
  // Also keeps the division below from dividing by zero.
  if (anunciado <= 0 || !OnProgressEvent)
    return;
  // Rounded to the nearest whole: 1500000 of 4000000 bytes is 37.5 and gives 38. So 996 of 1000
  // already gives 100, which is therefore no sign that the download has ended.
  const int porcentaje = qRound(double(recibidos) * 100.0 / double(anunciado));
  // Many small pieces fall on the same percentage; dropping repeats keeps them from flooding the
  // event queue.
  if (porcentaje == FUltimoPorcentaje)
    return;
  // The queued call holds copies of the callback and the number, so it can run after this manager
  // is gone or OnProgressEvent has been replaced. Whatever the callback itself refers to must
  // still exist then.
  FUltimoPorcentaje = porcentaje;
  // The download thread does not wait for the window.
  QMetaObject::invokeMethod(QCoreApplication::instance(), [f = OnProgressEvent, porcentaje] { f(porcentaje); },
                            Qt::QueuedConnection);
}

} // namespace ApiRest::Update

namespace ApiRest::Constantes {

namespace {
// The same layout as the tables in ApiRestTransporte.cpp: numbered pieces, followed by the highest
// number.
const rezTypes::THexItem kNombreInfo[] = {{QStringLiteral("44514141414D65"), 0}, {QStringLiteral("484E5152712B4"), 1}, {QStringLiteral("6614C6E614578694D30346A3"), 2}, {QStringLiteral("0A"), 5}, {QStringLiteral("0D"), 4}, {QStringLiteral("2343D"), 3}};
constexpr int kUltimoNombreInfo = 5;
const rezTypes::THexItem kNombreArchivo[] = {{QStringLiteral("4D"), 2}, {QStringLiteral("4451"), 0}, {QStringLiteral("41414143435367"), 1}, {QStringLiteral("68694C494241"), 3}, {QStringLiteral("416F35355668773D0D0A"), 5}, {QStringLiteral("77525978"), 4}};
constexpr int kUltimoNombreArchivo = 5;
const rezTypes::THexItem kNombrePassword[] = {{QStringLiteral("2355055634A55427478347139373833447A31457"), 2}, {QStringLiteral("943303"), 7}, {QStringLiteral("45514141"), 0}, {QStringLiteral("414951783930336"), 1}, {QStringLiteral("366"), 6}, {QStringLiteral("973"), 4}, {QStringLiteral("7414B5"), 8}, {QStringLiteral("566477"), 5}, {QStringLiteral("10D0A"), 9}, {QStringLiteral("07456593"), 3}};
constexpr int kUltimoNombrePassword = 9;
// The message is stored as three separately enciphered lines; this one has 23 pieces, numbered 0
// to 22.
const rezTypes::THexItem kTokenLinea1[] = {{QStringLiteral("F737A546A644B485A6270312F"), 11}, {QStringLiteral("6F676C6"), 8}, {QStringLiteral("A6B75"), 7}, {QStringLiteral("4C54444A6A0D0A4677"), 12}, {QStringLiteral("583857645A6"), 19}, {QStringLiteral("44D766A6A6A"), 15}, {QStringLiteral("7"), 21}, {QStringLiteral("62B794573754E"), 9}, {QStringLiteral("3934686D5636564"), 3}, {QStringLiteral("51774"), 0}, {QStringLiteral("7"), 16}, {QStringLiteral("94F77"), 18}, {QStringLiteral("6474"), 5}, {QStringLiteral("14141"), 1}, {QStringLiteral("7460D0A"), 22}, {QStringLiteral("B79794570424835"), 20}, {QStringLiteral("6F6550437967507"), 14}, {QStringLiteral("487379"), 2}, {QStringLiteral("A36476"), 4}, {QStringLiteral("A424"), 6}, {QStringLiteral("55673549744967534757752"), 10}, {QStringLiteral("975736D594A474B5A507"), 17}, {QStringLiteral("37547A3957"), 13}};
constexpr int kUltimoTokenLinea1 = 22;
const rezTypes::THexItem kTokenLinea2[] = {{QStringLiteral("777450417"), 3}, {QStringLiteral("7744636"), 16}, {QStringLiteral("424D4F4D4370555A586435"), 10}, {QStringLiteral("4E0"), 11}, {QStringLiteral("2666A71644D4C697A6B7"), 6}, {QStringLiteral("9496B58794A6A525958"), 8}, {QStringLiteral("4934524F4166"), 15}, {QStringLiteral("96"), 7}, {QStringLiteral("D0A"), 18}, {QStringLiteral("76"), 9}, {QStringLiteral("0706B51415972304C"), 2}, {QStringLiteral("4F414"), 0}, {QStringLiteral("848766878773D0"), 17}, {QStringLiteral("D0A33367A4F556"), 12}, {QStringLiteral("141414D7"), 1}, {QStringLiteral("F584767386"), 13}, {QStringLiteral("793465783"), 5}, {QStringLiteral("86D2F486D574E"), 4}, {QStringLiteral("755"), 14}};
constexpr int kUltimoTokenLinea2 = 18;
const rezTypes::THexItem kTokenLinea3[] = {{QStringLiteral("49674141414D"), 0}, {QStringLiteral("5057"), 6}, {QStringLiteral("A3051464F6C77"), 13}, {QStringLiteral("136627548415A4C7768754F6C3852"), 2}, {QStringLiteral("D7A49346E2B2B7"), 11}, {QStringLiteral("4"), 4}, {QStringLiteral("442B6D56677856393737"), 3}, {QStringLiteral("526461576B49754A"), 7}, {QStringLiteral("3D3D0D0A"), 14}, {QStringLiteral("B494B"), 5}, {QStringLiteral("4580D0"), 12}, {QStringLiteral("51306B6E38"), 9}, {QStringLiteral("2B43"), 8}, {QStringLiteral("4"), 1}, {QStringLiteral("6458384B4"), 10}};
constexpr int kUltimoTokenLinea3 = 14;
const rezTypes::THexItem kTokenTitulo[] = {{QStringLiteral("26C437863325872777"), 6}, {QStringLiteral("38454"), 1}, {QStringLiteral("3"), 3}, {QStringLiteral("27033553333483"), 8}, {QStringLiteral("80D0A"), 9}, {QStringLiteral("3331373169726"), 5}, {QStringLiteral("746136"), 4}, {QStringLiteral("46674141414E4F504E"), 0}, {QStringLiteral("F485451674F4C6F4"), 2}, {QStringLiteral("14D5"), 7}};
constexpr int kUltimoTokenTitulo = 9;
} // namespace

QString NombreInfo() { return rezFunc::LeeConstanteCifrada(kNombreInfo, kUltimoNombreInfo); }
QString NombreArchivo() { return rezFunc::LeeConstanteCifrada(kNombreArchivo, kUltimoNombreArchivo); }
QString NombrePassword() { return rezFunc::LeeConstanteCifrada(kNombrePassword, kUltimoNombrePassword); }
// The line breaks are added here, between the lines, with none after the third.
QString TokenRechazado() {
  return rezFunc::LeeConstanteCifrada(kTokenLinea1, kUltimoTokenLinea1) + QStringLiteral("\r\n") +
         rezFunc::LeeConstanteCifrada(kTokenLinea2, kUltimoTokenLinea2) + QStringLiteral("\r\n") +
         rezFunc::LeeConstanteCifrada(kTokenLinea3, kUltimoTokenLinea3);
}
QString TituloTokenRechazado() { return rezFunc::LeeConstanteCifrada(kTokenTitulo, kUltimoTokenTitulo); }

} // namespace ApiRest::Constantes
