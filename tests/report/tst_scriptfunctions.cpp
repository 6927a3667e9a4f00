// The functions the program adds to the templates, called the way a template calls them:
// by name through the report script, with the declared parameter types and defaults.
#include "support/TestEnv.h"

#include "cash_reports/Functions.h"
#include "catalogue/sat/Nombres.h"
#include "platform/report/Expression.h"
#include "platform/report/ScriptFunctions.h"

#include <atomic>
#include <thread>

using report::Value;

namespace {

// A context whose functions are those of a report script.
class ScriptContext : public report::TMapContext {
public:
  // Eval reaches functions through the Call override, which forwards name and arguments to this
  // script; declared parameter types and defaults therefore apply as they do in a template.
  report::TfsScript script;
  bool Call(const QString& name, const std::vector<Value>& args, Value& out) override {
    return script.CallMethod(name, args, out);
  }
};

// Every date built here falls in May 2024, so only the day and the time distinguish the shifts.
QDateTime at(int day, int h, int m) { return QDateTime(QDate(2024, 5, day), QTime(h, m)); }

} // namespace

class TestScriptFunctions : public QObject {
  Q_OBJECT

  std::unique_ptr<ScriptContext> ctx_;

  // Results are compared as text, so a number must also print as expected: 2.5 as "2.5" and 3 as
  // "3".
  QString eval(const QString& expression) { return ctx_->Eval(expression).toText(); }

private Q_SLOTS:
  void initTestCase() {
    Functions::Inicializa();
    Functions::Inicializa();   // a second start-up registers nothing twice
    ctx_ = std::make_unique<ScriptContext>();
  }
  // Tears down in the reverse order of initTestCase: the context and its script go before the
  // functions are withdrawn.
  void cleanupTestCase() {
    ctx_.reset();
    Functions::Finaliza();
  }

  // The whole list is compared, order included, so a function that is missing, moved or registered
  // twice by the second Inicializa fails here. A newly added function needs its name at the
  // matching place.
  void registersInOrder() {
    QStringList names;
    for (const report::TfsMethod& m : ctx_->script.Methods()) {
      QCOMPARE(m.Category, QStringLiteral("VeviZOD"));
      QVERIFY(m.Description.startsWith(QLatin1Char(' ')));
      names << m.Name;
    }
    QCOMPARE(names, QStringList({"RedondeoArticulo", "FloatToText", "LeftPad", "HorasLaboradas", "ObtenerRegimen",
                                 "ObtenerMetodoPago", "ObtenerFormaPago", "ObtenerFacturaTipo", "ObtenerUsoCfdi",
                                 "ObtenerObjetoImpuesto", "ObtenerImpuesto", "ObtenerMoneda", "ObtenerTipoComprobante",
                                 "ObtenerNombreImpuesto"}));
    // The lower-case name checks that the look-up ignores case, since the method is registered as
    // LeftPad.
    const report::TfsMethod* pad = ctx_->script.FindMethod(QStringLiteral("leftpad"));
    QVERIFY(pad);
    QCOMPARE(pad->Params.size(), size_t(2));
    // This default is what lets a template write LeftPad(42) without a width.
    QVERIFY(pad->Params[1].HasDefault);
    QCOMPARE(pad->Description, QStringLiteral(" Agrega el caracter 0 a la Izq. de Value"));
  }

