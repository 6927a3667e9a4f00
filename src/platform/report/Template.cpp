/*
 * Reads a report template from XML into a TfrxTemplate tree of variables, databases, queries,
 * pages, bands and objects. LoadTemplate reads the file and hands its bytes to ParseTemplate,
 * which runs a Loader over one QXmlStreamReader and then checks the outcome. The Loader's methods
 * share that reader's position, so a method that handles an element must consume it up to its end
 * tag before returning. Attributes are copied into Attrs, which ignores name case and supplies
 * defaults, and the read functions turn them into fields. XML errors stay in the reader until
 * ParseTemplate throws them as EReportError. ParseObject builds a single object from an attribute
 * list through the same code.
 */
#include "platform/report/Template.h"

#include "platform/ui/Colores.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cctype>

namespace report {

// what() carries the bare message, while text_ adds the template and, if given, the object name.
EReportError::EReportError(const QString& templateName, const QString& object, const QString& message)
    : std::runtime_error(message.toStdString()), template_(templateName), object_(object), detail_(message) {
  if (object.isEmpty())
    text_ = QStringLiteral("Error en la plantilla de reporte \"%1\": %2").arg(templateName, message);
  else
    text_ = QStringLiteral("Error en la plantilla de reporte \"%1\", objeto \"%2\": %3").arg(templateName, object, message);
}

// A path that ends in a separator has no file part, so the path is returned whole rather than an
// empty name.
QString DisplayName(const QString& fileName) {
  const QString n = QFileInfo(fileName).fileName();
  return n.isEmpty() ? fileName : n;
}

// The result points into Queries and is valid while that vector is unchanged. If names repeat, the
// first one wins.
const TfrxQuery* TfrxTemplate::FindQuery(const QString& name) const {
  for (const TfrxQuery& q : Queries)
    if (q.Name.compare(name, Qt::CaseInsensitive) == 0) return &q;
  return nullptr;
}

const TfrxDatabase* TfrxTemplate::FindDatabase(const QString& name) const {
  for (const TfrxDatabase& d : Databases)
    if (d.Name.compare(name, Qt::CaseInsensitive) == 0) return &d;
  // An empty name means the sole database. With two or more it is ambiguous and gives nullptr, as
  // does a name that matches nothing.
  return Databases.size() == 1 && name.isEmpty() ? &Databases.front() : nullptr;
}

QColor ColorFromTemplate(const QString& text, const QColor& systemColor) {
  return ui::StringToColor(text, nullptr, systemColor);
}

namespace {

// Attribute set with names lower-cased both on insertion and on lookup, so "Font.Name" and
// "font.name" are the same key. When two names differ only in case, the later value replaces the
// earlier one. Values are copied, so the set stays usable after the reader moves on.
class Attrs {
public:
  explicit Attrs(const QXmlStreamAttributes& a) {
    for (const QXmlStreamAttribute& x : a) map_.insert(x.name().toString().toLower(), x.value().toString());
  }
  explicit Attrs(const std::vector<std::pair<QString, QString>>& a) {
    for (const auto& [name, value] : a) map_.insert(name.toLower(), value);
  }
  bool has(const char* name) const { return map_.contains(QString::fromLatin1(name).toLower()); }
  // The default applies when the attribute is missing; one that is present but empty returns its
  // empty text.
  QString str(const char* name, const QString& def = {}) const {
    return map_.value(QString::fromLatin1(name).toLower(), def);
  }
  double num(const char* name, double def = 0) const {
    const QString v = str(name);
    if (v.isEmpty()) return def;
    bool ok = false;
    const double d = v.trimmed().toDouble(&ok);
    return ok ? d : def;
  }
  // Once a value is present and not blank, text other than "true" or "1" means false, even where
  // the default is true.
  bool flag(const char* name, bool def) const {
    const QString v = str(name).trimmed().toLower();
    if (v.isEmpty()) return def;
    return v == QLatin1String("true") || v == QLatin1String("1");
  }
  // Text attributes hold Windows line ends.
  QString text(const char* name) const {
    QString v = str(name);
    // Pairs must be replaced before lone carriage returns, or each "\r\n" would become two line
    // breaks.
    v.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    v.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return v;
  }

private:
  QHash<QString, QString> map_;
};

// Overwrites what the attributes mention and leaves the other font fields at the values the caller
// passed in.
void readFont(const Attrs& a, TfrxFont& f) {
  if (a.has("Font.Name")) f.Name = a.str("Font.Name");
  if (a.has("Font.Height")) {
    const double h = a.num("Font.Height", -13);
    // Font.Height takes precedence over Font.Size. A negative height is the character height
    // itself, so -13 gives 13 pixels, while 16 gives 13.6.
    f.PixelSize = h < 0 ? -h : h * 0.85;   // a positive height includes the line's leading
  } else if (a.has("Font.Size")) {
    // Points become pixels at 96 per inch and 72 points per inch: size 10 gives about 13.33.
    f.PixelSize = a.num("Font.Size", 10) * 96.0 / 72.0;
  }
  // Keeps a zero height or size from producing a font with no extent.
  if (f.PixelSize < 1) f.PixelSize = 1;
  if (a.has("Font.Style")) {
    const QString s = a.str("Font.Style");
    bool ok = false;
    // The style comes either as a bit mask or as a set of names: 3 and "[fsBold, fsItalic]" both
    // give bold italic. Text without a known name clears the four flags.
    const int bits = s.toInt(&ok);
    if (ok) {
      f.Bold = bits & 1;
      f.Italic = bits & 2;
      f.Underline = bits & 4;
      f.StrikeOut = bits & 8;
    } else {
      f.Bold = s.contains(QLatin1String("fsBold"), Qt::CaseInsensitive);
      f.Italic = s.contains(QLatin1String("fsItalic"), Qt::CaseInsensitive);
      f.Underline = s.contains(QLatin1String("fsUnderline"), Qt::CaseInsensitive);
      f.StrikeOut = s.contains(QLatin1String("fsStrikeOut"), Qt::CaseInsensitive);
    }
  }
  if (a.has("Font.Color")) {
    const QColor c = ColorFromTemplate(a.str("Font.Color"), Qt::black);
    // An unreadable colour falls back to black, so the font is not left with an invalid QColor.
    f.Color = c.isValid() ? c : QColor(Qt::black);
  }
}

// Typ is a mask of sides: 1 left, 2 right, 4 top, 8 bottom. "[ftLeft, ftTop]" gives 5, and 15 is a
// full box. A number is stored as it stands.
void readFrame(const Attrs& a, TfrxFrame& f) {
  if (a.has("Frame.Typ")) {
    const QString s = a.str("Frame.Typ");
    bool ok = false;
    const int bits = s.toInt(&ok);
    if (ok) {
      f.Typ = bits;
    } else {
      f.Typ = 0;
      if (s.contains(QLatin1String("ftLeft"), Qt::CaseInsensitive)) f.Typ |= 1;
      if (s.contains(QLatin1String("ftRight"), Qt::CaseInsensitive)) f.Typ |= 2;
      if (s.contains(QLatin1String("ftTop"), Qt::CaseInsensitive)) f.Typ |= 4;
      if (s.contains(QLatin1String("ftBottom"), Qt::CaseInsensitive)) f.Typ |= 8;
    }
  }
  // Unlike the side mask and the colour, the width is assigned even when its attribute is missing,
  // so 1 replaces what f held before.
  f.Width = a.num("Frame.Width", 1);
  if (a.has("Frame.Color")) {
    const QColor c = ColorFromTemplate(a.str("Frame.Color"), Qt::black);
    f.Color = c.isValid() ? c : QColor(Qt::black);
  }
  // A style name outside this list leaves the style that f already had.
  const QString style = a.str("Frame.Style").toLower();
  if (style == QLatin1String("fsdash")) f.Style = Qt::DashLine;
  else if (style == QLatin1String("fsdot")) f.Style = Qt::DotLine;
  else if (style == QLatin1String("fsdashdot")) f.Style = Qt::DashDotLine;
  else if (style == QLatin1String("fsdashdotdot")) f.Style = Qt::DashDotDotLine;
}

// Picture.PropData: the picture class name as a short string, then the image
// (a bitmap or JPEG carries a four-byte length first).
QByteArray pictureBytes(const QString& hex) {
  QByteArray raw = QByteArray::fromHex(hex.toLatin1());
  if (raw.isEmpty()) return {};
  const int n = quint8(raw[0]);
  // Strips the class name if there is one: a length byte of 7 followed by "TBitmap" drops 8 bytes.
  // Unnamed images fail the length limit, since a BMP starts with 'B' (66), a PNG with 137 and a
  // JPEG with 255. The size test keeps raw[n] in range and leaves at least one byte of image.
  if (n > 0 && n < 64 && raw.size() > n + 1 && raw[1] == 'T') {
    bool ident = true;
    for (int i = 1; i <= n && ident; ++i) ident = std::isalnum(quint8(raw[i])) || raw[i] == '_';
    if (ident) raw = raw.mid(n + 1);
  }
  QImage probe;
  // The decoded image is thrown away; decoding just shows where the data begins. The bytes are
  // tried as they are first, then without the four-byte length, and are returned unchanged if
  // neither form loads.
  if (probe.loadFromData(raw)) return raw;
  if (raw.size() > 4 && probe.loadFromData(raw.mid(4))) return raw.mid(4);
  return raw;
}

// Names outside the list give Unknown instead of an error; readObject keeps the original name in
// BarTypeName beside it.
TBarType barTypeFromName(const QString& name) {
  const QString n = name.trimmed().toLower();
  if (n == QLatin1String("bccodeean13")) return TBarType::EAN13;
  if (n == QLatin1String("bccodeean8")) return TBarType::EAN8;
  if (n == QLatin1String("bccode128")) return TBarType::Code128;
  if (n == QLatin1String("bccode128a")) return TBarType::Code128A;
  if (n == QLatin1String("bccode128b")) return TBarType::Code128B;
  if (n == QLatin1String("bccode128c")) return TBarType::Code128C;
  if (n == QLatin1String("bccode39")) return TBarType::Code39;
  if (n == QLatin1String("bccode39extended")) return TBarType::Code39Extended;
  return TBarType::Unknown;
}

// On false, kind is left unset, and callers pass an uninitialised variable, so they must test the
// result before reading it. The match is case-sensitive, unlike attribute names. The numbered data
// bands 4 to 6 share the SubdetailData kind, so ClassName is what still tells them apart.
bool bandKindFromClass(const QString& cls, TBandKind& kind) {
  static const QHash<QString, TBandKind> map = {
      {QStringLiteral("TfrxReportTitle"), TBandKind::ReportTitle},
      {QStringLiteral("TfrxReportSummary"), TBandKind::ReportSummary},
      {QStringLiteral("TfrxPageHeader"), TBandKind::PageHeader},
      {QStringLiteral("TfrxPageFooter"), TBandKind::PageFooter},
      {QStringLiteral("TfrxColumnHeader"), TBandKind::ColumnHeader},
      {QStringLiteral("TfrxColumnFooter"), TBandKind::ColumnFooter},
      {QStringLiteral("TfrxHeader"), TBandKind::Header},
      {QStringLiteral("TfrxFooter"), TBandKind::Footer},
      {QStringLiteral("TfrxMasterData"), TBandKind::MasterData},
      {QStringLiteral("TfrxDetailData"), TBandKind::DetailData},
      {QStringLiteral("TfrxSubdetailData"), TBandKind::SubdetailData},
      {QStringLiteral("TfrxDataBand4"), TBandKind::SubdetailData},
      {QStringLiteral("TfrxDataBand5"), TBandKind::SubdetailData},
      {QStringLiteral("TfrxDataBand6"), TBandKind::SubdetailData},
      {QStringLiteral("TfrxGroupHeader"), TBandKind::GroupHeader},
      {QStringLiteral("TfrxGroupFooter"), TBandKind::GroupFooter},
      {QStringLiteral("TfrxChild"), TBandKind::Child},
      {QStringLiteral("TfrxOverlay"), TBandKind::Overlay},
  };
  const auto it = map.constFind(cls);
  if (it == map.constEnd()) return false;
  kind = *it;
  return true;
}

// Rich text and system memos are handled as plain Memo objects. As with bands, kind is unset when
// the result is false.
bool objectKindFromClass(const QString& cls, TObjectKind& kind) {
  if (cls == QLatin1String("TfrxMemoView") || cls == QLatin1String("TfrxSysMemoView") ||
      cls == QLatin1String("TfrxRichView") || cls == QLatin1String("TfrxDMPMemoView")) {
    kind = TObjectKind::Memo;
  } else if (cls == QLatin1String("TfrxLineView") || cls == QLatin1String("TfrxDMPLineView")) {
    kind = TObjectKind::Line;
  } else if (cls == QLatin1String("TfrxShapeView")) {
    kind = TObjectKind::Shape;
  } else if (cls == QLatin1String("TfrxPictureView")) {
    kind = TObjectKind::Picture;
  } else if (cls == QLatin1String("TfrxBarCodeView")) {
    kind = TObjectKind::Barcode;
  } else {
    return false;
  }
  return true;
}

QString dataSetOf(const Attrs& a) {
  const QString byName = a.str("DataSetName");
  return byName.isEmpty() ? a.str("DataSet") : byName;
}

// Attributes are read without regard to the object's kind, except for the barcode block, so fields
// that make no sense for a kind just hold their defaults. Unknown names for alignment, stretching
// or shape leave the member's initial value.
std::unique_ptr<TfrxObject> readObject(const QString& cls, TObjectKind kind, const Attrs& a) {
  auto o = std::make_unique<TfrxObject>();
  o->Kind = kind;
  o->ClassName = cls;
  o->Name = a.str("Name");
  o->Rect = QRectF(a.num("Left"), a.num("Top"), a.num("Width"), a.num("Height"));
  o->Visible = a.flag("Visible", true);
  readFont(a, o->Font);
  readFrame(a, o->Frame);
  o->Fill = ColorFromTemplate(a.str("Color"));
  const QString stretch = a.str("StretchMode").toLower();
  if (stretch == QLatin1String("smactualheight")) o->StretchMode = TStretchMode::ActualHeight;
  else if (stretch == QLatin1String("smmaxheight")) o->StretchMode = TStretchMode::MaxHeight;
  o->DataSet = dataSetOf(a);
  o->DataField = a.str("DataField");

  // The first of these attributes that is present supplies the text, even if it is empty; the
  // later ones are then ignored.
  if (a.has("Text")) o->Text = a.text("Text");
  else if (a.has("Memo.UTF8W")) o->Text = a.text("Memo.UTF8W");
  else if (a.has("Memo.UTF8")) o->Text = a.text("Memo.UTF8");
  else if (a.has("Memo.Text")) o->Text = a.text("Memo.Text");
  o->AllowExpressions = a.flag("AllowExpressions", true);
  if (a.has("ExpressionDelimiters")) {
    // "[,]" gives "[" and "]". A value that does not split into exactly two non-empty parts is
    // ignored and the default delimiters stay.
    const QStringList d = a.str("ExpressionDelimiters").split(QLatin1Char(','));
    if (d.size() == 2 && !d[0].isEmpty() && !d[1].isEmpty()) {
      o->OpenDelimiter = d[0];
      o->CloseDelimiter = d[1];
    }
  }
  o->DisplayKind = FormatKindFromName(a.str("DisplayFormat.Kind"));
  o->DisplayFormat = a.str("DisplayFormat.FormatStr");
  if (o->DisplayKind == FormatKind::Text && !o->DisplayFormat.isEmpty() && !a.has("DisplayFormat.Kind"))
    o->DisplayKind = FormatKind::Numeric;   // the default kind of a format string is numeric
  const QString h = a.str("HAlign").toLower();
  if (h == QLatin1String("haright")) o->HAlign = THAlign::Right;
  else if (h == QLatin1String("hacenter")) o->HAlign = THAlign::Center;
  else if (h == QLatin1String("hablock")) o->HAlign = THAlign::Block;
  const QString v = a.str("VAlign").toLower();
  if (v == QLatin1String("vabottom")) o->VAlign = TVAlign::Bottom;
  else if (v == QLatin1String("vacenter")) o->VAlign = TVAlign::Center;
  o->WordWrap = a.flag("WordWrap", true);
  o->HideZeros = a.flag("HideZeros", false);
  o->GapX = a.num("GapX", 2);
  o->GapY = a.num("GapY", 1);
  o->LineSpacing = a.num("LineSpacing", 2);

  o->Diagonal = a.flag("Diagonal", false);
  const QString shape = a.str("Shape").toLower();
  if (shape == QLatin1String("skroundrectangle")) o->Shape = TShapeKind::RoundRectangle;
  else if (shape == QLatin1String("skellipse")) o->Shape = TShapeKind::Ellipse;
  else if (shape == QLatin1String("sktriangle")) o->Shape = TShapeKind::Triangle;
  else if (shape == QLatin1String("skdiamond")) o->Shape = TShapeKind::Diamond;

  // Picture data is decoded here once, so o->PictureData holds image bytes without the class name
  // when the format is recognised.
  if (a.has("Picture.PropData")) o->PictureData = pictureBytes(a.str("Picture.PropData"));
  o->FileLink = a.str("FileLink");
  o->Center = a.flag("Center", false);
  o->KeepAspectRatio = a.flag("KeepAspectRatio", true);
  o->Stretched = a.flag("Stretched", true);

  if (kind == TObjectKind::Barcode) {
    // A missing BarType means EAN13, whereas one that is present but empty becomes Unknown.
    o->BarTypeName = a.str("BarType", QStringLiteral("bcCodeEAN13"));
    o->BarType = barTypeFromName(o->BarTypeName);
    o->Expression = a.str("Expression");
    o->CalcCheckSum = a.flag("CalcCheckSum", true);
    o->ShowText = a.flag("ShowText", true);
    // Must come after the general WordWrap read above, which would otherwise turn wrapping back
    // on.
    o->WordWrap = false;
  }
  return o;
}

// Fills in a band without its objects, which readPage adds afterwards. DataSet and Child are kept
// as names and not looked up here, so a band may refer to one that comes later in the template.
std::unique_ptr<TfrxBand> readBandAttrs(const QString& cls, TBandKind kind, const Attrs& a) {
  auto b = std::make_unique<TfrxBand>();
  b->Kind = kind;
  b->ClassName = cls;
  b->Name = a.str("Name");
  b->Top = a.num("Top");
  b->Height = a.num("Height");
  b->Width = a.num("Width");
  b->DataSet = dataSetOf(a);
  b->RowCount = int(a.num("RowCount", 0));
  b->Visible = a.flag("Visible", true);
  b->Stretched = a.flag("Stretched", false);
  b->StartNewPage = a.flag("StartNewPage", false);
  b->PrintOnFirstPage = a.flag("PrintOnFirstPage", true);
  b->PrintOnLastPage = a.flag("PrintOnLastPage", true);
  b->ReprintOnNewPage = a.flag("ReprintOnNewPage", false);
  b->PrintIfDetailEmpty = a.flag("PrintIfDetailEmpty", false);
  // Condition and Filter go through text() because they may span several lines.
  b->Condition = a.text("Condition");
  b->Filter = a.text("Filter");
  b->Child = a.str("Child");
  return b;
}

void readParamItem(const Attrs& a, std::vector<TfrxParam>& out) {
  TfrxParam p;
  p.Name = a.str("Name");
  p.DataType = a.str("DataType");
  p.Expression = a.str("Expression");
  p.Value = a.str("Value");
  // A parameter without a name is dropped.
  if (!p.Name.isEmpty()) out.push_back(std::move(p));
}

// Parameters kept as an XML fragment inside an attribute.
void readParamFragment(const QString& fragment, std::vector<TfrxParam>& out) {
  if (fragment.trimmed().isEmpty()) return;
  // The fragment may hold several items side by side, and XML allows a single root, so it is
  // wrapped in one.
  QXmlStreamReader r(QStringLiteral("<p>") + fragment + QStringLiteral("</p>"));
  // Items are gathered apart from out. If the reader fails halfway, they are discarded and the
  // pattern pass below starts over, which would otherwise add the first ones twice.
  std::vector<TfrxParam> found;
  while (!r.atEnd()) {
    if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("item"))
      readParamItem(Attrs(r.attributes()), found);
  }
  if (!r.hasError()) {
    out.insert(out.end(), found.begin(), found.end());
    return;
  }
  // Unescaped angle brackets inside the fragment: read the attributes one item at a time.
  static const QRegularExpression item(QStringLiteral("<item\\s([^/]*(?:/(?!>)[^/]*)*)/>"));
  static const QRegularExpression attr(QStringLiteral("(\\w+)=\"([^\"]*)\""));
  auto it = item.globalMatch(fragment);
  while (it.hasNext()) {
    const QString body = it.next().captured(1);
    TfrxParam p;
    auto at = attr.globalMatch(body);
    while (at.hasNext()) {
      const auto m = at.next();
      const QString key = m.captured(1).toLower();
      QString value = m.captured(2);
      // "&amp;" must be decoded last: "&amp;lt;" then ends as "&lt;" and is not decoded a second
      // time into "<".
      value.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
          .replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&amp;"), QLatin1String("&"));
      if (key == QLatin1String("name")) p.Name = value;
      else if (key == QLatin1String("datatype")) p.DataType = value;
      else if (key == QLatin1String("expression")) p.Expression = value;
      else if (key == QLatin1String("value")) p.Value = value;
    }
    if (!p.Name.isEmpty()) out.push_back(std::move(p));
  }
}

// Reads name=value lines and keeps the user and password entries. The split is at the first "=",
// so a value may itself contain that sign; lines without it are skipped, and a repeated key takes
// the last value.
void readDatabaseParams(const QString& params, TfrxDatabase& d) {
  for (QString line : params.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const QString key = line.left(eq).trimmed().toLower();
    const QString value = line.mid(eq + 1).trimmed();
    if (key == QLatin1String("user_name") || key == QLatin1String("user")) d.User = value;
    else if (key == QLatin1String("password")) d.Password = value;
  }
}

// Walks the document once, from front to back. It holds references to the reader and the template,
// so both must outlive it, and it does not throw on bad XML: the loops end early and the
// half-filled template is left for ParseTemplate to discard.
class Loader {
public:
  Loader(QXmlStreamReader& r, TfrxTemplate& t) : r_(r), t_(t) {}

