// What a saved document does at the printer and the drawer, for every document type, printer
// kind, print mode, print switch and question setting: the decision, and the printout it
// reaches through the print destinations.
#include "support/TestEnv.h"

#include "sales/screen/DespachoImpresion.h"
#include "sales/GanchosVenta.h"
#include "sales/PagoTypes.h"

#include <QtTest>

using namespace DespachoImpresion;
using rezFunc::TypPrinter;

namespace {

// The expected behaviour of one document type, as the dispatch table has it.
struct TFila {
  const char* tipo;
  bool conPago;         // the drawer needs a payment that opens it or puts money in it
  char impresora;       // which printer kind must be Windows: 'T' tickets/documents, 'N' notes, 0 never prints
  bool soloTicket;      // the ticket's rules: ask when ShowDlg, else print when the switch is on
  TDestino modo0, modo1, otroModo;
};

const TFila kFilas[] = {
    {"TICKET", true, 'T', true, TDestino::TicketDirecto, TDestino::TicketHilo, TDestino::Ninguno},
    {"FACTURA", true, 0, false, TDestino::Ninguno, TDestino::Ninguno, TDestino::Ninguno},
    {"NOTA", true, 'N', false, TDestino::NotaHilo, TDestino::NotaHilo, TDestino::NotaHilo},
    {"APARTADO", true, 'T', false, TDestino::ApartadoDirecto, TDestino::ApartadoDirecto, TDestino::ApartadoDirecto},
    {"COTIZACION", false, 'T', false, TDestino::CotizacionDirecto, TDestino::CotizacionDirecto,
     TDestino::CotizacionDirecto},
    {"DEVOLUCION", false, 'T', false, TDestino::DevolucionDirecto, TDestino::DevolucionHilo, TDestino::Ninguno},
    {"AJUSTE", false, 0, false, TDestino::Ninguno, TDestino::Ninguno, TDestino::Ninguno},
    {"PEDIDO", false, 0, false, TDestino::Ninguno, TDestino::Ninguno, TDestino::Ninguno},
};

const struct {
  const char* nombre;
  TypPrinter tipo;
} kImpresoras[] = {{"windows", rezFunc::tpPrnWindows},
                   {"nativa", rezFunc::tpPrnNative},
                   {"ninguna", rezFunc::tpPrnNone},
                   {"desconocida", rezFunc::tpPrnDesconocido}};

// The call a destination makes, as the recording destinations write it down.
QString Llamada(TDestino d, const QString& tipo)
{
  switch (d) {
  case TDestino::Ninguno: return {};
  case TDestino::TicketDirecto: return QStringLiteral("TicketDirecto %1 3 25 7").arg(tipo);
  case TDestino::CotizacionDirecto: return QStringLiteral("CotizacionDirecto %1 3 25").arg(tipo);
  case TDestino::DevolucionDirecto: return QStringLiteral("DevolucionDirecto %1 3 25").arg(tipo);
  case TDestino::ApartadoDirecto: return QStringLiteral("ApartadoDirecto 3 25");
  case TDestino::TicketHilo: return QStringLiteral("Hilo TicketHilo %1 3 25 7").arg(tipo);
  case TDestino::NotaHilo: return QStringLiteral("Hilo NotaHilo %1 3 25 7").arg(tipo);
  case TDestino::DevolucionHilo: return QStringLiteral("Hilo DevolucionHilo %1 3 25 0").arg(tipo);
  }
  return {};
}

// Destinations that write down each call instead of printing; the previous ones come back
// at the end.
class DestinosGrabados {
public:
  DestinosGrabados() : previos_(GanchosVenta::DestinosImpresion())
  {
    auto& d = GanchosVenta::DestinosImpresion();
    d.TicketDirecto = [this](const QString& c, const QString& caja, const QString& n, int card) {
      llamadas << QStringLiteral("TicketDirecto %1 %2 %3 %4").arg(c, caja, n).arg(card);
    };
    d.CotizacionDirecto = [this](const QString& c, const QString& caja, const QString& n) {
      llamadas << QStringLiteral("CotizacionDirecto %1 %2 %3").arg(c, caja, n);
    };
    d.DevolucionDirecto = [this](const QString& c, const QString& caja, const QString& n) {
      llamadas << QStringLiteral("DevolucionDirecto %1 %2 %3").arg(c, caja, n);
    };
    d.ApartadoDirecto = [this](const QString& caja, const QString& n) {
      llamadas << QStringLiteral("ApartadoDirecto %1 %2").arg(caja, n);
    };
    d.IniciaHilo = [this](TDestino h, const QString& c, const QString& caja, const QString& n, int card) {
      llamadas << QStringLiteral("Hilo %1 %2 %3 %4 %5").arg(NombreDestino(h), c, caja, n).arg(card);
    };
  }
  ~DestinosGrabados() { GanchosVenta::DestinosImpresion() = previos_; }
  QStringList llamadas;

private:
  GanchosVenta::TDestinosImpresion previos_;
};

const TDocumento kDocumento{QString(), QStringLiteral("3"), QStringLiteral("25"), 7};

} // namespace


