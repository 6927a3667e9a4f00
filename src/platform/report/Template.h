#pragma once
// A report template as read from its .fr3 file: the report with its variables, the data
// page (database object and queries) and the report pages with their bands and objects.
// Positions and sizes are in the file's units: pixels at 96 per inch for objects and
// bands, millimetres for paper and margins.
#include "platform/report/Expression.h"

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace report {

// A failure of the engine, with what it was working on.
class EReportError : public std::runtime_error {
public:
  EReportError(const QString& templateName, const QString& object, const QString& message);
  const QString& TemplateName() const { return template_; }
  const QString& ObjectName() const { return object_; }
  const QString& Detail() const { return detail_; }
  // The Spanish text shown to the user: names the template and the object.
  const QString& Message() const { return text_; }

private:
  QString template_, object_, detail_, text_;
};

struct TfrxFont {
  QString Name = QStringLiteral("Arial");
  double PixelSize = 13;   // at 96 per inch
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  QColor Color = Qt::black;
};

struct TfrxFrame {
  int Typ = 0;             // 1 left, 2 right, 4 top, 8 bottom
  double Width = 1;
  QColor Color = Qt::black;
  Qt::PenStyle Style = Qt::SolidLine;
};

enum class TObjectKind { Memo, Line, Shape, Picture, Barcode };
enum class THAlign { Left, Right, Center, Block };
enum class TVAlign { Top, Bottom, Center };
enum class TStretchMode { DontStretch, ActualHeight, MaxHeight };
enum class TShapeKind { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond };
enum class TBarType { EAN13, EAN8, Code128, Code128A, Code128B, Code128C, Code39, Code39Extended, Unknown };

struct TfrxObject {
  TObjectKind Kind = TObjectKind::Memo;
  QString ClassName;
  QString Name;
  QRectF Rect;             // relative to the band
  bool Visible = true;
  TfrxFont Font;
  TfrxFrame Frame;
  QColor Fill;             // invalid: transparent
  TStretchMode StretchMode = TStretchMode::DontStretch;
  QString DataSet, DataField;

  // Text
  QString Text;
  bool AllowExpressions = true;
  QString OpenDelimiter = QStringLiteral("[");
  QString CloseDelimiter = QStringLiteral("]");
  FormatKind DisplayKind = FormatKind::Text;
  QString DisplayFormat;
  THAlign HAlign = THAlign::Left;
  TVAlign VAlign = TVAlign::Top;
  bool WordWrap = true;
  bool HideZeros = false;
  double GapX = 2, GapY = 1, LineSpacing = 2;

  // Line
  bool Diagonal = false;

  // Shape
  TShapeKind Shape = TShapeKind::Rectangle;

  // Picture
  QByteArray PictureData;  // the image file bytes stored in the template
  QString FileLink;        // a file (may hold [expressions]); relative to the template's folder
  bool Center = false, KeepAspectRatio = true, Stretched = true;

  // Barcode
  TBarType BarType = TBarType::EAN13;
  QString BarTypeName;
  QString Expression;      // the code; when empty the field, else Text
  bool CalcCheckSum = true;
  bool ShowText = true;
};

enum class TBandKind {
  ReportTitle, ReportSummary, PageHeader, PageFooter, ColumnHeader, ColumnFooter,
  Header, Footer, MasterData, DetailData, SubdetailData, GroupHeader, GroupFooter, Child, Overlay
};

struct TfrxBand {
  TBandKind Kind = TBandKind::MasterData;
  QString ClassName;
  QString Name;
  double Top = 0, Height = 0, Width = 0;
  QString DataSet;
  int RowCount = 0;              // a band without dataset prints this many times
  bool Visible = true;
  bool Stretched = false;
  bool StartNewPage = false;
  bool PrintOnFirstPage = true;  // page header
  bool PrintOnLastPage = true;   // page footer
  bool ReprintOnNewPage = false; // headers
  bool PrintIfDetailEmpty = false;
  QString Condition;             // group header
  QString Filter;                // data bands: an expression; rows for which it is false are skipped
  QString Child;                 // name of the child band printed after this one
  std::vector<std::unique_ptr<TfrxObject>> Objects;

  bool IsData() const {
    return Kind == TBandKind::MasterData || Kind == TBandKind::DetailData || Kind == TBandKind::SubdetailData;
  }
  int Level() const {
    return Kind == TBandKind::MasterData ? 1 : Kind == TBandKind::DetailData ? 2 : Kind == TBandKind::SubdetailData ? 3 : 0;
  }
};

struct TfrxPage {
  QString Name;
  double PaperWidth = 210, PaperHeight = 297;   // mm
  double LeftMargin = 10, RightMargin = 10, TopMargin = 10, BottomMargin = 10;
  bool Landscape = false;
  bool EndlessHeight = false;   // roll paper: the page is as long as what it holds
  bool TitleBeforeHeader = true;
  std::vector<std::unique_ptr<TfrxBand>> Bands;
};

struct TfrxParam {
  QString Name;
  QString DataType;     // ftInteger, ftString, ftDate, ftDateTime, ftFloat, ftCurrency, ...
  QString Expression;   // evaluated when the query opens
  QString Value;        // a fixed value when there is no expression
};

struct TfrxQuery {
  QString ClassName;
  QString Name;         // UserName: how expressions and bands name it
  QString SQL;
  QString Database;     // name of the database object
  std::vector<TfrxParam> Params;
};

struct TfrxDatabase {
  QString ClassName;
  QString Name;
  QString DatabaseName; // "servidor:ruta" or a path
  QString User = QStringLiteral("SYSDBA");
  QString Password;
};

struct TfrxVariable {
  QString Name;
  QString Value;        // an expression
  QString Category;
};

struct TfrxTemplate {
  QString FileName;
  QString ReportName;
  QString PrinterName;  // PrintOptions.Printer ("Default" or empty: the default printer)
  int Copies = 1;
  std::vector<TfrxDatabase> Databases;
  std::vector<TfrxQuery> Queries;
  std::vector<TfrxVariable> Variables;
  std::vector<std::unique_ptr<TfrxPage>> Pages;

  const TfrxQuery* FindQuery(const QString& name) const;
  const TfrxDatabase* FindDatabase(const QString& name) const;
};

// Reads a template; throws EReportError naming the file when it is missing or malformed.
std::unique_ptr<TfrxTemplate> LoadTemplate(const QString& fileName);
std::unique_ptr<TfrxTemplate> ParseTemplate(const QByteArray& xml, const QString& fileName);

// One object of a band from its element's class name and attributes (names and values as
// in the file); null for a class the engine does not draw.
std::unique_ptr<TfrxObject> ParseObject(const QString& className,
                                        const std::vector<std::pair<QString, QString>>& attributes);
// Whether the engine knows the class as a band, or draws it as an object.
bool IsBandClass(const QString& className);
bool IsObjectClass(const QString& className);

// Template colours: decimal TColor values ($00BBGGRR), "$00BBGGRR", the named colours
// (clBlack, clNavy...); clNone and the system colours behind it give an invalid colour.
QColor ColorFromTemplate(const QString& text, const QColor& systemColor = QColor());

// Display name of a file for messages ("Ticket.fr3").
QString DisplayName(const QString& fileName);

} // namespace report