  void run() {
    // Skips the XML declaration and comments before the root. Empty input ends here with the
    // reader's own error set.
    while (!r_.atEnd() && r_.readNext() != QXmlStreamReader::StartElement) {}
    if (r_.atEnd() || r_.hasError()) return;
    if (r_.name() != QLatin1String("TfrxReport")) {
      // Raising the error in the reader lets ParseTemplate report a wrong root in the same way as
      // malformed XML, with its line.
      r_.raiseError(QStringLiteral("el elemento raíz es \"%1\" y no TfrxReport").arg(r_.name()));
      return;
    }
    const Attrs a(r_.attributes());
    t_.ReportName = a.str("ReportOptions.Name");
    t_.PrinterName = a.str("PrintOptions.Printer");
    // A count of zero or less is raised to one copy.
    t_.Copies = std::max(1, int(a.num("PrintOptions.Copies", 1)));
    // readNextStartElement returns false at the parent's end tag. A branch that left its element
    // half read would make this loop mistake an inner end tag for its own.
    while (r_.readNextStartElement()) {
      const QString name = r_.name().toString();
      if (name == QLatin1String("Variables")) readVariables();
      else if (name == QLatin1String("TfrxDataPage")) readDataPage();
      else if (name == QLatin1String("TfrxReportPage")) readPage();
      else r_.skipCurrentElement();
    }
  }

private:
  QXmlStreamReader& r_;
  TfrxTemplate& t_;