  void cases_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("result");
    // Amounts go to the nearest half, with the quarter points going up: 2.24 gives 2 but 2.25
    // gives 2.5, and 2.74 stays at 2.5 while 2.75 reaches 3.
    QTest::newRow("redondeo 2.24") << "RedondeoArticulo(2.24)" << "2";
    QTest::newRow("redondeo 2.25") << "RedondeoArticulo(2.25)" << "2.5";
    QTest::newRow("redondeo 2.74") << "RedondeoArticulo(2.74)" << "2.5";
    QTest::newRow("redondeo 2.75") << "RedondeoArticulo(2.75)" << "3";
    QTest::newRow("redondeo entero") << "RedondeoArticulo(3)" << "3";
    // Negative amounts do not mirror positive ones: the nearest half to -2.6 is -2.5, yet the
    // expected result is -2.
    QTest::newRow("redondeo negativo") << "RedondeoArticulo(-2.6)" << "-2";
    // The second argument decides whether the currency and the cents follow the words. The noun
    // stays plural even for one peso.
    QTest::newRow("letra 1 pesos") << "FloatToText(1, True)" << "UN PESOS 00/100 M.N.";
    QTest::newRow("letra 45") << "FloatToText(45, False)" << "CUARENTA Y CINCO";
    // Exactly one hundred has its own word, CIEN; with anything after it the word becomes CIENTO,
    // as in the next two rows.
    QTest::newRow("letra 100") << "FloatToText(100, False)" << "CIEN";
    QTest::newRow("letra 101") << "FloatToText(101, False)" << "CIENTO UN";
    QTest::newRow("letra 115") << "FloatToText(115, False)" << "CIENTO QUINCE";
    QTest::newRow("letra 1000") << "FloatToText(1000, False)" << "UN MIL";
    QTest::newRow("letra 1001") << "FloatToText(1001, False)" << "UN MIL UN";
    QTest::newRow("letra 21000") << "FloatToText(21000, False)" << "VEINTIUN MIL";
    // The singular MILLON is used for one million only, while the next row needs MILLONES;
    // thousands keep MIL in either case.
    QTest::newRow("letra millón") << "FloatToText(1000000, False)" << "UN MILLON";
    QTest::newRow("letra 2.5 millones") << "FloatToText(2500000, False)" << "DOS MILLONES QUINIENTOS MIL";
    QTest::newRow("letra 12.50") << "FloatToText(12.50, True)" << "DOCE PESOS 50/100 M.N.";
    QTest::newRow("letra 16") << "FloatToText(16, True)" << "DIEZ Y SEIS PESOS 00/100 M.N.";
    QTest::newRow("letra 45.50") << "FloatToText(45.50, True)" << "CUARENTA Y CINCO PESOS 50/100 M.N.";
    // Zero pesos has no word of its own, so the text begins with the space that separates words
    // from currency. The same holds for 0.25 and 0.004.
    QTest::newRow("letra cero") << "FloatToText(0, True)" << " PESOS 00/100 M.N.";
    QTest::newRow("letra 0.25") << "FloatToText(0.25, True)" << " PESOS 25/100 M.N.";
    // Words and cents of the amount rounded to cents, as it prints beside them: a fraction
    // that rounds to a whole peso is carried into the pesos, never "100/100".
    QTest::newRow("letra 0.999") << "FloatToText(0.999, True)" << "UN PESOS 00/100 M.N.";
    QTest::newRow("letra 99.9999") << "FloatToText(99.9999, True)" << "CIEN PESOS 00/100 M.N.";
    QTest::newRow("letra 1999.995") << "FloatToText(1999.995, True)" << "DOS MIL PESOS 00/100 M.N.";
    QTest::newRow("letra 12.345") << "FloatToText(12.345, True)" << "DOCE PESOS 35/100 M.N.";
    // Rounding happens once, from the full value: 12.3449 gives 34 cents. Rounding first to 12.345
    // and then to cents would give 35.
    QTest::newRow("letra 12.3449") << "FloatToText(12.3449, True)" << "DOCE PESOS 34/100 M.N.";
    QTest::newRow("letra 0.004") << "FloatToText(0.004, True)" << " PESOS 00/100 M.N.";
    QTest::newRow("letra negativa") << "FloatToText(-45, False)" << "";
    // A text argument is converted to a number before the call, so amounts held in text fields
    // work too.
    QTest::newRow("letra de un campo texto") << "FloatToText('1234.56', True)" << "UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS 56/100 M.N.";
    // With no width given, the result is padded to 8 characters.
    QTest::newRow("pad 42") << "LeftPad(42)" << "00000042";
    QTest::newRow("pad 42 de 4") << "LeftPad(42, 4)" << "0042";
    // A value longer than the width loses its leading digits and keeps the last ones, so 123456 at
    // width 4 becomes 3456.
    QTest::newRow("pad corta") << "LeftPad(123456, 4)" << "3456";
    // The sign counts as an ordinary character: the zeros go in front of "-5" rather than between
    // the sign and the digit.
    QTest::newRow("pad negativo") << "LeftPad(-5, 4)" << "00-5";
    QTest::newRow("pad cero") << "LeftPad(7, 0)" << "";
    // Codes and folios wider than 32 bits (a bar code read from a text field) keep every digit.
    QTest::newRow("pad código de barras") << "LeftPad('750123456789', 13)" << "0750123456789";
    QTest::newRow("pad 13 dígitos") << "LeftPad(7501234567890, 13)" << "7501234567890";
    // 4294967297 is 2^32 + 1, so a value cut to 32 bits would be 1 and print as 0001; 7297 shows
    // that the full number was used.
    QTest::newRow("pad 10 dígitos corta") << "LeftPad(4294967297, 4)" << "7297";
    QTest::newRow("horas mismo día") << "HorasLaboradas(<E1>, <S1>)" << "07:30";
    // Here the exit carries the same date as the entry but an earlier time, 18:00 to 06:00, and is
    // counted as falling on the next day: 12 hours.
    QTest::newRow("horas de noche") << "HorasLaboradas(<E2>, <S2>)" << "12:00";
    // Hours are not wrapped at 24: from day 1 at 06:00 to day 3 at 07:30 is two days and an hour
    // and a half, 49:30.
    QTest::newRow("horas varios días") << "HorasLaboradas(<E3>, <S3>)" << "49:30";
    QTest::newRow("horas sin salida") << "HorasLaboradas(<E1>, 0)" << "";
    QTest::newRow("horas salida antigua") << "HorasLaboradas(<E1>, <Antigua>)" << "";
    // The SAT names are not loaded in this test, so the look-ups find nothing; the brackets make
    // the empty answer visible in the compared text.
    QTest::newRow("moneda vacía") << "'[' + ObtenerMoneda('MXN') + ']'" << "[]";
    QTest::newRow("impuesto vacío") << "'[' + ObtenerImpuesto('002', 'Tasa', '0.160000') + ']'" << "[]";
  }
  void cases() {
    QFETCH(QString, call);
    QFETCH(QString, result);
    // The expressions read these as <E1>, <S1> and so on. They are set again for each row, on the
    // context all tests share.
    ctx_->SetVariable(QStringLiteral("E1"), at(1, 6, 0));
    ctx_->SetVariable(QStringLiteral("S1"), at(1, 13, 30));
    ctx_->SetVariable(QStringLiteral("E2"), at(1, 18, 0));
    ctx_->SetVariable(QStringLiteral("S2"), at(1, 6, 0));
    ctx_->SetVariable(QStringLiteral("E3"), at(1, 6, 0));
    ctx_->SetVariable(QStringLiteral("S3"), at(3, 7, 30));
    ctx_->SetVariable(QStringLiteral("Antigua"), QDateTime(QDate(2019, 12, 31), QTime(23, 59)));
    QCOMPARE(eval(call), result);
  }

  void wrongCallsFail_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("message");
    // FloatToText has no default for its second parameter, so one argument is too few, whereas
    // LeftPad accepts one or two.
    QTest::newRow("faltan") << "FloatToText(1)" << "Faltan parámetros en la llamada a FloatToText";
    QTest::newRow("sobran") << "LeftPad(1, 2, 3)" << "Demasiados parámetros en la llamada a LeftPad";
    QTest::newRow("tipo") << "LeftPad('x')" << "No se puede convertir";
  }
  void wrongCallsFail() {
    QFETCH(QString, call);
    QFETCH(QString, message);
    try {
      ctx_->Eval(call);
      // Reached only when Eval returns normally, so a call that is wrongly accepted fails the
      // test.
      QFAIL("se esperaba un error");
    } catch (const report::EEvalError& e) {
      QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
    }
  }

  // With the SAT names of the program folder loaded, the look-ups answer their names; an
  // unknown key still answers empty.
  void satLookups_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("result");
    QTest::newRow("régimen") << "ObtenerRegimen('601')" << "General de Ley Personas Morales";
    // The key may arrive as a number; it has to match the same entry as its text form would.
    QTest::newRow("régimen de un número") << "ObtenerRegimen(612)" << "Personas Físicas con Actividades Empresariales y Profesionales";
    QTest::newRow("método de pago") << "ObtenerMetodoPago('PUE')" << "Pago en una sola exhibición";
    QTest::newRow("forma de pago") << "ObtenerFormaPago('04')" << "Tarjeta de crédito";
    QTest::newRow("tipo de factura") << "ObtenerFacturaTipo('I')" << "Ingreso";
    QTest::newRow("uso cfdi") << "ObtenerUsoCfdi('G03')" << "Gastos en general.";
    QTest::newRow("objeto impuesto") << "ObtenerObjetoImpuesto('02')" << "Sí objeto de impuesto.";
    // Three arguments make up one answer: the tax code becomes IVA, the factor type is kept as
    // given, and the rate 0.160000 is shown as 16.00%.
    QTest::newRow("impuesto") << "ObtenerImpuesto('002', 'Tasa', '0.160000')" << "IVA Tasa 16.00%";
    QTest::newRow("moneda") << "ObtenerMoneda('MXN')" << "Peso Mexicano";
    QTest::newRow("tipo de comprobante") << "ObtenerTipoComprobante('P')" << "Pago";
    QTest::newRow("nombre de impuesto") << "ObtenerNombreImpuesto('003')" << "IEPS";
    QTest::newRow("clave desconocida") << "'[' + ObtenerFormaPago('77') + ']'" << "[]";
    QTest::newRow("clave nula") << "'[' + ObtenerRegimen(Null) + ']'" << "[]";
  }
  void satLookups() {
    QFETCH(QString, call);
    QFETCH(QString, result);
    testenv::ProgramFolder folder;
    QVERIFY(Sat::Nombres::CargaDeCarpeta());
    const QString got = eval(call);
    // Unloaded before the comparison because a failing QCOMPARE returns at once; names left loaded
    // would carry over into later rows and tests that expect none.
    Sat::Nombres::Descarga();
    QCOMPARE(got, result);
  }

  // Print threads run scripts of their own at the same time: each thread its own script.
  void satLookupsFromThreads() {
    testenv::ProgramFolder folder;
    // The names are loaded before the first thread starts and unloaded after the last one is
    // joined, so the threads only read them.
    QVERIFY(Sat::Nombres::CargaDeCarpeta());
    // Threads count mismatches here instead of using test macros; the main thread checks the total
    // of the 1200 evaluations after joining.
    std::atomic<int> malos{0};
    std::vector<std::thread> hilos;
    for (int i = 0; i < 6; ++i)
      hilos.emplace_back([&] {
        ScriptContext ctx;
        for (int n = 0; n < 200; ++n)
          if (ctx.Eval(QStringLiteral("ObtenerRegimen('601') + '|' + ObtenerFormaPago('01')")).toText() !=
              QLatin1String("General de Ley Personas Morales|Efectivo"))
            ++malos;
      });
    // Joining must come before Descarga, and also before the vector is destroyed, since destroying
    // a joinable std::thread ends the program.
    for (auto& h : hilos) h.join();
    Sat::Nombres::Descarga();
    QCOMPARE(malos.load(), 0);
  }

  // The same computations without a report, as other code may call them.
  // Worked hours come out to the minute for every whole-minute shift: an entry at any minute
  // of the day and an exit up to a day and a half later never lose a minute to the
  // arithmetic of the day fractions (7 h 30 is 07:30, not 07:29).
  void horasLaboradasAlMinuto() {
    QStringList malas;
    // Entries are sampled every 7 minutes; as 7 shares no factor with 60, every minute of the hour
    // still occurs. With 2161 durations for each of 206 entries, about 445,000 shifts are tried.
    for (int entrada = 0; entrada < 24 * 60; entrada += 7) {
      const QDateTime e = at(3, 0, 0).addSecs(entrada * 60);
      for (int minutos = 0; minutos <= 36 * 60; minutos += 1) {
        // Hours are padded to two digits but not limited to a day: 450 minutes give 07:30 and the
        // last duration, 2160, gives 36:00.
        const QString esperado = QString::asprintf("%.2d:%.2d", minutos / 60, minutos % 60);
        const QString dado = Functions::HorasLaboradas(e, e.addSecs(minutos * 60));
        // Only the first five mismatches are kept, so a general error still gives a short message
        // in the single check after the loops.
        if (dado != esperado && malas.size() < 5)
          malas << e.toString(QStringLiteral("hh:mm")) + QStringLiteral(" + ") + esperado + QStringLiteral(" -> ") + dado;
      }
    }
    QVERIFY2(malas.isEmpty(), qPrintable(malas.join(QStringLiteral("; "))));
  }

  void directCalls() {
    // The raw value counts ten-thousandths, so 123456700 is 12345.67. Called directly the words
    // come back in lower case, whereas the calls through the script expect capitals.
    QCOMPARE(Functions::FloatToText(money::Currency::fromRaw(123456700), true),
             QStringLiteral("doce mil trescientos cuarenta y cinco pesos 67/100 m.n."));
    QCOMPARE(Functions::LeftPad(9), QStringLiteral("00000009"));
    QCOMPARE(Functions::RedondeoArticulo(7.8), 8.0);
    // Only the hour part is compared, 08:10 to 09:20 being 1 h 10; horasLaboradasAlMinuto covers
    // the minutes.
    QCOMPARE(Functions::HorasLaboradas(at(2, 8, 10), at(2, 9, 20)).left(3), QStringLiteral("01:"));
  }
};

TOLVAR_TEST_MAIN(TestScriptFunctions)
#include "tst_scriptfunctions.moc"