class TestDespachoImpresion : public QObject {
  Q_OBJECT

private slots:
  // Every type × printer kind (the one the type prints on; the other one Windows or none) ×
  // PrintMode 0, 1, 2 and a text × print switch × question setting.
  void tabla_data()
  {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("impresora");
    QTest::addColumn<int>("impresoraNotas");
    QTest::addColumn<QString>("modoIni");
    QTest::addColumn<bool>("activa");
    QTest::addColumn<bool>("dialogo");
    QTest::addColumn<bool>("pregunta");
    QTest::addColumn<TDestino>("destino");
    const char* modos[] = {"0", "1", "2", "x"};
    for (const TFila& f : kFilas)
      for (const auto& imp : kImpresoras)
        for (TypPrinter otra : {rezFunc::tpPrnWindows, rezFunc::tpPrnNone})
          for (const char* modoIni : modos)
            for (bool activa : {false, true})
              for (bool dialogo : {false, true}) {
                // The type's own printer kind runs over all four; the other one is Windows or none.
                const TypPrinter tImp = f.impresora == 'N' ? otra : imp.tipo;
                const TypPrinter tNotas = f.impresora == 'N' ? imp.tipo : otra;
                const TypPrinter propia = f.impresora == 'N' ? tNotas : tImp;
                const int modo = QByteArray(modoIni) == "x" ? 0 : QByteArray(modoIni).toInt();
                bool pregunta = false;
                TDestino destino = TDestino::Ninguno;
                if (f.impresora != 0 && propia == rezFunc::tpPrnWindows) {
                  const TDestino porModo = modo == 0 ? f.modo0 : modo == 1 ? f.modo1 : f.otroModo;
                  if (f.soloTicket) {
                    pregunta = dialogo;
                    if (dialogo || activa)
                      destino = porModo;
                  } else if (activa || dialogo) {
                    destino = porModo;
                  }
                }
                QTest::addRow("%s impresora=%s otra=%d modo=%s activa=%d dialogo=%d", f.tipo, imp.nombre, int(otra),
                              modoIni, activa, dialogo)
                    << QString::fromLatin1(f.tipo) << int(tImp) << int(tNotas) << QString::fromLatin1(modoIni)
                    << activa << dialogo << pregunta << destino;
              }
  }
  void tabla()
  {
    QFETCH(QString, tipo);
    QFETCH(int, impresora);
    QFETCH(int, impresoraNotas);
    QFETCH(QString, modoIni);
    QFETCH(bool, activa);
    QFETCH(bool, dialogo);
    QFETCH(bool, pregunta);
    QFETCH(TDestino, destino);

    TEntrada e;
    e.Tipo = tipo;
    e.PrintMode = ModoImpresion(modoIni);
    e.TipoImpresora = TypPrinter(impresora);
    e.TipoImpresoraNotas = TypPrinter(impresoraNotas);
    e.PrintActive = activa;
    e.ShowDlgPrinter = dialogo;
    const TDecision d = Decide(e);
    QCOMPARE(d.Pregunta, pregunta);
    QCOMPARE(NombreDestino(d.Destino), NombreDestino(destino));
    QVERIFY(!d.AbreCajon);   // EnableCajon off

    // The drawer never changes what is printed.
    e.EnableCajon = true;
    e.PagoAbreCajon = true;
    const TDecision conCajon = Decide(e);
    QCOMPARE(conCajon.Pregunta, pregunta);
    QCOMPARE(NombreDestino(conCajon.Destino), NombreDestino(destino));

    // The printout reached, with the document's values.
    DestinosGrabados grabados;
    TDocumento doc = kDocumento;
    doc.Comprobante = tipo;
    Envia(d.Destino, doc);
    const QString esperada = Llamada(destino, tipo);
    QCOMPARE(grabados.llamadas, esperada.isEmpty() ? QStringList() : QStringList{esperada});
  }