  void readVariables() {
    // Carries over from item to item: after " Ventas", the following variables belong to "Ventas"
    // until another name with a leading blank appears. Variables before the first category get an
    // empty one.
    QString category;
    while (r_.readNextStartElement()) {
      if (r_.name() == QLatin1String("item")) {
        const Attrs a(r_.attributes());
        const QString name = a.str("Name");
        if (name.startsWith(QLatin1Char(' '))) {   // a leading blank marks a category
          category = name.trimmed();
        } else if (!name.isEmpty()) {
          t_.Variables.push_back({name, a.text("Value"), category});
        }
      }
      r_.skipCurrentElement();
    }
  }

  void readDataPage() {
    while (r_.readNextStartElement()) {
      const QString cls = r_.name().toString();
      const Attrs a(r_.attributes());
      // Databases and queries are recognised by the end of the class name, so components of
      // different connection libraries are read alike. Other elements of the data page are
      // skipped.
      if (cls.endsWith(QLatin1String("Database"))) {
        TfrxDatabase d;
        d.ClassName = cls;
        d.Name = a.str("Name");
        d.DatabaseName = a.str("DatabaseName");
        readDatabaseParams(a.str("Params.Text"), d);
        // The separate attributes are read after Params.Text so that they override its entries
        // when both are present.
        if (a.has("UserName")) d.User = a.str("UserName");
        if (a.has("Password")) d.Password = a.str("Password");
        t_.Databases.push_back(std::move(d));
        r_.skipCurrentElement();
      } else if (cls.endsWith(QLatin1String("Query"))) {
        TfrxQuery q;
        q.ClassName = cls;
        // UserName is the preferred name for the query; Name is used when it is empty.
        q.Name = a.str("UserName");
        if (q.Name.isEmpty()) q.Name = a.str("Name");
        q.SQL = a.has("SQL.Text") ? a.text("SQL.Text") : a.has("SQL.Strings") ? a.text("SQL.Strings") : a.text("SQL");
        q.Database = a.str("Database");
        // Parameters may come from two attributes and from child elements. They are appended in
        // that order, and repeated names are not merged.
        readParamFragment(a.str("Params"), q.Params);
        readParamFragment(a.str("Parameters"), q.Params);
        // This loop runs to the query's end tag, so unlike the database branch it needs no
        // skipCurrentElement afterwards.
        while (r_.readNextStartElement()) {
          if (r_.name() == QLatin1String("Parameters") || r_.name() == QLatin1String("Params")) {
            while (r_.readNextStartElement()) {
              if (r_.name() == QLatin1String("item")) readParamItem(Attrs(r_.attributes()), q.Params);
              r_.skipCurrentElement();
            }
          } else if (r_.name() == QLatin1String("SQL")) {
            // A child SQL element replaces the text taken from the attributes. readElementText
            // stops at the end tag, so no skip follows it.
            q.SQL = r_.readElementText(QXmlStreamReader::IncludeChildElements);
          } else {
            r_.skipCurrentElement();
          }
        }
        t_.Queries.push_back(std::move(q));
      } else {
        r_.skipCurrentElement();
      }
    }
  }

