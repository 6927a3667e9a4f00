// The template language: operators, money kept exact, variables that are themselves
// expressions, fields, built-in functions, display formats and the messages of
// expressions that cannot be evaluated.
#include "support/TestEnv.h"

#include "platform/report/Expression.h"

using report::FormatKind;
using report::TMapContext;
using report::Value;

class TestExpression : public QObject {
  Q_OBJECT

  TMapContext ctx_;

private Q_SLOTS:
  void initTestCase() {
    ctx_.SetVariable(QStringLiteral("Venta"), 42);
    ctx_.SetVariable(QStringLiteral("NumLetra"), QStringLiteral("'DOCE PESOS 50/100 M.N.'"));
    ctx_.SetVariable(QStringLiteral("Total"), QStringLiteral("<qry.\"IMPORTE\"> * 2"));
    ctx_.SetVariable(QStringLiteral("Cadena"), QStringLiteral("Venta"));   // plain text is an expression too
    ctx_.SetVariable(QStringLiteral("Fecha"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    ctx_.SetVariable(QStringLiteral("Ciclo"), QStringLiteral("<Ciclo> + 1"));
    ctx_.SetVariable(QStringLiteral("Vacia"), QString());
    ctx_.SetVariable(QStringLiteral("Precio"), QVariant::fromValue(money::Currency::fromRaw(199900)));
    ctx_.SetField(QStringLiteral("qry"), QStringLiteral("IMPORTE"), Value::fromMoney(money::Currency::fromRaw(125000)));
    ctx_.SetField(QStringLiteral("qry"), QStringLiteral("CANTIDAD"), Value::fromMoney(money::Currency(3)));
    ctx_.SetField(QStringLiteral("qry"), QStringLiteral("DIEZCENTAVOS"), Value::fromMoney(money::Currency::fromRaw(1000)));
    ctx_.SetField(QStringLiteral("qry"), QStringLiteral("VEINTECENTAVOS"), Value::fromMoney(money::Currency::fromRaw(2000)));
    ctx_.SetField(QStringLiteral("qry"), QStringLiteral("DESCRIPCION"), Value::fromText(QStringLiteral("Refresco cola 600 ml")));
    ctx_.SetField(QStringLiteral("qry"), QStringLiteral("NULO"), Value());
  }

  void evaluates_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    const int Int = int(Value::Kind::Int), Float = int(Value::Kind::Float), Money = int(Value::Kind::Money),
              Text = int(Value::Kind::Text), Bool = int(Value::Kind::Bool), Date = int(Value::Kind::DateTime),
              Null = int(Value::Kind::Null);
    QTest::newRow("precedencia") << "1 + 2 * 3" << "7" << Int;
    QTest::newRow("paréntesis") << "(1 + 2) * 3" << "9" << Int;
    QTest::newRow("división real") << "7 / 2" << "3.5" << Float;
    QTest::newRow("div") << "7 div 2" << "3" << Int;
    QTest::newRow("mod") << "7 mod 2" << "1" << Int;
    QTest::newRow("menos unario") << "-(2 - 5)" << "3" << Int;
    QTest::newRow("hexadecimal") << "$FF" << "255" << Int;
    QTest::newRow("concatenación") << "'Tol' + 'var'" << "Tolvar" << Text;
    QTest::newRow("comilla doble") << "'It''s'" << "It's" << Text;
    QTest::newRow("texto y número") << "'Caja ' + 3" << "Caja 3" << Text;
    QTest::newRow("códigos de carácter") << "Length('a'#13#10'b')" << "4" << Int;
    QTest::newRow("importe por cantidad") << "<qry.\"IMPORTE\"> * <qry.\"CANTIDAD\">" << "37.5" << Money;
    QTest::newRow("importe exacto") << "<qry.\"DIEZCENTAVOS\"> + <qry.\"VEINTECENTAVOS\"> = 0.3" << "True" << Bool;
    QTest::newRow("campo sin ángulos") << "qry.\"IMPORTE\" - 2" << "10.5" << Money;
    QTest::newRow("campo por nombre") << "qry.DESCRIPCION" << "Refresco cola 600 ml" << Text;
    QTest::newRow("importe y real") << "<qry.\"IMPORTE\"> * 1.16" << "14.5" << Float;
    QTest::newRow("variable valor") << "<Venta> + 1" << "43" << Int;
    QTest::newRow("variable sin ángulos") << "Venta * 2" << "84" << Int;
    QTest::newRow("variable texto citado") << "<NumLetra>" << "DOCE PESOS 50/100 M.N." << Text;
    QTest::newRow("variable expresión") << "<Total>" << "25" << Money;
    QTest::newRow("variable texto llano") << "<Cadena>" << "42" << Int;
    QTest::newRow("variable vacía") << "<Vacia>" << "" << Null;
    QTest::newRow("variable importe") << "<Precio> * 3" << "59.97" << Money;
    QTest::newRow("nulo en suma") << "<qry.\"NULO\"> + 5" << "5" << Int;
    QTest::newRow("IIF") << "IIF(<Venta> > 40, 'mayor', 'menor')" << "mayor" << Text;
    QTest::newRow("IIF perezoso") << "IIF(True, 1, 1 / 0)" << "1" << Int;
    QTest::newRow("lógica") << "not (1 > 2) and (2 >= 2)" << "True" << Bool;
    QTest::newRow("or") << "(1 = 2) or ('a' <> 'b')" << "True" << Bool;
    QTest::newRow("texto numérico") << "'10' = 10" << "True" << Bool;
    QTest::newRow("comparación de textos") << "'abc' < 'abd'" << "True" << Bool;
    QTest::newRow("FormatFloat") << "FormatFloat('#,##0.00', 1234.5)" << "1,234.50" << Text;
    QTest::newRow("FormatFloat importe") << "FormatFloat('#,##0.00', <qry.\"IMPORTE\"> * 1000)" << "12,500.00" << Text;
    QTest::newRow("FormatDateTime") << "FormatDateTime('dd/mm/yyyy hh:nn', <Fecha>)" << "05/03/2024 14:07" << Text;
    QTest::newRow("fecha más un día") << "<Fecha> + 1" << "06/03/2024 14:07:09" << Date;
    QTest::newRow("Date de hoy") << "FormatDateTime('yyyymmdd', Date) = FormatDateTime('yyyymmdd', Now)" << "True" << Bool;
    QTest::newRow("Copy") << "Copy('Tolvar', 2, 3)" << "olv" << Text;
    QTest::newRow("Copy desde cero") << "Copy('abc', 0, 2)" << "ab" << Text;
    QTest::newRow("Copy fuera") << "Copy('abc', 5, 2)" << "" << Text;
    QTest::newRow("Length") << "Length('Piñata')" << "6" << Int;
    QTest::newRow("UpperCase") << "UpperCase('piñata')" << "PIÑATA" << Text;
    QTest::newRow("Trim") << "'[' + Trim('  x  ') + ']'" << "[x]" << Text;
    QTest::newRow("Round al par") << "Round(2.5)" << "2" << Int;
    QTest::newRow("Round al par 2") << "Round(3.5)" << "4" << Int;
    QTest::newRow("Int") << "Int(-2.7)" << "-2" << Float;
    QTest::newRow("Frac") << "Frac(2.75)" << "0.75" << Float;
    QTest::newRow("Frac importe") << "Frac(<qry.\"IMPORTE\">)" << "0.5" << Money;
    QTest::newRow("Str") << "Str(12.5) + '!'" << "12.5!" << Text;
    QTest::newRow("Pos") << "Pos('var', 'Tolvar')" << "4" << Int;
    QTest::newRow("Página") << "'Pág. ' + IntToStr(3)" << "Pág. 3" << Text;
  }
  void evaluates() {
    QFETCH(QString, expression);
    QFETCH(QString, text);
    QFETCH(int, kind);
    const Value v = ctx_.Eval(expression);
    QCOMPARE(v.toText(), text);
    QCOMPARE(int(v.kind()), kind);
  }

  void failsWithMessage_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("message");
    QTest::newRow("incompleta") << "1 +" << "Error de sintaxis en la expresión \"1 +\"";
    QTest::newRow("paréntesis") << "(1 + 2" << "se esperaba \")\"";
    QTest::newRow("variable") << "<Desconocida> + 1" << "Variable desconocida: Desconocida";
    QTest::newRow("función") << "Foo(1)" << "Función desconocida: Foo";
    QTest::newRow("cero") << "1 / 0" << "División entre cero";
    QTest::newRow("texto por número") << "'abc' * 2" << "No se puede convertir el texto \"abc\" a número";
    QTest::newRow("parámetros") << "Copy('a', 1)" << "Número de parámetros incorrecto en Copy";
    QTest::newRow("campo") << "<qry.\"NOEXISTE\">" << "no tiene el campo NOEXISTE";
    QTest::newRow("conjunto") << "<otro.\"X\">" << "Conjunto de datos desconocido: otro";
    QTest::newRow("ciclo") << "<Ciclo>" << "se refiere a sí misma";
  }
  void failsWithMessage() {
    QFETCH(QString, expression);
    QFETCH(QString, message);
    try {
      ctx_.Eval(expression);
      QFAIL("se esperaba un error");
    } catch (const report::EEvalError& e) {
      QVERIFY2(e.Message().contains(message), qPrintable(e.Message()));
    }
  }

