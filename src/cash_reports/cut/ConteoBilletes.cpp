/*
 * Builds the group of count boxes and converts between their text and a TConteo. Conteo reads the
 * boxes, SetConteo writes them, and a change in one of the eleven peso boxes runs txt1000Change,
 * which reads the count back through Total to refresh the total shown. The event filter turns
 * Enter and the arrows into moves between boxes, using the TabOrder property that the constructor
 * gives each one.
 */
#include "cash_reports/cut/ConteoBilletes.h"

#include <QApplication>
#include <QFormLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace ConteoBilletes {

namespace {
struct TDenominacion {
  const char* nombre;
  const char* titulo;
};
// A position here is also the index into FCajas and into the arrays of Conteo and SetConteo, so a
// row moved or added must be moved or added there too.
constexpr TDenominacion kDenominaciones[11] = {
    {"txt1000", "# Billetes de $1000:"}, {"txt500", "# Billetes de $500:"}, {"txt200", "# Billetes de $200:"},
    {"txt100", "# Billetes de $100:"},   {"txt50", "# Billetes de $50:"},   {"txt20", "# Billetes de $20:"},
    {"txt10", "# Monedas de $10:"},      {"txt5", "# Monedas de $5:"},      {"txt2", "# Monedas de $2:"},
    {"txt1", "# Monedas de $1:"},        {"txt05", "# Monedas de $0.5:"}};
} // namespace

TConteoBilletes::TConteoBilletes(QWidget* parent) : QGroupBox(QStringLiteral("Billetes y Monedas"), parent)
{
  setObjectName(QStringLiteral("grpBilletes"));
  Forma = new QFormLayout(this);
  auto* validador = new QIntValidator(0, 999999, this);
  for (int i = 0; i < 11; ++i) {
    auto* e = new QLineEdit(QStringLiteral("0"), this);
    e->setObjectName(QLatin1String(kDenominaciones[i].nombre));
    e->setValidator(validador);
    e->setAlignment(Qt::AlignRight);
    e->setProperty("TabOrder", i + 1);
    e->installEventFilter(this);
    // textChanged also fires for setText, so the total follows SetConteo and not just typing.
    connect(e, &QLineEdit::textChanged, this, &TConteoBilletes::txt1000Change);
    Forma->addRow(QString::fromUtf8(kDenominaciones[i].titulo), e);
    FCajas[i] = e;
  }
  for (int i = 1; i < 11; ++i)
    setTabOrder(FCajas[i - 1], FCajas[i]);
  txt1000 = FCajas[0];
  txt500 = FCajas[1];
  txt200 = FCajas[2];
  txt100 = FCajas[3];
  txt50 = FCajas[4];
  txt20 = FCajas[5];
  txt10 = FCajas[6];
  txt5 = FCajas[7];
  txt2 = FCajas[8];
  txt1 = FCajas[9];
  txt05 = FCajas[10];
  // Dollars and cents, as the payment takes them.
  txtDolares = new QLineEdit(QStringLiteral("0"), this);
  txtDolares->setObjectName(QStringLiteral("txtDolares"));
  // Accepts up to seven digits and two decimals: 1234.56 passes, 12.345 does not.
  txtDolares->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,7}(\\.\\d{0,2})?")), this));
  txtDolares->setAlignment(Qt::AlignRight);
  txtDolares->setProperty("TabOrder", kCajas);
  txtDolares->installEventFilter(this);
  Forma->addRow(QStringLiteral("Dólares:"), txtDolares);
  setTabOrder(txt05, txtDolares);
  txtTotal = new QLineEdit(this);
  txtTotal->setObjectName(QStringLiteral("txtTotal"));
  txtTotal->setReadOnly(true);
  txtTotal->setFocusPolicy(Qt::NoFocus);
  txtTotal->setAlignment(Qt::AlignRight);
  Forma->addRow(QStringLiteral("Total:"), txtTotal);
  // The boxes got their 0 before the handler was connected, so the first total is computed here,
  // once txtDolares and txtTotal exist.
  txt1000Change();
}

CorteRegistros::TConteo TConteoBilletes::Conteo() const
{
  CorteRegistros::TConteo c;
  int* campos[11] = {&c.B1000, &c.B500, &c.B200, &c.B100, &c.B50, &c.B20, &c.B10, &c.B5, &c.B2, &c.B1, &c.B05};
  // An emptied box counts as 0, because toInt gives 0 for text it cannot read.
  for (int i = 0; i < 11; ++i)
    *campos[i] = FCajas[i]->text().trimmed().toInt();
  c.Dolares = money::Currency::parse(txtDolares->text().trimmed()).value_or(money::Currency());
  return c;
}

void TConteoBilletes::SetConteo(const CorteRegistros::TConteo& c)
{
  const int valores[11] = {c.B1000, c.B500, c.B200, c.B100, c.B50, c.B20, c.B10, c.B5, c.B2, c.B1, c.B05};
  for (int i = 0; i < 11; ++i)
    FCajas[i]->setText(QString::number(valores[i]));
  txtDolares->setText(c.Dolares.isZero() ? QStringLiteral("0") : c.Dolares.toSqlText().chopped(2));
}

void TConteoBilletes::Limpia() { SetConteo({}); }

money::Currency TConteoBilletes::Total() const { return Conteo().Total(); }

void TConteoBilletes::txt1000Change() { txtTotal->setText(Total().toSqlText().chopped(2)); }

bool TConteoBilletes::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::KeyPress)
    return QGroupBox::eventFilter(watched, event);
  auto* caja = qobject_cast<QLineEdit*>(watched);
  const int tecla = static_cast<QKeyEvent*>(event)->key();
  if (!caja || !caja->property("TabOrder").isValid())
    return QGroupBox::eventFilter(watched, event);
  switch (tecla) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Down: {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The filter sees this Tab too and lets it through in its default branch, so Qt moves the
    // focus; the key actually pressed is swallowed.
    QApplication::sendEvent(caja, &tab);
    return true;
  }
  case Qt::Key_Up: {
    const int t = caja->property("TabOrder").toInt();
    // From the dollars (12) this goes to box 11, the $0.50 coins; from box 2 or 1 it goes to box
    // 1.
    Caja(t < 3 ? 1 : t - 1)->setFocus(Qt::BacktabFocusReason);
    return true;
  }
  default:
    return QGroupBox::eventFilter(watched, event);
  }
}

} // namespace ConteoBilletes