  // Builds a page with its bands and their objects. The sort by Top is stable, so bands at the
  // same height keep their order in the file; drawing or numbering that relies on file order must
  // not use Bands directly.
  void readPage() {
    const Attrs a(r_.attributes());
    auto p = std::make_unique<TfrxPage>();
    p->Name = a.str("Name");
    p->PaperWidth = a.num("PaperWidth", 210);
    p->PaperHeight = a.num("PaperHeight", 297);
    p->LeftMargin = a.num("LeftMargin", 10);
    p->RightMargin = a.num("RightMargin", 10);
    p->TopMargin = a.num("TopMargin", 10);
    p->BottomMargin = a.num("BottomMargin", 10);
    p->Landscape = a.str("Orientation").compare(QLatin1String("poLandscape"), Qt::CaseInsensitive) == 0;
    p->EndlessHeight = a.flag("EndlessHeight", false);
    p->TitleBeforeHeader = a.flag("TitleBeforeHeader", true);
    while (r_.readNextStartElement()) {
      const QString cls = r_.name().toString();
      TBandKind kind;
      if (!bandKindFromClass(cls, kind)) {
        // Skips the element together with its children, so an object placed directly on the page,
        // outside a band, is not loaded.
        r_.skipCurrentElement();
        continue;
      }
      // The attributes must be taken before the inner loop, because the reader holds those of the
      // current element alone.
      auto band = readBandAttrs(cls, kind, Attrs(r_.attributes()));
      while (r_.readNextStartElement()) {
        const QString ocls = r_.name().toString();
        TObjectKind okind;
        if (objectKindFromClass(ocls, okind)) band->Objects.push_back(readObject(ocls, okind, Attrs(r_.attributes())));
        // Needed for known and unknown objects alike: it moves past the end tag and past nested
        // elements, which are not read as objects of their own.
        r_.skipCurrentElement();
      }
      p->Bands.push_back(std::move(band));
    }
    // The designer's vertical order is the order of the report.
    std::stable_sort(p->Bands.begin(), p->Bands.end(),
                     [](const auto& x, const auto& y) { return x->Top < y->Top; });
    t_.Pages.push_back(std::move(p));
  }
};

} // namespace