  // The drawer, only with EnableCajon: paid documents when a payment's kind opens it, or when a
  // payment puts money in it (a ticket only on a system ticket printer); the others always;
  // whatever the print settings.
  void cajon_data()
  {
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("impresora");
    QTest::addColumn<bool>("enableCajon");
    QTest::addColumn<bool>("pagoAbre");
    QTest::addColumn<bool>("enCajon");
    QTest::addColumn<bool>("abre");
    for (const TFila& f : kFilas)
      for (const auto& imp : kImpresoras)
        for (bool enable : {false, true})
          for (bool pagoAbre : {false, true})
            for (bool enCajon : {false, true}) {
              const bool ticketSinImpresora =
                  QByteArray(f.tipo) == "TICKET" && imp.tipo != rezFunc::tpPrnWindows;
              QTest::addRow("%s %s cajon=%d pago=%d efectivo=%d", f.tipo, imp.nombre, enable, pagoAbre, enCajon)
                  << QString::fromLatin1(f.tipo) << int(imp.tipo) << enable << pagoAbre << enCajon
                  << (enable && (pagoAbre || (enCajon && !ticketSinImpresora) || !f.conPago));
            }
  }
  void cajon()
  {
    QFETCH(QString, tipo);
    QFETCH(int, impresora);
    QFETCH(bool, enableCajon);
    QFETCH(bool, pagoAbre);
    QFETCH(bool, enCajon);
    QFETCH(bool, abre);
    for (bool activa : {false, true})
      for (bool dialogo : {false, true})
        for (int modo : {0, 1, 2}) {
          TEntrada e;
          e.Tipo = tipo;
          e.TipoImpresora = TypPrinter(impresora);
          e.TipoImpresoraNotas = TypPrinter(impresora);
          e.EnableCajon = enableCajon;
          e.PagoAbreCajon = pagoAbre;
          e.PagoEnCajon = enCajon;
          e.PrintActive = activa;
          e.ShowDlgPrinter = dialogo;
          e.PrintMode = modo;
          QCOMPARE(Decide(e).AbreCajon, abre);
        }
  }

  // A type that is none of the documents does nothing at all.
  void tipoDesconocido()
  {
    for (const QString& tipo : {QString(), QStringLiteral("ticket"), QStringLiteral("REMISION")}) {
      TEntrada e;
      e.Tipo = tipo;
      e.EnableCajon = true;
      e.PagoAbreCajon = true;
      e.PrintActive = true;
      QCOMPARE(Decide(e), TDecision{});
    }
  }

  void modoImpresion_data()
  {
    QTest::addColumn<QString>("valor");
    QTest::addColumn<int>("modo");
    QTest::newRow("vacío") << "" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("2") << "2" << 2;
    QTest::newRow("con blancos") << " 1 " << 1;
    QTest::newRow("texto") << "x" << 0;
    QTest::newRow("decimal") << "1.5" << 0;
    QTest::newRow("uno y texto") << "1x" << 0;
    QTest::newRow("negativo") << "-1" << -1;
  }
  void modoImpresion()
  {
    QFETCH(QString, valor);
    QFETCH(int, modo);
    QCOMPARE(ModoImpresion(valor), modo);
  }

  // Only a payment whose kind opens the drawer counts; no payments, no drawer.
  void pagosAbrenCajon()
  {
    PagoTypes::TPagosManager pagos;
    QVERIFY(!PagosAbrenCajon(pagos));
    pagos.Add()->SetAbrirCajon(false);   // a card
    QVERIFY(!PagosAbrenCajon(pagos));
    pagos.Add()->SetAbrirCajon(true);    // cash
    QVERIFY(PagosAbrenCajon(pagos));
  }

  // Money in the drawer: cash, dollars, vouchers and a plain kind of any other mode; never a
  // card, credit, credit note, balance in favour or electronic money, whatever the kind says.
  void pagosEnCajon_data()
  {
    QTest::addColumn<QStringList>("modos");
    QTest::addColumn<bool>("enCajon");
    QTest::newRow("ninguno") << QStringList{} << false;
    QTest::newRow("sin efectivo")
        << QStringList{"TARJETA", "CREDITO", "NOTA DE CREDITO", "SALDO A FAVOR", "MONEDERO ELECTRONICO"} << false;
    for (const char* modo : {"CONTADO", "DOLARES", "VALES", "CHEQUE"})
      QTest::addRow("tarjeta y %s", modo) << QStringList{"TARJETA", QString::fromLatin1(modo)} << true;
  }
  void pagosEnCajon()
  {
    QFETCH(QStringList, modos);
    QFETCH(bool, enCajon);
    PagoTypes::TPagosManager pagos;
    for (const QString& modo : modos) pagos.Add()->SetModo(modo);
    QCOMPARE(PagosEnCajon(pagos), enCajon);
  }

  // Empty destinations do nothing (a build without the printouts).
  void destinosVacios()
  {
    const GanchosVenta::TDestinosImpresion previos = GanchosVenta::DestinosImpresion();
    GanchosVenta::DestinosImpresion() = {};
    for (TDestino d : {TDestino::TicketDirecto, TDestino::TicketHilo, TDestino::NotaHilo, TDestino::ApartadoDirecto,
                       TDestino::CotizacionDirecto, TDestino::DevolucionDirecto, TDestino::DevolucionHilo})
      Envia(d, kDocumento);
    GanchosVenta::DestinosImpresion() = previos;
  }
};

TOLVAR_TEST_MAIN(TestDespachoImpresion)
#include "tst_DespachoImpresion.moc"