  void splitsText() {
    const auto parts = report::SplitText(QStringLiteral("Total: [<Total> #n#,##0.00] [IIF(1>0,'[x]','y')]!"));
    QCOMPARE(parts.size(), size_t(5));
    QCOMPARE(parts[0].literal, QStringLiteral("Total: "));
    QCOMPARE(parts[1].expression, QStringLiteral("<Total>"));
    QCOMPARE(parts[1].formatKind, QChar(u'n'));
    QCOMPARE(parts[1].format, QStringLiteral("#,##0.00"));
    QCOMPARE(parts[3].expression, QStringLiteral("IIF(1>0,'[x]','y')"));
    QCOMPARE(parts[4].literal, QStringLiteral("!"));
    // An unclosed bracket is plain text.
    const auto open = report::SplitText(QStringLiteral("a [b"));
    QCOMPARE(open.size(), size_t(1));
    QCOMPARE(open[0].literal, QStringLiteral("a [b"));
  }

  void formats_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    const int N = int(FormatKind::Numeric), D = int(FormatKind::DateTime), B = int(FormatKind::Boolean);
    QTest::newRow("patrón") << "1234.5" << N << "#,##0.00" << "1,234.50";
    QTest::newRow("importe exacto") << "<qry.\"IMPORTE\"> * 1000" << N << "#,##0.00" << "12,500.00";
    QTest::newRow("negativo") << "-1234.5" << N << "#,##0.00" << "-1,234.50";
    QTest::newRow("%2.2f") << "1234.567" << N << "%2.2f" << "1234.57";
    QTest::newRow("%2.2n") << "1234.567" << N << "%2.2n" << "1,234.57";
    QTest::newRow("%2.2m") << "1234.5" << N << "%2.2m" << "$1,234.50";
    QTest::newRow("%m negativo") << "-5" << N << "%2.2m" << "-$5.00";
    QTest::newRow("%d") << "42" << N << "Folio %5.5d" << "Folio 00042";
    QTest::newRow("texto sin formato") << "'abc'" << N << "#,##0.00" << "abc";
    QTest::newRow("fecha") << "<Fecha>" << D << "dd/mm/yyyy" << "05/03/2024";
    QTest::newRow("lógico") << "1 = 1" << B << "No,Sí" << "Sí";
  }
  void formats() {
    QFETCH(QString, expression);
    QFETCH(int, kind);
    QFETCH(QString, format);
    QFETCH(QString, text);
    QCOMPARE(report::FormatValue(ctx_.Eval(expression), FormatKind(kind), format), text);
  }
};

TOLVAR_TEST_MAIN(TestExpression)
#include "tst_expression.moc"
