#include "EscriturasForzadas.h"

#include "platform/db/FbApi.h"
#include "platform/db/Sql.h"
#include "platform/db/ZConnection.h"

#include <QByteArray>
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

}  // namespace bench
