/*
 * Sets and checks a database's forced writes, and counts the pages the engine writes. The setter
 * attaches once with the flag among its parameters, then asks over a second connection whether it
 * took. ConteoPaginas measures the cost of its own probe when built, so that the stretch from
 * Empieza to PorOperacion is reported net of it.
 */
#include "EscriturasForzadas.h"

#include "platform/db/FbApi.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"

#include <QByteArray>
#include <algorithm>
#include <QtGlobal>

namespace bench {

void ActivaEscriturasForzadas(const QString& Ruta) {
  // The write mode lives in the header page; an attachment that asks for it sets it, as
  // "gfix -write sync" does, whichever other attachments are open.
  using namespace Firebird;
  db::fb::Status st;
  IXpbBuilder* dpb = db::fb::util()->getXpbBuilder(st.get(), IXpbBuilder::DPB, nullptr, 0);
  st.check();
  dpb->insertString(st.get(), isc_dpb_user_name, "SYSDBA");
  dpb->insertInt(st.get(), isc_dpb_force_write, 1);
  st.check();
  const QByteArray ruta = Ruta.toUtf8();
  IAttachment* att = db::fb::provider()->attachDatabase(st.get(), ruta.constData(), dpb->getBufferLength(st.get()),
                                                         dpb->getBuffer(st.get()));
  dpb->dispose();
  st.check();
  att->detach(st.get());
  // A detach that succeeds releases the attachment itself; only after a failed one is it still
  // ours to release.
  if (st.failed()) att->release();
  if (!EscriturasForzadas(Ruta)) qFatal("forced writes stay off on %s", ruta.constData());
}

bool EscriturasForzadas(const QString& Ruta) {
  db::TZConnection conn;
  conn.Database = Ruta;
  conn.Connect();
  const bool si = db::TSql(conn, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).Escalar().toInt() == 1;
  conn.Disconnect();
  return si;
}

qint64 PaginasEscritas(db::TZConnection& conn) {
  return db::TSql(conn, QStringLiteral("SELECT io.MON$PAGE_WRITES FROM MON$DATABASE d "
                                       "JOIN MON$IO_STATS io ON io.MON$STAT_ID = d.MON$STAT_ID"))
      .Escalar()
      .toLongLong();
}

ConteoPaginas::ConteoPaginas(db::TZConnection& conn) : conn_(conn) {
  const qint64 a = PaginasEscritas(conn_);
  // The second read sees the pages the first one caused: 40 and then 43 make a probe cost of 3.
  propias_ = PaginasEscritas(conn_) - a;
}

void ConteoPaginas::Empieza() { inicio_ = PaginasEscritas(conn_); }

double ConteoPaginas::PorOperacion(qint64 operaciones) const {
  // Empieza's own probe falls inside the stretch. From 1000 to 1103 with a probe cost of 3 leaves
  // 100 pages, or 2 each for 50 operations; a negative remainder counts as 0.
  const qint64 escritas = PaginasEscritas(conn_) - inicio_ - propias_;
  return operaciones > 0 ? double(std::max<qint64>(0, escritas)) / double(operaciones) : 0.0;
}

}  // namespace bench
