#pragma once
// The article window's hooks into the maker's shared barcode catalogue.
//
// When a new article is typed, its descriptions can come from two sources looked up by its
// code: the optional local table ARTICULOS_REZ (descriptions stored enciphered) and the
// shared catalogue in the cloud. After a save with a numeric code, the window tells the
// catalogue about the article on a worker thread: a suggestion when the user changed the
// descriptions the cloud gave, a pending article otherwise.
//
// The cloud is reached through TClienteCatalogo, which the online services configure at
// start-up (ConfiguraServicio). Until then the cloud hooks do nothing and say nothing; the
// local table works regardless.
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ArticulosNube {

// --- The client of the shared catalogue ----------------------------------------------------

// A call succeeded when its status is 200.
struct TRespuestaToken {
  double status = 0;
  QString result;   // the bearer token, or the reason it was refused
};

struct TProductoNube {
  double status = 0;
  QString codigo;
  QString desc_corta;
  QString desc_larga;
  QString message;   // why it was not found
};

struct TSugerencia {
  QString codigo;
  QString descCortaAnterior;
  QString descCortaSugerida;
  QString descLargaAnterior;
  QString descLargaSugerida;
  QString usuario;
};

struct TPendiente {
  QString codigo;
  QString descCorta;
  QString descLarga;
  QString usuario;
};

// A transport failure or an answer that cannot be read.
class ENube : public std::runtime_error {
public:
  explicit ENube(const QString& mensaje) : std::runtime_error(mensaje.toStdString()) {}
  QString Mensaje() const { return QString::fromStdString(what()); }
};

// One client serves one operation on one thread and is then freed. Every call throws ENube
// when the service cannot be reached or answers something unreadable.
class TClienteCatalogo {
public:
  virtual ~TClienteCatalogo() = default;
  // When set, a call under way is broken off (ENube) as soon as it turns true.
  const std::atomic<bool>* Cancela = nullptr;
  virtual TRespuestaToken GenerateToken() = 0;
  virtual TProductoNube GetProduct(const QString& Token, const QString& Codigo) = 0;
  virtual void AddSugerencia(const QString& Token, const TSugerencia& Sugerencia) = 0;
  virtual void AddPendiente(const QString& Token, const TPendiente& Pendiente) = 0;
};

// Where the cloud is. CreaCliente empty: no service. HayConexion empty: the system's answer
// (rezFunc::HayConexionInternet). Set on the main thread; each operation copies it.
struct TServicio {
  std::function<std::unique_ptr<TClienteCatalogo>()> CreaCliente;
  std::function<bool()> HayConexion;
};
void ConfiguraServicio(TServicio Servicio);
void QuitaServicio();
bool ServicioConfigurado();

// --- The article window's hooks ------------------------------------------------------------

// The article's description columns (ARTICULOS.DESC_CORTA, DESC_LARGA): the window's boxes
// hold no more, so a longer description from the catalogue is cut to them.
inline constexpr int kLargoDescCorta = 50;
inline constexpr int kLargoDescLarga = 100;

// The window's shared-catalogue fields; Limpia when insertion starts.
struct TDatosNube {
  QString CodigoLocal, DescCortaLocal, DescLargaLocal;
  QString CodigoCloud, DescCortaCloud, DescLargaCloud;
  bool ArticuloCloudFound = false;
  // What the last proposal (local table or cloud) put into each description box, as the box
  // holds it: a box holding anything else was typed by the user, and no proposal replaces it.
  QString DescCortaPropuesta, DescLargaPropuesta;
  void Limpia() { *this = TDatosNube(); }
};

// What the look-up of a code found.
struct TBusquedaREZ {
  bool EncontradoLocal = false;   // in ARTICULOS_REZ: descriptions below, go to the prices
  bool EncontradoNube = false;    // in the cloud: descriptions below
  QString DescCorta;
  QString DescLarga;
};

// The look-up of a code typed for a new article (the window calls it only while inserting):
// ARTICULOS_REZ when the database has that table, else, when the shop uses the cloud
// catalogue (rezConsts::bTolvarSync), a service is configured and the machine is online, the
// cloud, on the calling thread. Refused cloud answers are logged; a transport failure is
// logged and thrown as ENube.
TBusquedaREZ BuscarArticuloREZ(const QString& Codigo, TDatosNube& Datos);

enum TNotificacion { nfNinguna, nfSugerencia, nfPendiente };

// The first step of a save: the trimmed code and descriptions go to the Local fields; for a
// numeric code the catalogue is told on a worker thread, which touches no window and needs
// nothing from the caller after it starts. Answers what was started.
TNotificacion NotificaGuardado(TDatosNube& Datos, const QString& Codigo, const QString& DescCorta,
                               const QString& DescLarga);
// Waits for the notification threads still running; true when none is left.
bool EsperaNotificaciones(int EsperaMs = 30000);
// For the exit: gives the notifications under way GraciaMs to finish, then breaks off the
// calls of those still running (a service that does not answer) and waits up to EsperaMs for
// their threads to end; true when none is left. Notifications started afterwards run as ever.
bool DetieneNotificaciones(int GraciaMs = 3000, int EsperaMs = 5000);

} // namespace ArticulosNube
