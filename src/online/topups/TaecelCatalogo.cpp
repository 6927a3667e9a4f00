#include "online/topups/TaecelCatalogo.h"

#include "core/dialogs/InvProgress.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "online/topups/TaecelApi.DM.h"
#include "online/topups/TaecelApi.Json.h"
#include "online/topups/TaecelApi.Key.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"
#include "platform/money/Currency.h"
#include "platform/ui/Mensajes.h"
#include "platform/os/Archivos.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSslConfiguration>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <memory>

#include <stdexcept>

namespace TaecelApi::Articulos {

const QString TTaecelProductsManager::kRuta = QStringLiteral("/app/api/getProducts");

void (*&TTaecelProductsManager::AntesDeSeccion())(int) {
  static void (*f)(int) = nullptr;
  return f;
}

int& TTaecelProductsManager::LimiteLogoMs() {
  static int ms = kLimiteLogoMs;
  return ms;
}

namespace {

const QString kCaption = QStringLiteral("Descargar Catálogo de Productos");

// A value of the reply that the table's column cannot hold (what it is, for the message).
struct EValorCatalogo : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The widths of the catalogue's text columns: a name or description the service sends is
// cut to them; a product code, which is sent back to the service, is never cut.
constexpr int kLargoNombre = 50;        // TaecelBolsas, TaecelCategorias, TaecelComisionTipo,
                                        // TaecelCarriersTipo, TaecelFormatoCampos: Nombre
constexpr int kLargoNombreLargo = 100;  // TaecelCarriers.Nombre, TaecelCarrierCampos.Nombre
constexpr int kLargoCampo = 50;         // TaecelCarrierCampos.Campo
constexpr int kLargoTexto = 255;        // Icono, Descripcion of a kind, Logotipo, LogoLocal, image name
constexpr int kLargoPromos = 4000;
constexpr int kLargoCodigo = 50;
constexpr int kLargoProducto = 1000;    // Vigencia, Descripcion of a product
// The largest logo taken: a carrier's logo is a small picture, stored whole in the database.
constexpr qint64 kMaximoLogo = 1024 * 1024;
const QString kCarpetaLogos = QStringLiteral("Imagenes\\Taecel\\");

QString Texto(const QJsonObject& o, const char* clave) {
  QString t;
  Json::Lee(o, QString::fromLatin1(clave), t);
  return t;
}

// A whole number: empty is NULL; anything else that is not an integer refuses the download.
QVariant Entero(const QJsonObject& o, const char* clave) {
  const QString t = Texto(o, clave).trimmed();
  if (t.isEmpty()) return QVariant();
  bool ok = false;
  const int n = t.toInt(&ok);
  if (!ok)
    throw EValorCatalogo(QStringLiteral("un valor que no es un número: %1 = \"%2\"").arg(QString::fromLatin1(clave), t).toStdString());
  return n;
}

// A whole number of a SMALLINT column: one the column cannot hold refuses the download with the
// catalogue's message, as a value that is no number does, not with the engine's error.
QVariant Corto(const QJsonObject& o, const char* clave) {
  const QVariant v = Entero(o, clave);
  if (!v.isNull() && (v.toInt() < -32768 || v.toInt() > 32767))
    throw EValorCatalogo(QStringLiteral("un valor fuera de medida: %1 = \"%2\"")
                             .arg(QString::fromLatin1(clave), Texto(o, clave).trimmed())
                             .toStdString());
  return v;
}

// A decimal number (money columns): empty is NULL; anything else that is not a number refuses.
QVariant Numero(const QJsonObject& o, const char* clave) {
  const QString t = Texto(o, clave).trimmed();
  if (t.isEmpty()) return QVariant();
  const auto c = money::Currency::parse(t);
  if (!c)
    throw EValorCatalogo(QStringLiteral("un valor que no es un número: %1 = \"%2\"").arg(QString::fromLatin1(clave), t).toStdString());
  return QVariant::fromValue(*c);
}

// An amount the shop charges (a product's amount, the customer's commission): empty is NULL;
// a negative one refuses the download, as a value that is no number does.
QVariant Importe(const QJsonObject& o, const char* clave) {
  const QVariant v = Numero(o, clave);
  if (!v.isNull() && v.value<money::Currency>() < money::Currency())
    throw EValorCatalogo(QStringLiteral("un importe negativo: %1 = \"%2\"")
                             .arg(QString::fromLatin1(clave), Texto(o, clave).trimmed())
                             .toStdString());
  return v;
}

// A product's code, upper-cased: one longer than its column refuses the download (cut, it
// would name another product).
QString Codigo(const QJsonObject& o, const char* clave) {
  const QString t = Texto(o, clave).toUpper();
  if (t.size() > kLargoCodigo)
    throw EValorCatalogo(QStringLiteral("un código de más de %1 caracteres: %2 = \"%3\"")
                             .arg(kLargoCodigo)
                             .arg(QString::fromLatin1(clave), t)
                             .toStdString());
  return t;
}

QJsonArray Lista(const QJsonObject& o, const char* clave) {
  const QJsonValue v = Json::Valor(o, QString::fromLatin1(clave));
  if (v.isUndefined() || v.isNull()) return {};
  if (!v.isArray()) throw Json::ETaecelJson(std::string("\"") + clave + "\" no es una lista");
  return v.toArray();
}

QJsonObject Objeto(const QJsonValue& v) {
  if (!v.isObject()) throw Json::ETaecelJson("un elemento del catálogo no es un objeto");
  return v.toObject();
}

struct TFila {
  QList<QPair<QString, QVariant>> valores;
};

// One section: the rows to insert (already converted), written only when there are rows.
struct TSeccion {
  QString log, caption, insert;
  QStringList borra;
  QList<TFila> filas;
  int pasos = 0;   // bar steps (carriers for the carrier sections)
};

struct TLogo {
  QString nombre;     // file name in Imagenes/Taecel
  QString local;      // absolute path
  bool disponible = false;
};

// The logo's file name, or empty when the address is no https address (a logo is never
// fetched in clear text) or the name cannot be a file of the logo folder.
QString NombreLogo(const QString& url) {
  const QString u = url.trimmed();
  if (!u.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) return {};
  QString nombre = rezFunc::NombreArchivoUrl(u.toUpper()).trimmed();
  nombre.remove(QRegularExpression(QStringLiteral("[\\x00-\\x1F]")));
  if (nombre.isEmpty() || nombre == QLatin1String(".") || nombre == QLatin1String("..") ||
      nombre.contains(QLatin1Char('\\')) || nombre.contains(QLatin1Char(':')) ||
      kCarpetaLogos.size() + nombre.size() > kLargoTexto)
    return {};
  return nombre;
}

QString Mayus(const QString& t, int largo) { return t.toUpper().left(largo); }

// Fetches a logo into destino whole, or leaves no file: an error answer, a broken transfer, a
// body above kMaximoLogo bytes, or one not done within quedaMs (however slowly its bytes
// come) is no logo. The window waits without taking input meanwhile.
bool DescargaLogo(const QString& url, const QString& destino, qint64 quedaMs) {
  if (quedaMs <= 0) return false;
  QSaveFile archivo(destino);
  archivo.setDirectWriteFallback(false);
  if (!archivo.open(QIODevice::WriteOnly)) return false;
  QNetworkAccessManager red;
  QNetworkRequest peticion{QUrl(url)};
  peticion.setTransferTimeout(int(quedaMs));
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
  peticion.setSslConfiguration(tls);
  std::unique_ptr<QNetworkReply> respuesta(red.get(peticion));
  bool fallo = false;
  qint64 recibidos = 0;
  const auto toma = [&] {
    if (fallo) return;
    const QVariant largo = respuesta->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray trozo = respuesta->readAll();
    recibidos += trozo.size();
    if ((largo.isValid() && largo.toLongLong() > kMaximoLogo) || recibidos > kMaximoLogo ||
        archivo.write(trozo) != trozo.size()) {
      fallo = true;
      respuesta->abort();
    }
  };
  QObject::connect(respuesta.get(), &QNetworkReply::metaDataChanged, respuesta.get(), toma);
  QObject::connect(respuesta.get(), &QNetworkReply::readyRead, respuesta.get(), toma);
  QEventLoop espera;
  QObject::connect(respuesta.get(), &QNetworkReply::finished, &espera, &QEventLoop::quit);
  QTimer plazo;
  plazo.setSingleShot(true);
  QObject::connect(&plazo, &QTimer::timeout, respuesta.get(), [&] {
    fallo = true;
    respuesta->abort();
  });
  if (!respuesta->isFinished()) {
    plazo.start(int(quedaMs));
    espera.exec(QEventLoop::ExcludeUserInputEvents);
  }
  toma();
  const int estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QVariant largo = respuesta->header(QNetworkRequest::ContentLengthHeader);
  if (fallo || respuesta->error() != QNetworkReply::NoError || estado < 200 || estado > 299 ||
      (largo.isValid() && largo.toLongLong() != recibidos)) {
    synlog::Log(synlog::sllInfo, QStringLiteral("Logotipo no descargado: %1 (%2)").arg(url, respuesta->errorString()));
    archivo.cancelWriting();
    return false;
  }
  return os::ConfirmaArchivo(archivo);
}

} // namespace

void TTaecelProductsManager::getProducts(InvProgress::TfrmInvProgress* frmProgress) {
  db::TZConnection& conn = dm::dmDatos->sqlBase;
  const Key::TTaecelKeys llaves(conn);
  if (!llaves.Success()) return;
  const DM::TRespuesta r = DM::Intercambia(
      kRuta, {{QStringLiteral("key"), llaves.Key()}, {QStringLiteral("nip"), llaves.Nip()}}, DM::kTimeoutRequestMs);
  if (r.Fallo()) {
    ui::MessageBox(r.ErrorClase + " Error al procesar la petición : " + r.ErrorMensaje,
                   QStringLiteral("Error al procesar la petición"), ui::MB_OK);
    return;
  }
  // An error answer or a refusal is told, and nothing is touched: seeing nothing after the
  // button would read as a catalogue brought up to date.
  const auto noEntregado = [](const QString& motivo) {
    ui::MessageBox(motivo + QStringLiteral(" No se modificó el catálogo."), kCaption, ui::MB_OK | ui::MB_ICONERROR);
  };
  if (r.Status != 200) {
    noEntregado(QStringLiteral("Error al contactar al servidor. Código de Error: %1.").arg(r.Status));
    return;
  }

  QList<TSeccion> secciones;
  QList<QPair<QString, QString>> descargas;   // logo url, logo name
  QHash<QString, TLogo> logos;
  try {
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(r.Cuerpo, &e);
    if (!doc.isObject()) throw Json::ETaecelJson("la respuesta no es un objeto JSON: " + e.errorString().toStdString());
    const QJsonObject raiz = doc.object();
    bool success = false;
    Json::Lee(raiz, QStringLiteral("success"), success);
    if (!success) {
      QString mensaje, error;
      Json::Lee(raiz, QStringLiteral("message"), mensaje);
      Json::Lee(raiz, QStringLiteral("error"), error);
      noEntregado(QStringLiteral("El servicio no entregó el catálogo: %1 Código de Error: %2.").arg(mensaje.left(500), error.left(50)));
      return;
    }
    const QJsonObject data = Json::Objeto(raiz, QStringLiteral("data"));

    // The columns after Id are texts: Nombre, then Icono or Descripcion.
    auto simple = [&](const char* lista, const QString& log, const QString& caption, const QString& tabla,
                      const QStringList& columnas) {
      TSeccion s{log, caption, {}, {QStringLiteral("DELETE FROM ") + tabla}, {}, 0};
      QStringList params;
      for (const QString& c : columnas) params << QLatin1Char(':') + c;
      s.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES(%3)").arg(tabla, columnas.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
      for (const QJsonValue& v : Lista(data, lista)) {
        const QJsonObject o = Objeto(v);
        TFila f;
        for (const QString& c : columnas) {
          const QByteArray k = (c == QLatin1String("Id") ? QByteArray("ID") : c.toLatin1());
          const int largo = c == QLatin1String("Nombre") ? kLargoNombre : kLargoTexto;
          f.valores << qMakePair(c, c == QLatin1String("Id") ? Entero(o, k.constData())
                                                             : QVariant(Mayus(Texto(o, k.constData()), largo)));
        }
        s.filas << f;
      }
      s.pasos = s.filas.size();
      secciones << s;
    };
    simple("bolsas", "Catálogo Bolsas", "Descargando Bolsas", "TaecelBolsas", {"Id", "Nombre"});
    simple("categorias", "Catálogo Categorias", "Descargando Categorías", "TaecelCategorias", {"Id", "Nombre", "Icono"});
    simple("comisionTipo", "Catálogo ComisionTipo", "Descargando Tipos de Comisión", "TaecelComisionTipo", {"Id", "Nombre"});
    simple("carriersTipo", "Catálogo CarriersTipo", "Descargando Tipos de Proveedor", "TaecelCarriersTipo",
           {"Id", "Nombre", "Descripcion"});
    simple("formatoCampos", "Catálogo FormatoCampos", "Descargando Formatos", "TaecelFormatoCampos", {"Id", "Nombre"});

    const QJsonArray carriers = Lista(data, "carriers");
    TSeccion campos{"Catálogo TaecelCarrierCampos", "Descargando Formatos de Prov.",
                    "INSERT INTO TaecelCarrierCampos (CarrierId, Nombre, Campo, MinChar, MaxChar, FormatoId, Obligatorio) "
                    "VALUES(:CarrierId, :Nombre, :Campo, :MinChar, :MaxChar, :FormatoId, :Obligatorio)",
                    {"DELETE FROM TaecelCarrierCampos"}, {}, int(carriers.size())};
    TSeccion carr{"Catálogo TaecelCarriers", "Descargando Proveedores",
                  "INSERT INTO TaecelCarriers (Id, Nombre, Logotipo, BolsaId, CategoriaId, TipoId, Promos, ComisionId, "
                  "LogoLocal, ImagenID) VALUES(:Id, :Nombre, :Logotipo, :BolsaId, :CategoriaId, :TipoId, :Promos, "
                  ":ComisionId, :LogoLocal, :ImagenID)",
                  {"DELETE FROM TaecelCarriers", "DELETE FROM TaecelImagenes"}, {}, int(carriers.size())};
    TSeccion com{QString(), "Descargando Comisiones",
                 "INSERT INTO TaecelComision (Id, CargoTrans, TipoCargo, AbonoTrans, TipoAbono, ComisionCliente, Status) "
                 "VALUES(:Id, :CargoTrans, :TipoCargo, :AbonoTrans, :TipoAbono, :ComisionCliente, :Status)",
                 {"DELETE FROM TaecelComision"}, {}, int(carriers.size())};
    QSet<int> comisiones;
    for (const QJsonValue& v : carriers) {
      const QJsonObject c = Objeto(v);
      const QVariant id = Entero(c, "ID");
      for (const QJsonValue& cv : Lista(c, "Campos")) {
        const QJsonObject k = Objeto(cv);
        campos.filas << TFila{{{"CarrierId", id}, {"Nombre", Texto(k, "Nombre").left(kLargoNombreLargo)},
                               {"Campo", Texto(k, "Campo").left(kLargoCampo)},
                               {"MinChar", Entero(k, "Min")}, {"MaxChar", Entero(k, "Max")},
                               {"FormatoId", Entero(k, "Formato")}, {"Obligatorio", Corto(k, "Obligatorio")}}};
      }
      const QJsonObject cm = Json::Objeto(c, QStringLiteral("Comision"));
      const QVariant comId = Entero(cm, "ID");
      const QString url = Texto(c, "Logotipo");
      const QString logo = NombreLogo(url);
      if (!logo.isEmpty() && !logos.contains(logo)) {
        logos.insert(logo, TLogo{logo, rezConsts::sRutaAplicacion + QStringLiteral("Imagenes/Taecel/") + logo, false});
        descargas << qMakePair(url.trimmed(), logo);
      }
      carr.filas << TFila{{{"Id", id}, {"Nombre", Mayus(Texto(c, "Nombre"), kLargoNombreLargo)},
                           {"Logotipo", Mayus(url, kLargoTexto)},
                           {"BolsaId", Entero(c, "BolsaID")}, {"CategoriaId", Entero(c, "CategoriaID")},
                           {"TipoId", Entero(c, "Tipo")}, {"Promos", Mayus(Texto(c, "Promos"), kLargoPromos)},
                           {"ComisionId", comId}, {"LogoLocal", logo.isEmpty() ? QString() : kCarpetaLogos + logo},
                           {"ImagenID", logo}}};   // the logo's name until its key is known
      // One commission row per id: several carriers may share one.
      if (comId.isNull() || !comisiones.contains(comId.toInt())) {
        if (!comId.isNull()) comisiones.insert(comId.toInt());
        com.filas << TFila{{{"Id", comId}, {"CargoTrans", Numero(cm, "CargoTrans")}, {"TipoCargo", Entero(cm, "TipoCargo")},
                            {"AbonoTrans", Numero(cm, "AbonoTrans")}, {"TipoAbono", Entero(cm, "TipoAbono")},
                            {"ComisionCliente", Importe(cm, "ComisionCliente")}, {"Status", Entero(cm, "Status")}}};
      }
    }
    secciones << campos << carr << com;

    TSeccion prod{"Catálogo Productos", "Descargando Productos",
                  "INSERT INTO TaecelProductos (Clave, BolsaId, CategoriaId, CarrierId, Codigo, Monto, Vigencia, Descripcion) "
                  "VALUES(NULL, :BolsaId, :CategoriaId, :CarrierId, :Codigo, :Monto, :Vigencia, :Descripcion)",
                  {"DELETE FROM TaecelProductos"}, {}, 0};
    for (const QJsonValue& v : Lista(data, "productos")) {
      const QJsonObject p = Objeto(v);
      prod.filas << TFila{{{"BolsaId", Entero(p, "BolsaID")}, {"CategoriaId", Entero(p, "CategoriaID")},
                           {"CarrierId", Entero(p, "CarrierID")}, {"Codigo", Codigo(p, "Codigo")},
                           {"Monto", Importe(p, "Monto")}, {"Vigencia", Mayus(Texto(p, "Vigencia"), kLargoProducto)},
                           {"Descripcion", Mayus(Texto(p, "Descripcion"), kLargoProducto)}}};
    }
    prod.pasos = prod.filas.size();
    secciones << prod;
  } catch (const EValorCatalogo& e) {
    ui::MessageBox(QStringLiteral("El catálogo recibido tiene ") + QString::fromStdString(e.what()) +
                       QStringLiteral(". No se modificó el catálogo."),
                   kCaption, ui::MB_OK | ui::MB_ICONERROR);
    return;
  } catch (const Json::ETaecelJson& e) {
    ui::MessageBox(QStringLiteral("La respuesta del catálogo no es válida: ") + QString::fromStdString(e.what()) +
                       QStringLiteral(". No se modificó el catálogo."),
                   kCaption, ui::MB_OK | ui::MB_ICONERROR);
    return;
  }

  // Logos: a file already in the folder is used as it is; a missing one is fetched whole,
  // each within its limit and all of them within four times that, so that a slow server
  // cannot hold the window. One left out is fetched again by the next download.
  if (!descargas.isEmpty()) {
    QDir().mkpath(rezConsts::sRutaAplicacion + QStringLiteral("Imagenes/Taecel"));
    QElapsedTimer reloj;
    reloj.start();
    const qint64 limite = LimiteLogoMs();
    for (const auto& [url, nombre] : descargas) {
      TLogo& l = logos[nombre];
      if (!QFileInfo::exists(l.local)) DescargaLogo(url, l.local, std::min(limite, 4 * limite - reloj.elapsed()));
      l.disponible = QFileInfo(l.local).isFile();
    }
  }

  if (frmProgress) {
    frmProgress->show();
    frmProgress->UpdateTitle(QStringLiteral("Descargando información"));
  }
  db::TTransaccion t(conn);
  QHash<QString, QVariant> claves;   // logo name -> TaecelImagenes.Clave
  for (int i = 0; i < secciones.size(); ++i) {
    const TSeccion& s = secciones[i];
    const int n = i + 1;
    if (n == 8 && secciones[6].filas.isEmpty()) continue;   // commissions only with carriers
    if (!s.log.isEmpty()) synlog::Log(synlog::sllInfo, s.log);
    if (frmProgress) {
      frmProgress->Init(s.pasos);
      if ((n != 7 && n != 8) || s.pasos > 0) frmProgress->UpdateCaption(s.caption);
    }
    if (s.pasos == 0) continue;
    if (auto f = AntesDeSeccion()) f(n);
    for (const QString& b : s.borra) db::TSql(conn, b).Ejecuta();
    if (n == 7) {
      for (const TLogo& l : logos) {
        if (!l.disponible) continue;
        QFile archivo(l.local);
        if (!archivo.open(QIODevice::ReadOnly)) continue;
        claves.insert(l.nombre, db::TSql(conn, QStringLiteral("INSERT INTO TAECELIMAGENES (Nombre, Imagen) "
                                                              "Values(:Nombre, :Imagen) RETURNING Clave"))
                                    .p(QStringLiteral("Nombre"), l.nombre)
                                    .p(QStringLiteral("Imagen"), archivo.readAll())
                                    .Escalar());
      }
    }
    db::TSql ins(conn, s.insert);
    for (const TFila& f : s.filas) {
      for (const auto& [columna, valor] : f.valores) {
        if (n == 7 && columna == QLatin1String("ImagenID")) ins.p(columna, claves.value(valor.toString()));
        else ins.p(columna, valor);
      }
      ins.Ejecuta();
      if (frmProgress && n != 6 && n != 7 && n != 8) frmProgress->Step();
    }
    if (frmProgress && (n == 6 || n == 7 || n == 8))
      for (int k = 0; k < s.pasos; ++k) frmProgress->Step();
  }
  t.Commit();
}

} // namespace TaecelApi::Articulos
