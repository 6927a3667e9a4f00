#include "catalogue/IndiceDescripciones.h"

#include <QRegularExpression>

#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"

#include <QByteArray>
#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <condition_variable>

namespace IndiceDescripciones {

namespace {

std::atomic<bool> habilitado{true};

// What the engine says about ARTICULOS at one moment, read in one statement: the key generator,
// the counter of description changes (GEN_ARTICULOS_DESCRIPCION, moved on by the trigger of
// every update that changes a description or a key), the rows inserted, updated and deleted
// since the database was opened, the oldest transaction still running, whether another
// running transaction has written articles it has not committed yet, and which opening of
// which database file this is.
struct TMarca {
  qint64 generador = 0;
  qint64 descripciones = 0;
  qint64 insertados = 0;
  qint64 actualizados = 0;
  qint64 borrados = 0;
  qint64 masAntigua = 0;
  bool escritores = false;
  // Rows of DESCRIPCIONES_BUSQUEDA marked with a transaction this database has not reached:
  // the file was restored from a backup (which numbers transactions from the start again)
  // or copied from another database, so the marks tell nothing.
  bool marcasAjenas = false;
  qint64 conexion = 0;
  QDateTime creacion;
};

const char kMarcaSql[] =
    "SELECT GEN_ID(ARTICULOS, 0) AS generador, GEN_ID(GEN_ARTICULOS_DESCRIPCION, 0) AS descripciones,\n"
    "CURRENT_CONNECTION AS conexion,\n"
    "d.MON$OLDEST_ACTIVE AS mas_antigua, d.MON$CREATION_DATE AS creacion,\n"
    "r.MON$RECORD_INSERTS AS insertados, r.MON$RECORD_UPDATES AS actualizados, r.MON$RECORD_DELETES AS borrados,\n"
    "(SELECT FIRST 1 x.MON$TRANSACTION_ID FROM MON$TRANSACTIONS x\n"
    "  JOIN MON$TABLE_STATS tx ON tx.MON$STAT_ID = x.MON$STAT_ID AND tx.MON$TABLE_NAME = 'ARTICULOS'\n"
    "  JOIN MON$RECORD_STATS rx ON rx.MON$STAT_ID = tx.MON$RECORD_STAT_ID\n"
    "  WHERE x.MON$TRANSACTION_ID <> CURRENT_TRANSACTION\n"
    "  AND rx.MON$RECORD_INSERTS + rx.MON$RECORD_UPDATES + rx.MON$RECORD_DELETES > 0) AS escritor,\n"
    "(SELECT FIRST 1 b.TRANSACCION FROM DESCRIPCIONES_BUSQUEDA b WHERE b.TRANSACCION >= d.MON$NEXT_TRANSACTION) AS ajena\n"
    "FROM MON$DATABASE d\n"
    "LEFT JOIN MON$TABLE_STATS t ON t.MON$STAT_GROUP = 0 AND t.MON$TABLE_NAME = 'ARTICULOS'\n"
    "LEFT JOIN MON$RECORD_STATS r ON r.MON$STAT_ID = t.MON$RECORD_STAT_ID";

TMarca LeeMarca(db::TZConnection& conexion) {
  db::TZQuery q(&conexion);
  q.SQL.setText(QString::fromLatin1(kMarcaSql));
  q.Open();
  if (q.Eof()) throw db::EZDatabaseError(QStringLiteral("MON$DATABASE sin registro"));
  TMarca m;
  m.generador = q.FieldByName(QStringLiteral("generador")).AsInt64();
  m.descripciones = q.FieldByName(QStringLiteral("descripciones")).AsInt64();
  m.conexion = q.FieldByName(QStringLiteral("conexion")).AsInt64();
  m.masAntigua = q.FieldByName(QStringLiteral("mas_antigua")).AsInt64();
  m.creacion = q.FieldByName(QStringLiteral("creacion")).AsDateTime();
  // No statistics row yet means nothing was written since the database was opened.
  m.insertados = q.FieldByName(QStringLiteral("insertados")).AsInt64();
  m.actualizados = q.FieldByName(QStringLiteral("actualizados")).AsInt64();
  m.borrados = q.FieldByName(QStringLiteral("borrados")).AsInt64();
  m.escritores = !q.FieldByName(QStringLiteral("escritor")).IsNull();
  m.marcasAjenas = !q.FieldByName(QStringLiteral("ajena")).IsNull();
  q.Close();
  return m;
}

// The words as the engine compares them: UTF-8 bytes. A byte-wise match of valid UTF-8 is a
// match of whole characters, which is what LIKE '%word%' does under the UTF8 collation.
// A word with the LIKE wildcards % and _ gives its plain pieces: whatever the wildcards
// stand for, a description that matches it holds each of them ("AZ_CAR" needs "AZ" and
// "CAR"), so they narrow the search and the engine decides the rest.
std::vector<std::string> Agujas(const QStringList& palabras) {
  static const QRegularExpression comodines(QStringLiteral("[%_]"));
  std::vector<std::string> agujas;
  for (const QString& p : palabras) {
    if (p.contains(QChar(0))) continue;
    for (const QString& trozo : p.split(comodines, Qt::SkipEmptyParts)) {
      const QByteArray utf8 = trozo.toUtf8();
      agujas.emplace_back(utf8.constData(), size_t(utf8.size()));
    }
  }
  // The longest word first: among words equally rare it usually names the fewest articles.
  std::stable_sort(agujas.begin(), agujas.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return agujas;
}

const char* Halla(const char* desde, size_t largo, const std::string& aguja) {
  return static_cast<const char*>(memmem(desde, largo, aguja.data(), aguja.size()));
}

// Background loads hold their finished copy here while paused (see PausaCargas).
std::mutex pausaMutex;
std::condition_variable pausaCambio;
bool pausa = false;

void EsperaPausa() {
  std::unique_lock<std::mutex> cerrojo(pausaMutex);
  pausaCambio.wait(cerrojo, [] { return !pausa; });
}

class TIndice {
public:
  // Without Recorta, more than limite keys is no answer; with it, the lowest limite keys and
  // *Recorta set to whether there were more.
  std::optional<std::vector<int>> Candidatos(db::TZConnection& conexion, const std::vector<std::string>& agujas,
                                             size_t limite, bool* Recorta = nullptr) {
    std::lock_guard<std::mutex> cerrojo(mutex_);
    // While a load runs in the background the copy has nothing to tell yet, and loading it here
    // as well would make the user wait for the whole table: the database answers alone.
    if (!cargado_ && cargando_) return std::nullopt;
    try {
      Actualiza(conexion);
    } catch (const db::EZDatabaseError&) {
      // Half brought up to date is not up to date: the next use starts over (the counters are
      // read before the rows, so a database that cannot give them costs no load).
      cargado_ = false;
      return std::nullopt;
    }
    return Busca(agujas, limite, Recorta);
  }

  // Loads the whole copy through conexion, a connection of its own of the calling thread,
  // without holding the copy: searches meanwhile get no answer (see Candidatos). The copy is
  // then kept as if loaded through the connection whose attachment is principal: the engine's
  // counters run on unchanged while that attachment lives, and it lived from before the
  // counters were read (its key was taken first) to after the rows were (it is looked up
  // last; attachment keys are never given twice). False when the copy was not taken.
  // Only after Reserva said yes.
  bool CargaAparte(db::TZConnection& conexion, qint64 principal) {
    bool tomada = false;
    try {
      TIndice nuevo;
      nuevo.CargaCompleta(conexion);
      db::TZQuery q(&conexion);
      q.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :principal"));
      q.ParamByName(QStringLiteral("principal")).setAsInt64(principal);
      q.Open();
      const bool viva = q.Fields(0).AsInteger() > 0;
      q.Close();
      EsperaPausa();
      std::lock_guard<std::mutex> cerrojo(mutex_);
      if (viva && !cargado_) {
        marca_ = nuevo.marca_;
        marca_.conexion = principal;
        umbral_ = nuevo.umbral_;
        pendientes_ = nuevo.pendientes_;
        maxClave_ = nuevo.maxClave_;
        texto_ = std::move(nuevo.texto_);
        tramos_ = std::move(nuevo.tramos_);
        porClave_ = std::move(nuevo.porClave_);
        muertos_ = nuevo.muertos_;
        cargado_ = true;
        tomada = true;
      }
      cargando_ = false;
    } catch (const db::EZDatabaseError&) {
      std::lock_guard<std::mutex> cerrojo(mutex_);
      cargando_ = false;  // the first search loads it then, as without the background load
    }
    return tomada;
  }

  // Marks the copy as loading in the background, at once, so no search loads it meanwhile;
  // false when it is loaded or loading already.
  bool Reserva() {
    std::lock_guard<std::mutex> cerrojo(mutex_);
    if (cargado_ || cargando_) return false;
    cargando_ = true;
    return true;
  }

  // Gives up a reservation whose load never started.
  void Libera() {
    std::lock_guard<std::mutex> cerrojo(mutex_);
    cargando_ = false;
  }

  bool Cargando() {
    std::lock_guard<std::mutex> cerrojo(mutex_);
    return cargando_;
  }

private:
  // One description: where it starts in texto_ (it ends where the next one starts, less the
  // separator) and whose it is. A description replaced by a newer one stays in texto_, dead,
  // until the text is compacted.
  struct Tramo {
    uint32_t inicio;
    int clave;
    bool vivo;
  };

  void Actualiza(db::TZConnection& conexion) {
    if (!cargado_) {
      CargaCompleta(conexion);
      return;
    }
    // New keys before the counters: every insert read here has been counted by then, so
    // counts that match mean nothing else was inserted.
    const size_t altas = Lee(conexion, QStringLiteral("SELECT clave, desc_larga FROM articulos WHERE clave > :desde"), maxClave_);
    const TMarca m = LeeMarca(conexion);
    if (m.conexion != marca_.conexion || m.creacion != marca_.creacion || m.borrados != marca_.borrados ||
        m.generador < maxClave_) {
      // Another opening or another file (the counters started over), rows gone, or keys that
      // start again after the data reset.
      CargaCompleta(conexion);
      return;
    }
    // An update that changed no description (a sale's last-sale key, a price, the stock) moves
    // no counter of its own and is no reason to read anything. A description change moves the
    // description counter at once, committed or not: when it moved, or inserts are unexplained,
    // the rows written since are read; and when that look found writers still running, their
    // rows can only be read once they committed, so the next look reads again.
    const bool soloAltas = m.descripciones == marca_.descripciones && !pendientes_ &&
                           m.insertados - marca_.insertados == qint64(altas);
    pendientes_ = !soloAltas && m.escritores;
    if (!soloAltas && !m.marcasAjenas) {
      // Every description written by a transaction that was still running at the last look,
      // or began after it, has its row in DESCRIPCIONES_BUSQUEDA marked with a transaction
      // from the oldest one running then on: its index names those rows alone, and each
      // article is read by its key, however many articles there are.
      Lee(conexion,
          QStringLiteral("SELECT a.clave, a.desc_larga FROM descripciones_busqueda k\n"
                         "LEFT JOIN articulos a ON a.clave = k.clave WHERE k.transaccion >= :desde"),
          umbral_);
    } else if (!soloAltas) {
      // Marks that tell nothing: the same rows by the record version the engine keeps, one
      // pass over the articles. Asking only for the record's position lets the engine test
      // each row without unpacking it; the rows found are then read whole through it.
      Lee(conexion,
          QStringLiteral("SELECT a.clave, a.desc_larga FROM (SELECT RDB$DB_KEY AS k FROM articulos\n"
                         "WHERE RDB$RECORD_VERSION >= :desde) c LEFT JOIN articulos a ON a.RDB$DB_KEY = c.k"),
          umbral_);
    }
    marca_ = m;
    umbral_ = m.masAntigua;
  }

  void CargaCompleta(db::TZConnection& conexion) {
    cargado_ = false;
    texto_.clear();
    tramos_.clear();
    porClave_.clear();
    muertos_ = 0;
    maxClave_ = 0;
    // The counters before the rows: whatever is written after this is seen next time.
    const TMarca m = LeeMarca(conexion);
    // The short copy the triggers keep of every description, the same bytes in a row a tenth
    // of an article's: the engine reads far fewer pages than through the articles.
    Lee(conexion, QStringLiteral("SELECT clave, texto FROM descripciones_busqueda"), std::nullopt);
    marca_ = m;
    umbral_ = m.masAntigua;
    pendientes_ = m.escritores;
    cargado_ = true;
  }

  // Folds the rows of sql into the copy; returns how many it read.
  size_t Lee(db::TZConnection& conexion, const QString& sql, std::optional<qint64> desde) {
    db::TZQuery q(&conexion);
    q.SQL.setText(sql);
    if (desde) q.ParamByName(QStringLiteral("desde")).setAsInt64(*desde);
    // Row by row: a whole catalogue held as rows first would cost its size again in memory.
    size_t n = 0;
    q.Recorre([&] {
      ++n;
      const db::TZField& clave = q.Fields(0);
      if (!clave.IsNull()) Pon(clave.AsInteger(), q.Fields(1).AsString().toUtf8());  // null: gone meanwhile
    });
    if (muertos_ > 4096 && muertos_ * 2 > texto_.size()) Compacta();
    return n;
  }

  void Pon(int clave, const QByteArray& desc) {
    maxClave_ = std::max<qint64>(maxClave_, clave);
    const auto it = porClave_.find(clave);
    if (it != porClave_.end()) {
      Tramo& t = tramos_[it->second];
      const std::string_view actual = Texto(it->second);
      if (actual == std::string_view(desc.constData(), size_t(desc.size()))) return;
      t.vivo = false;
      muertos_ += actual.size() + 1;
    }
    porClave_[clave] = uint32_t(tramos_.size());
    tramos_.push_back({uint32_t(texto_.size()), clave, true});
    texto_.append(desc.constData(), size_t(desc.size()));
    texto_.push_back('\0');
  }

  std::string_view Texto(size_t i) const {
    const size_t fin = i + 1 < tramos_.size() ? tramos_[i + 1].inicio : texto_.size();
    return std::string_view(texto_.data() + tramos_[i].inicio, fin - 1 - tramos_[i].inicio);
  }

  void Compacta() {
    std::string texto;
    std::vector<Tramo> tramos;
    texto.reserve(texto_.size() - muertos_);
    tramos.reserve(porClave_.size());
    for (size_t i = 0; i < tramos_.size(); ++i) {
      if (!tramos_[i].vivo) continue;
      const std::string_view t = Texto(i);
      porClave_[tramos_[i].clave] = uint32_t(tramos.size());
      tramos.push_back({uint32_t(texto.size()), tramos_[i].clave, true});
      texto.append(t);
      texto.push_back('\0');
    }
    texto_ = std::move(texto);
    tramos_ = std::move(tramos);
    muertos_ = 0;
  }

  // Which word passes over the whole text: the one that hits the fewest descriptions in the
  // first stretch of it (the longest among equals). A word that nearly every description
  // holds ("NUMERO", "G") would stop the pass at every one of them; among a million articles
  // that alone costs more than the whole search may.
  size_t Primera(const std::vector<std::string>& agujas) const {
    if (agujas.size() < 2) return 0;
    const char* base = texto_.data();
    const size_t muestra = std::min<size_t>(texto_.size(), size_t(1) << 18);
    size_t mejor = 0;
    size_t menos = SIZE_MAX;
    for (size_t k = 0; k < agujas.size(); ++k) {
      size_t n = 0;
      size_t pos = 0;
      while (n < menos && pos < muestra) {
        const char* hallazgo = Halla(base + pos, muestra - pos, agujas[k]);
        if (!hallazgo) break;
        ++n;
        pos = size_t(hallazgo - base) + agujas[k].size();
      }
      if (n < menos) {
        menos = n;
        mejor = k;
      }
    }
    return mejor;
  }

  // One pass of the rarest word over the whole text; the other words only over the
  // descriptions it hit.
  std::optional<std::vector<int>> Busca(const std::vector<std::string>& agujas, size_t limite, bool* Recorta) const {
    std::vector<int> claves;
    const char* base = texto_.data();
    const size_t total = texto_.size();
    const std::string& primera = agujas[Primera(agujas)];
    size_t pos = 0;
    while (pos < total) {
      const char* hallazgo = Halla(base + pos, total - pos, primera);
      if (!hallazgo) break;
      const size_t desplazamiento = size_t(hallazgo - base);
      const auto it = std::upper_bound(tramos_.begin(), tramos_.end(), desplazamiento,
                                       [](size_t d, const Tramo& t) { return d < t.inicio; });
      const size_t i = size_t(it - tramos_.begin()) - 1;
      const std::string_view desc = Texto(i);
      if (tramos_[i].vivo && std::all_of(agujas.begin(), agujas.end(), [&](const std::string& a) {
            return &a == &primera || Halla(desc.data(), desc.size(), a) != nullptr;
          })) {
        claves.push_back(tramos_[i].clave);
        if (!Recorta && claves.size() > limite) return std::nullopt;
      }
      pos = size_t(desc.data() - base) + desc.size() + 1;
    }
    std::sort(claves.begin(), claves.end());
    if (Recorta) {
      *Recorta = claves.size() > limite;
      if (*Recorta) claves.resize(limite);
    }
    return claves;
  }

  std::mutex mutex_;
  bool cargado_ = false;
  bool cargando_ = false;
  TMarca marca_;
  qint64 umbral_ = 0;
  // The last look found writers of articles still running after it had reason to read: the
  // next look reads the rows written since again.
  bool pendientes_ = false;
  qint64 maxClave_ = 0;
  // Every description in UTF-8, each followed by a zero byte.
  std::string texto_;
  std::vector<Tramo> tramos_;
  std::unordered_map<int, uint32_t> porClave_;
  size_t muertos_ = 0;
};

std::mutex mapaMutex;

TIndice& IndiceDe(const QString& base) {
  static std::map<QString, std::unique_ptr<TIndice>> indices;
  std::lock_guard<std::mutex> cerrojo(mapaMutex);
  std::unique_ptr<TIndice>& i = indices[base];
  if (!i) i = std::make_unique<TIndice>();
  return *i;
}

// The words the copy can test, or none when it cannot answer (see Candidatos).
std::optional<std::vector<std::string>> AgujasPara(db::TZConnection& Conexion, const QStringList& Palabras, int Limite) {
  if (!habilitado || Limite < 0) return std::nullopt;
  // Inside a caller's transaction the engine keeps showing the counters of its start.
  if (!Conexion.Connected() || Conexion.InTransaction()) return std::nullopt;
  std::vector<std::string> agujas = Agujas(Palabras);
  if (agujas.empty()) return std::nullopt;
  return agujas;
}

} // namespace

std::optional<std::vector<int>> Candidatos(db::TZConnection& Conexion, const QStringList& Palabras, int Limite) {
  const std::optional<std::vector<std::string>> agujas = AgujasPara(Conexion, Palabras, Limite);
  if (!agujas) return std::nullopt;
  return IndiceDe(Conexion.ConnectionString()).Candidatos(Conexion, *agujas, size_t(Limite));
}

std::optional<TCandidatos> CandidatosHasta(db::TZConnection& Conexion, const QStringList& Palabras, int Limite) {
  const std::optional<std::vector<std::string>> agujas = AgujasPara(Conexion, Palabras, Limite);
  if (!agujas) return std::nullopt;
  TCandidatos r;
  std::optional<std::vector<int>> claves =
      IndiceDe(Conexion.ConnectionString()).Candidatos(Conexion, *agujas, size_t(Limite), &r.Recortados);
  if (!claves) return std::nullopt;
  r.Claves = std::move(*claves);
  return r;
}

namespace {

// The background loads under way, joined before the copies they fill go away at exit (this
// object is made after the map of copies, so it is destroyed before it).
struct TCargas {
  std::mutex mutex;
  std::vector<std::thread> hilos;
  void Espera() {
    std::vector<std::thread> h;
    {
      std::lock_guard<std::mutex> cerrojo(mutex);
      h.swap(hilos);
    }
    for (std::thread& t : h) t.join();
  }
  ~TCargas() {
    PausaCargas(false);
    Espera();
  }
};

TCargas& Cargas() {
  static TCargas c;
  return c;
}

void CopiaDestino(const db::TZConnection& de, db::TZConnection& a) {
  a.Database = de.Database;
  a.HostName = de.HostName;
  a.Port = de.Port;
  a.User = de.User;
  a.Password = de.Password;
}

} // namespace

void PreparaEnSegundoPlano(db::TZConnection& Conexion) {
  if (!habilitado || !Conexion.Connected()) return;
  qint64 principal = 0;
  try {
    db::TZQuery q(&Conexion);
    q.SQL.setText(QStringLiteral("SELECT CURRENT_CONNECTION FROM RDB$DATABASE"));
    q.Open();
    principal = q.Fields(0).AsInt64();
    q.Close();
  } catch (const db::EZDatabaseError&) {
    return;  // the first search loads the copy then
  }
  TIndice& indice = IndiceDe(Conexion.ConnectionString());
  TCargas& cargas = Cargas();
  if (!indice.Reserva()) return;
  auto destino = std::make_shared<db::TZConnection>();
  CopiaDestino(Conexion, *destino);
  std::lock_guard<std::mutex> cerrojo(cargas.mutex);
  cargas.hilos.emplace_back([&indice, destino, principal] {
    try {
      destino->Connect();
    } catch (const db::EZDatabaseError&) {
      indice.Libera();  // not loaded: the first search loads the copy itself
      return;
    }
    indice.CargaAparte(*destino, principal);
    destino->Disconnect();
  });
}

void EsperaCargas() { Cargas().Espera(); }

void PausaCargas(bool Value) {
  {
    std::lock_guard<std::mutex> cerrojo(pausaMutex);
    pausa = Value;
  }
  pausaCambio.notify_all();
}

bool Cargando(const db::TZConnection& Conexion) { return IndiceDe(Conexion.ConnectionString()).Cargando(); }

void SetHabilitado(bool Value) { habilitado = Value; }

bool Habilitado() { return habilitado; }

} // namespace IndiceDescripciones