std::unique_ptr<TfrxObject> ParseObject(const QString& className,
                                        const std::vector<std::pair<QString, QString>>& attributes) {
  TObjectKind kind;
  // An unknown class gives nullptr, not an exception, so the caller must test the result.
  if (!objectKindFromClass(className, kind)) return nullptr;
  // Going through readObject gives objects built in code the same defaults and conversions as
  // objects read from a file.
  return readObject(className, kind, Attrs(attributes));
}

bool IsBandClass(const QString& className) {
  TBandKind kind;
  return bandKindFromClass(className, kind);
}

bool IsObjectClass(const QString& className) {
  TObjectKind kind;
  return objectKindFromClass(className, kind);
}

// Either returns a complete template or throws EReportError; a partly read one is destroyed on the
// way out.
std::unique_ptr<TfrxTemplate> ParseTemplate(const QByteArray& xml, const QString& fileName) {
  auto t = std::make_unique<TfrxTemplate>();
  t->FileName = fileName;
  QXmlStreamReader r(xml);
  Loader(r, *t).run();
  // Checked before the test for content, so a file that breaks off early is reported with the line
  // and the XML error rather than as lacking pages.
  if (r.hasError())
    throw EReportError(DisplayName(fileName), {},
                       QStringLiteral("el archivo no es una plantilla válida (línea %1: %2)")
                           .arg(r.lineNumber())
                           .arg(r.errorString()));
  // Well-formed XML with the right root can still be empty. A template with queries but no pages
  // is accepted.
  if (t->Pages.empty() && t->Queries.empty())
    throw EReportError(DisplayName(fileName), {}, QStringLiteral("el archivo no es una plantilla de reporte"));
  return t;
}

std::unique_ptr<TfrxTemplate> LoadTemplate(const QString& fileName) {
  QFile f(fileName);
  // A missing file is told apart from one that exists but cannot be opened, so the message points
  // to the real cause.
  if (!f.exists())
    throw EReportError(DisplayName(fileName), {}, QStringLiteral("no se encontró el archivo \"%1\"").arg(fileName));
  if (!f.open(QIODevice::ReadOnly))
    throw EReportError(DisplayName(fileName), {}, QStringLiteral("no se pudo leer el archivo: %1").arg(f.errorString()));
  // The path is passed along for FileName and for error messages. The QFile closes itself on
  // leaving, also when ParseTemplate throws.
  return ParseTemplate(f.readAll(), fileName);
}

} // namespace report
