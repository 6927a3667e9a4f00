/*
 * Turns short text movements into rows of the cash, sales, purchase and layaway tables. Each text
 * is split into fields, its trailing words are taken off, and the first field then picks the
 * branch that writes the rows. The movements run in list order and share the keys of the last
 * sale, layaway and purchase, so a movement that refers to one of these has to come after it in
 * the same list.
 */
#include "support/MovimientosCaja.h"

#include "support/VentasFixture.h"

#include "platform/db/Sql.h"

#include <QDateTime>
#include <functional>

using money::Currency;

namespace testenv {

void EscribeMovimientos(db::TZConnection& conn, const QStringList& movimientos)
{
  // These keys live for one call only and stay 0 until a V, a layaway or a CM is written; a second
  // call does not remember the sales of the first.
  int ultimaVenta = 0;
  int ultimoApartado = 0;
  int ultimaCompra = 0;
  for (const QString& m : movimientos) {
    QStringList t = m.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The box is 1 unless the text says "caja2", also for CV and CC: cancelling a sale of box 2 at
    // that same box needs the word again, since the sale's own box is not looked up.
    int caja = 1;
    QDate fecha = QDate::currentDate();
    bool cancelada = false;
    // The optional words come off the end in whatever order they stand, so the other fields keep
    // their positions: "V T 10:00:00 150 1 caja2 ayer" is left with five fields. The count matters
    // below, where a sixth field of a sale is its change. A TP mode must not end in one of these
    // words, as it would be taken off too.
    while (!t.isEmpty() && (t.last() == QLatin1String("caja2") || t.last() == QLatin1String("ayer") ||
                            t.last() == QLatin1String("cancelada"))) {
      if (t.last() == QLatin1String("caja2")) caja = 2;
      else if (t.last() == QLatin1String("ayer")) fecha = fecha.addDays(-1);
      else cancelada = true;
      t.removeLast();
    }
    // value() gives an empty text for a field that is not there, so a blank movement reaches the
    // qFatal at the end instead of reading outside the list.
    const QString tipo = t.value(0);
    // "hh:mm:ss", or "hh:mm:ss.zzz" for a stamp inside a second.
    auto hora = [&](int i) {
      // The format has to match the whole text, so a dot in the field decides between the two; a
      // text that fits neither gives an invalid time.
      return QTime::fromString(t.value(i), t.value(i).contains(QLatin1Char('.')) ? QStringLiteral("hh:mm:ss.zzz")
                                                                                 : QStringLiteral("hh:mm:ss"));
    };
    // The parse result is dereferenced directly, so the field must be present and hold a valid
    // amount.
    auto importe = [&](int i) { return *Currency::parse(t.value(i)); };
    // The statement with the movement's date, time and cash box, plus its own values.
    auto ejecuta = [&](const QString& texto, const std::function<void(db::TSql&)>& mas) {
      db::TSql s(conn, texto);
      // Every statement passed here names :fecha, :hora, :caja and :fh, and has its time in field
      // 1. Sales carry the document type there and their time in field 2, so they do not go
      // through this helper.
      s.p(QStringLiteral("fecha"), fecha).p(QStringLiteral("hora"), hora(1)).p(QStringLiteral("caja"), caja)
          .p(QStringLiteral("fh"), QDateTime(fecha, hora(1)));
      // The caller's own values are bound after the common ones and before the statement runs;
      // CORTE has none and passes nullptr.
      if (mas) mas(s);
      s.Ejecuta();
    };
    if (tipo == QLatin1String("I") || tipo == QLatin1String("A")) {
      ejecuta(QStringLiteral("INSERT INTO entradaefectivo (fecha, hora, fechahora, usuario, importe, caja, tipo) "
                                  "VALUES (:fecha, :hora, :fh, 1, :importe, :caja, :tipo)"), [&](db::TSql& s) { s.c(QStringLiteral("importe"), importe(2)).p(QStringLiteral("tipo"), tipo); });
    } else if (tipo == QLatin1String("R") || tipo == QLatin1String("RT")) {
      // Both kinds of withdrawal have the same columns, so only the table name changes.
      const QString tabla = tipo == QLatin1String("R") ? QStringLiteral("retiros") : QStringLiteral("retirostarjeta");
      ejecuta(QStringLiteral("INSERT INTO ") + tabla +
                       QStringLiteral(" (fecha, hora, fechahora, importe, caja) VALUES (:fecha, :hora, :fh, :importe, :caja)"), [&](db::TSql& s) { s.c(QStringLiteral("importe"), importe(2)); });
    } else if (tipo == QLatin1String("AN")) {
      ejecuta(QStringLiteral("INSERT INTO saldosclientes (cliente, cantidad, modopago, caja, fecha, hora, fechahora) "
                                  "VALUES (1, :importe, :modo, :caja, :fecha, :hora, :fh)"), [&](db::TSql& s) { s.c(QStringLiteral("importe"), importe(2)).p(QStringLiteral("modo"), t.value(3)); });
    } else if (tipo == QLatin1String("AB")) {
      // Stays a null QVariant without the trailing "V", and the payment is then stored with no
      // credit behind it.
      QVariant xcobrar;
      if (t.value(4) == QLatin1String("V")) {
        db::TSql x(conn, QStringLiteral("INSERT INTO xcobrar (venta, cliente, importe, pagado, estatus, fecha) "
                                        "VALUES (:v, 1, :importe, :importe, 'A', :fecha) RETURNING clave"));
        // The credit is created for exactly what is being paid: "AB 10:00:00 100 5 V" gives
        // importe 100 and pagado 100. Its key comes back through RETURNING, so it can be read only
        // after Ejecuta.
        x.p(QStringLiteral("v"), ultimaVenta).c(QStringLiteral("importe"), importe(2)).p(QStringLiteral("fecha"), fecha).Ejecuta();
        xcobrar = x.q.FieldByName(QStringLiteral("clave")).AsInteger();
      }
      ejecuta(QStringLiteral("INSERT INTO xcobrarpagos (xcobrar, importe, tipopago, caja, fecha, hora, fechahora) "
                                  "VALUES (:xc, :importe, :tp, :caja, :fecha, :hora, :fh)"), [&](db::TSql& s) { s.p(QStringLiteral("xc"), xcobrar).c(QStringLiteral("importe"), importe(2)).p(QStringLiteral("tp"), t.value(3).toInt()); });
    } else if (tipo == QLatin1String("PP")) {
      ejecuta(QStringLiteral("INSERT INTO xpagarpagos (xpagar, importe, tipopago, caja, fecha, hora, fechahora) "
                                  "VALUES (NULL, :importe, 1, :caja, :fecha, :hora, :fh)"), [&](db::TSql& s) { s.c(QStringLiteral("importe"), importe(2)); });
    } else if (tipo == QLatin1String("AP")) {
      // A later payment on the last layaway written.
      ejecuta(QStringLiteral("INSERT INTO ApartadosAbonoGeneral (apartado, cliente, fecha, hora, fechahora, importe, "
                             "caja, usuario, tipopago) VALUES (:a, 1, :fecha, :hora, :fh, :importe, :caja, 1, :tp)"),
              [&](db::TSql& s) {
                // With no layaway written earlier in this call the key is still 0, and the payment
                // is stored with a NULL apartado.
                s.p(QStringLiteral("a"), ultimoApartado ? QVariant(ultimoApartado) : QVariant())
                    .c(QStringLiteral("importe"), importe(2))
                    .p(QStringLiteral("tp"), t.value(3).toInt());
              });
    } else if (tipo == QLatin1String("RC")) {
      // A top-up or bill payment sold at the box, with its payment.
      db::TSql r(conn, QStringLiteral("INSERT INTO TaecelRecargas (FechaLocal, Usuario, Status, Monto, Caja) "
                                      "VALUES (:fh, 1, 'Exitosa', :monto, :caja) RETURNING clave"));
      r.p(QStringLiteral("fh"), QDateTime(fecha, hora(1)))
          .p(QStringLiteral("monto"), t.value(2))
          .p(QStringLiteral("caja"), caja)
          .Ejecuta();
      // The venta column holds the key of the top-up just inserted, not that of a sale;
      // ultimaVenta is left alone, so a later CV still cancels the last V.
      db::TSql(conn, QStringLiteral("INSERT INTO TaecelPagos (venta, tipopago, importe, orden) VALUES (:v, :tp, :i, 0)"))
          .p(QStringLiteral("v"), r.q.FieldByName(QStringLiteral("clave")).AsInteger())
          .p(QStringLiteral("tp"), t.value(3).toInt())
          .c(QStringLiteral("i"), importe(2))
          .Ejecuta();
    } else if (tipo == QLatin1String("CM")) {
      // A merchandise purchase paid from the drawer (tipopago of the payment given).
      db::TSql c(conn, QStringLiteral("INSERT INTO compras (proveedor, fecha, hora, fechahora, usuario, estatus, total, "
                                      "caja, tipo) VALUES (NULL, :fecha, :hora, :fh, 1, 'A', :importe, :caja, 'M') "
                                      "RETURNING clave"));
      c.p(QStringLiteral("fecha"), fecha)
          .p(QStringLiteral("hora"), hora(1))
          .p(QStringLiteral("fh"), QDateTime(fecha, hora(1)))
          .c(QStringLiteral("importe"), importe(2))
          .p(QStringLiteral("caja"), caja)
          .Ejecuta();
      // Kept for a later CC, which cancels the latest CM of the list.
      ultimaCompra = c.q.FieldByName(QStringLiteral("clave")).AsInteger();
      db::TSql(conn, QStringLiteral("INSERT INTO compraspago (compra, tipopago, importe) VALUES (:c, :tp, :i)"))
          .p(QStringLiteral("c"), ultimaCompra)
          .p(QStringLiteral("tp"), t.value(3).toInt())
          .c(QStringLiteral("i"), importe(2))
          .Ejecuta();
    } else if (tipo == QLatin1String("CORTE")) {
      // The same stamp goes into fechahorainicial and fechahorafinal, so the cut starts and ends
      // at the one moment given.
      ejecuta(QStringLiteral("INSERT INTO cortes (fecha, hora, fechahorainicial, fechahorafinal, usuario, caja) "
                             "VALUES (:fecha, :hora, :fh, :fh, 1, :caja)"), nullptr);
    } else if (tipo == QLatin1String("V")) {
      // The sale needs some article on its line; this takes a main code (tipo P) of the lowest
      // article key that has one, so no particular code has to be known here.
      const QString codigo =
          db::TSql(conn, QStringLiteral("SELECT FIRST 1 codigo FROM codigos WHERE tipo = 'P' ORDER BY articulo")).Escalar().toString();
      VentaFixture v;
      v.tipo = t.value(1);
      v.caja = caja;
      v.fecha = fecha;
      // The document type in field 1 moves the rest one place on: time 2, amount 3, payment kind
      // 4, optional change 5.
      v.hora = hora(2);
      v.total = importe(3);
      // Sets just the statuses of the sale and its document. CV is the movement that also stores
      // when and at which box the cancellation happened.
      if (cancelada) {
        v.estatus = QStringLiteral("C");
        v.estatusComprobante = QStringLiteral("C");
      }
      v.renglones = {{codigo}};
      const int venta = EscribeVenta(conn, v);
      // Set for layaways too, since they are sales of type R: a later CV, USD or AB with "V"
      // refers to this key.
      ultimaVenta = venta;
      db::TSql(conn, QStringLiteral("INSERT INTO ventaspago (venta, tipopago, importe, orden) VALUES (:v, :tp, :importe, 1)"))
          .p(QStringLiteral("v"), venta)
          .p(QStringLiteral("tp"), t.value(4).toInt())
          .c(QStringLiteral("importe"), importe(3))
          .Ejecuta();
      if (v.tipo == QLatin1String("R")) {
        // As the sale save writes a layaway: its apartados row and its payment a second time,
        // as the layaway's first payment, with the sale's stamp.
        db::TSql a(conn, QStringLiteral("INSERT INTO apartados (venta, cliente, referencia, total, estatus, "
                                        "cvePrimerAbono, DaysToApartado) VALUES (:v, 1, 0, :total, 'A', 0, 30) "
                                        "RETURNING clave"));
        // The total equals the payment, so "V R 10:00:00 100 1" gives a layaway of 100 whose first
        // payment is 100 against a previous balance of 100. The returned key is needed by that
        // payment and by later AP movements.
        a.p(QStringLiteral("v"), venta).c(QStringLiteral("total"), importe(3)).Ejecuta();
        ultimoApartado = a.q.FieldByName(QStringLiteral("clave")).AsInteger();
        db::TSql(conn, QStringLiteral("INSERT INTO ApartadosAbonoGeneral (apartado, cliente, fecha, hora, fechahora, "
                                      "importe, saldoanterior, caja, usuario, tipopago) VALUES (:a, 1, :f, :h, :fh, "
                                      ":importe, :importe, :caja, 1, :tp)"))
            .p(QStringLiteral("a"), ultimoApartado)
            .p(QStringLiteral("f"), fecha)
            .p(QStringLiteral("h"), hora(2))
            .p(QStringLiteral("fh"), QDateTime(fecha, hora(2)))
            .c(QStringLiteral("importe"), importe(3))
            .p(QStringLiteral("caja"), caja)
            .p(QStringLiteral("tp"), t.value(4).toInt())
            .Ejecuta();
      }
      // Six fields mean change was given: "V T 10:00:00 100 8 15" sets cambio to 15 while the
      // payment stays at 100. With five fields cambio is left as EscribeVenta wrote it.
      if (t.size() > 5)
        db::TSql(conn, QStringLiteral("UPDATE ventas SET cambio = :cambio WHERE clave = :v"))
            .c(QStringLiteral("cambio"), importe(5))
            .p(QStringLiteral("v"), venta)
            .Ejecuta();
    } else if (tipo == QLatin1String("CV")) {
      // The last sale written cancelled then, at the box, as the cancellation stores it.
      db::TSql(conn, QStringLiteral("UPDATE ventas SET estatus = 'C', FechaHoraCancela = :fh, CajaCancela = :caja "
                                    "WHERE clave = :v"))
          .p(QStringLiteral("fh"), QDateTime(fecha, hora(1)))
          .p(QStringLiteral("caja"), caja)
          .p(QStringLiteral("v"), ultimaVenta)
          .Ejecuta();
      // The document has to follow its sale, so that both end in status C as a sale written with
      // "cancelada" does.
      db::TSql(conn, QStringLiteral("UPDATE comprobantes SET estatus = 'C' WHERE venta = :v"))
          .p(QStringLiteral("v"), ultimaVenta)
          .Ejecuta();
    } else if (tipo == QLatin1String("CC")) {
      // The last purchase written cancelled then, at the box, as the cancellation stores it.
      db::TSql(conn, QStringLiteral("UPDATE compras SET estatus = 'C', FechaHoraCancela = :fh, CajaCancela = :caja "
                                    "WHERE clave = :c"))
          .p(QStringLiteral("fh"), QDateTime(fecha, hora(1)))
          .p(QStringLiteral("caja"), caja)
          .p(QStringLiteral("c"), ultimaCompra)
          .Ejecuta();
    } else if (tipo == QLatin1String("TP")) {
      // Has no time field: field 1 is the key and everything from field 2 on is the mode, joined
      // again with single blanks. "TP 9 A CUENTA" gives key 9, name TP9 and mode "A CUENTA".
      db::TSql(conn, QStringLiteral("INSERT INTO tipopago (clave, nombre, aplica, modo) VALUES (:c, :n, 'VCR', :m)"))
          .p(QStringLiteral("c"), t.value(1).toInt())
          .p(QStringLiteral("n"), QStringLiteral("TP") + t.value(1))
          .p(QStringLiteral("m"), t.mid(2).join(QLatin1Char(' ')))
          .Ejecuta();
    } else if (tipo == QLatin1String("USD")) {
      db::TSql(conn, QStringLiteral("INSERT INTO ControlDolares (venta, dolares, tipocambio) VALUES (:v, :d, :tc)"))
          .p(QStringLiteral("v"), ultimaVenta)
          .c(QStringLiteral("d"), *Currency::parse(t.value(1)))
          .c(QStringLiteral("tc"), *Currency::parse(t.value(2)))
          .Ejecuta();
    } else {
      // Ends the whole test program, so that a mistyped movement cannot pass as one that was
      // written.
      qFatal("Movimiento desconocido: %s", qPrintable(m));
    }
  }
}

} // namespace testenv
