/*
 * Keeps a report template as a tree of nodes with ordered text attributes and offers the edits a
 * designer makes on it. Loading swaps the whole tree and clears the selection and the undo stack;
 * after that, edits reach the tree as commands pushed on the stack, alone or joined by TMacro into
 * one step. When the stack's index moves, notifica drops selected nodes that have left the tree
 * and announces the change. Whether a node is a band, an object or a query is worked out from its
 * class and its parent, so a detached node is none of these.
 */
#include "platform/report/design/Documento.h"

#include "platform/db/ZConnection.h"
#include "platform/db/ZQuery.h"
#include "platform/report/ScriptFunctions.h"
#include "platform/report/design/Comandos.h"
#include "platform/report/design/Xml.h"
#include "platform/os/Archivos.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUndoStack>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <functional>

namespace report::design {

namespace {

// The classes taken as bands when they stand on a report page. EsBanda adds the test of the
// parent; Pega asks this set directly for nodes that have no parent yet.
const QSet<QString>& clasesBanda() {
  static const QSet<QString> s = {
      QStringLiteral("TfrxReportTitle"), QStringLiteral("TfrxReportSummary"), QStringLiteral("TfrxPageHeader"),
      QStringLiteral("TfrxPageFooter"), QStringLiteral("TfrxColumnHeader"), QStringLiteral("TfrxColumnFooter"),
      QStringLiteral("TfrxHeader"), QStringLiteral("TfrxFooter"), QStringLiteral("TfrxMasterData"),
      QStringLiteral("TfrxDetailData"), QStringLiteral("TfrxSubdetailData"), QStringLiteral("TfrxDataBand4"),
      QStringLiteral("TfrxDataBand5"), QStringLiteral("TfrxDataBand6"), QStringLiteral("TfrxGroupHeader"),
      QStringLiteral("TfrxGroupFooter"), QStringLiteral("TfrxChild"), QStringLiteral("TfrxOverlay")};
  return s;
}

// The object classes the engine lays out.
const QSet<QString>& clasesObjeto() {
  static const QSet<QString> s = {
      QStringLiteral("TfrxMemoView"), QStringLiteral("TfrxSysMemoView"), QStringLiteral("TfrxRichView"),
      QStringLiteral("TfrxDMPMemoView"), QStringLiteral("TfrxLineView"), QStringLiteral("TfrxDMPLineView"),
      QStringLiteral("TfrxShapeView"), QStringLiteral("TfrxPictureView"), QStringLiteral("TfrxBarCodeView")};
  return s;
}

// Objects with the same non-zero number here move together and are ungrouped together; 0 or no
// attribute means no group.
const QString kGrupo = QStringLiteral("GroupIndex");

// Numbers as the file writes them: no exponent, at most two decimals, no trailing zeros.
QString numero(double v) {
  // Anything nearer to zero than half a hundredth is written as a plain 0, whichever its sign.
  if (std::abs(v) < 0.005) return QStringLiteral("0");
  QString s = QString::number(v, 'f', 2);
  // 12.50 loses one zero and gives 12.5; 20.00 loses both and then the point, giving 20. The test
  // for a point keeps the zeros of whole numbers from being cut.
  if (s.contains(QLatin1Char('.'))) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  }
  return s;
}

// Name prefix of a new element: the class without "Tfrx" and "View".
QString baseNombre(const QString& clase) {
  // TfrxMemoView gives Memo and TfrxReportTitle gives ReportTitle. The size test keeps a name that
  // is just "View" from being cut down to nothing.
  QString b = clase;
  if (b.startsWith(QLatin1String("Tfrx"))) b = b.mid(4);
  if (b.endsWith(QLatin1String("View")) && b.size() > 4) b.chop(4);
  return b.isEmpty() ? QStringLiteral("Objeto") : b;
}

// A pasted name without its number ("Memo12" gives "Memo").
QString sinNumero(const QString& nombre) {
  qsizetype n = nombre.size();
  while (n > 0 && nombre[n - 1].isDigit()) --n;
  // A name of digits alone is kept whole, since cutting it would leave no prefix to number.
  return n == 0 ? nombre : nombre.left(n);
}

// The test is passed as a pointer to a member, such as &TNodo::EsBanda, so one loop serves pages,
// bands and objects. It looks at direct children in file order; a null parent gives an empty list.
std::vector<TNodo*> hijosQue(const TNodo* padre, bool (TNodo::*es)() const) {
  std::vector<TNodo*> out;
  if (!padre) return out;
  for (const auto& h : padre->Hijos)
    if ((h.get()->*es)()) out.push_back(h.get());
  return out;
}

// Visits a node before its children, so the visits follow file order. The function passed must not
// add or remove nodes, because the loop is walking the very lists that would change.
void recorre(TNodo* n, const std::function<void(TNodo*)>& f) {
  f(n);
  for (auto& h : n->Hijos) recorre(h.get(), f);
}

// Text attributes hold Windows line ends; the model hands out plain "\n".
QString aLineas(QString s) {
  // The pairs go first: with the lone "\r" replaced before them, each "\r\n" would turn into two
  // line breaks.
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}
QString aWindows(const QString& s) {
  // Text that already has "\r\n" is brought to "\n" first; otherwise the replacement below would
  // give "\r\r\n".
  QString r = aLineas(s);
  r.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  return r;
}

// The attribute the engine reads a memo's text from.
QString atributoTexto(const TNodo* n) {
  // The first of these that is present wins, even when it is empty. The result is the attribute's
  // name, so that PonTexto and Reemplaza write back to the place the text was read from; it is
  // empty when the node has none of them.
  for (const char* a : {"Text", "Memo.UTF8W", "Memo.UTF8", "Memo.Text"})
    if (n->TieneAtributo(QString::fromLatin1(a))) return QString::fromLatin1(a);
  return {};
}

// Reads a query's parameters from the text of one attribute: a run of item elements with no root.
// On malformed text the reader stops at the error and the items read up to there are returned.
std::vector<TParametro> leeParametros(const QString& fragmento) {
  std::vector<TParametro> out;
  if (fragmento.trimmed().isEmpty()) return out;
  // The items are wrapped in an element of their own because an XML document needs a single root.
  QXmlStreamReader r(QStringLiteral("<p>") + fragmento + QStringLiteral("</p>"));
  while (!r.atEnd()) {
    if (r.readNext() != QXmlStreamReader::StartElement || r.name() != QLatin1String("item")) continue;
    TParametro p;
    for (const QXmlStreamAttribute& a : r.attributes()) {
      // Keys are compared in lower case, so Name and name both serve.
      const QString k = a.name().toString().toLower();
      if (k == QLatin1String("name")) p.Nombre = a.value().toString();
      else if (k == QLatin1String("datatype")) p.TipoDato = a.value().toString();
      else if (k == QLatin1String("expression")) p.Expresion = a.value().toString();
    }
    // An item without a name is dropped.
    if (!p.Nombre.isEmpty()) out.push_back(p);
  }
  return out;
}

QString escribeParametros(const std::vector<TParametro>& ps) {
  // Written inside an element of its own, so that the writer closes the last item.
  QString out;
  QXmlStreamWriter w(&out);
  w.writeStartElement(QStringLiteral("p"));
  for (const TParametro& p : ps) {
    w.writeEmptyElement(QStringLiteral("item"));
    w.writeAttribute(QStringLiteral("Name"), p.Nombre);
    // A parameter without a type is written as ftString, and so comes back from leeParametros with
    // that type.
    w.writeAttribute(QStringLiteral("DataType"), p.TipoDato.isEmpty() ? QStringLiteral("ftString") : p.TipoDato);
    w.writeAttribute(QStringLiteral("Expression"), p.Expresion);
  }
  w.writeEndElement();
  // Takes off the three characters of "<p>" and the four of "</p>", which leaves the bare items.
  // Both callers handle an empty list themselves and do not come here with one.
  return out.mid(3, out.size() - 7);
}

} // namespace

// --- TNodo -----------------------------------------------------------------------

TNodo::TNodo(const QString& clase) : Clase(clase) {}
TNodo::~TNodo() = default;

// Attribute names are compared without regard to case, here and in the other methods that take a
// name, so "text" finds "Text".
bool TNodo::TieneAtributo(const QString& nombre) const {
  for (const auto& a : Atributos)
    if (a.first.compare(nombre, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The fallback is for a missing attribute; one that is present but empty returns its empty value.
QString TNodo::Atributo(const QString& nombre, const QString& omision) const {
  for (const auto& a : Atributos)
    if (a.first.compare(nombre, Qt::CaseInsensitive) == 0) return a.second;
  return omision;
}

double TNodo::Numero(const QString& nombre, double omision) const {
  const QString v = Atributo(nombre).trimmed();
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? d : omision;
}

// Replaces the value in place, so the attribute keeps its position and the spelling of its name; a
// new one goes to the end. It knows nothing of undo: on nodes of the live tree it has to run
// inside editaAtributos, or the change could not be taken back.
void TNodo::PonAtributo(const QString& nombre, const QString& valor) {
  for (auto& a : Atributos)
    if (a.first.compare(nombre, Qt::CaseInsensitive) == 0) {
      a.second = valor;
      return;
    }
  Atributos.emplace_back(nombre, valor);
}

bool TNodo::QuitaAtributo(const QString& nombre) {
  const auto it = std::find_if(Atributos.begin(), Atributos.end(), [&](const auto& a) {
    return a.first.compare(nombre, Qt::CaseInsensitive) == 0;
  });
  if (it == Atributos.end()) return false;
  Atributos.erase(it);
  return true;
}

QRectF TNodo::Rect() const {
  return QRectF(Numero(QStringLiteral("Left")), Numero(QStringLiteral("Top")), Numero(QStringLiteral("Width")),
                Numero(QStringLiteral("Height")));
}

// A side stored as "12.5000" keeps that text while it does not move; shifted by 1 it becomes
// "13.5". A side whose attribute is missing is written even if its value is the same, so
// afterwards the node has all four.
void TNodo::PonRect(const QRectF& r) {
  const QRectF viejo = Rect();
  // Only what changed is written, so an untouched coordinate keeps its text.
  if (viejo.left() != r.left() || !TieneAtributo(QStringLiteral("Left"))) PonAtributo(QStringLiteral("Left"), numero(r.left()));
  if (viejo.top() != r.top() || !TieneAtributo(QStringLiteral("Top"))) PonAtributo(QStringLiteral("Top"), numero(r.top()));
  if (viejo.width() != r.width() || !TieneAtributo(QStringLiteral("Width")))
    PonAtributo(QStringLiteral("Width"), numero(r.width()));
  if (viejo.height() != r.height() || !TieneAtributo(QStringLiteral("Height")))
    PonAtributo(QStringLiteral("Height"), numero(r.height()));
}

bool TNodo::EsReporte() const { return Clase == QLatin1String("TfrxReport"); }
bool TNodo::EsPaginaReporte() const { return Clase == QLatin1String("TfrxReportPage"); }
bool TNodo::EsDialogo() const { return Clase == QLatin1String("TfrxDialogPage"); }
bool TNodo::EsPagina() const { return EsPaginaReporte() || EsDialogo(); }
bool TNodo::EsPaginaDatos() const { return Clase == QLatin1String("TfrxDataPage"); }
// The parent counts as much as the class: a band class outside a report page, or on a node that
// has been taken out of the tree, is not a band.
bool TNodo::EsBanda() const { return Padre && Padre->EsPaginaReporte() && clasesBanda().contains(Clase); }

bool TNodo::EsObjeto() const {
  if (!Padre) return false;
  if (Padre->EsBanda() || Padre->EsDialogo()) return true;
  // Straight on a report page, whatever has a Tfrx class and is not a band counts as an object.
  // Inside a band or a dialog the class is not looked at, so elements of unfamiliar classes can be
  // moved and copied as well.
  return Padre->EsPaginaReporte() && !EsBanda() && Clase.startsWith(QLatin1String("Tfrx"));
}

// An object of a class outside clasesObjeto is reported as unknown here although it passes
// EsObjeto.
bool TNodo::EsConocido() const {
  if (EsBanda() || EsPagina() || EsPaginaDatos() || EsReporte() || EsConsulta() || EsBaseDatos()) return true;
  return EsObjeto() && clasesObjeto().contains(Clase);
}

// The test is on the ending of the class, so queries of other component families on the data page
// count too; AgregaConsulta relies on this to copy the class in use.
bool TNodo::EsConsulta() const {
  return Padre && Padre->EsPaginaDatos() && Clase.endsWith(QLatin1String("Query"));
}
bool TNodo::EsBaseDatos() const {
  return Padre && Padre->EsPaginaDatos() && Clase.endsWith(QLatin1String("Database"));
}

QString TNodo::Texto() const {
  const QString a = atributoTexto(this);
  return a.isEmpty() ? QString() : aLineas(Atributo(a));
}

// The search starts at the node itself, so a page gives itself. The report node, the data page and
// what hangs from it give null, since EsPagina covers report pages and dialogs alone.
TNodo* TNodo::Pagina() const {
  for (const TNodo* n = this; n; n = n->Padre)
    if (n->EsPagina()) return const_cast<TNodo*>(n);
  return nullptr;
}

// The position is searched for at each call and is -1 for a node without a parent. It goes stale
// as soon as a sibling before it is added or removed.
int TNodo::Indice() const {
  if (!Padre) return -1;
  for (size_t i = 0; i < Padre->Hijos.size(); ++i)
    if (Padre->Hijos[i].get() == this) return int(i);
  return -1;
}

TNodo* TNodo::Hijo(const QString& clase) const {
  for (const auto& h : Hijos)
    if (h->Clase == clase) return h.get();
  return nullptr;
}

// Copies the node with all its descendants. Each copied child points to its copied parent, not to
// the original one; the copy's root is not put into any parent, which is left to whoever inserts
// it.
std::unique_ptr<TNodo> TNodo::Clona() const {
  auto c = std::make_unique<TNodo>(Clase);
  c->Atributos = Atributos;
  c->Contenido = Contenido;
  for (const auto& h : Hijos) {
    auto hc = h->Clona();
    hc->Padre = c.get();
    c->Hijos.push_back(std::move(hc));
  }
  return c;
}

// --- TDocumento: files -------------------------------------------------------------

TDocumento::TDocumento(QObject* parent) : QObject(parent), pila_(new QUndoStack(this)) {
  // Push, undo and redo all move the index, so this one connection covers them. While a macro is
  // open the index stays put, so the steps inside it are announced together when it closes.
  connect(pila_, &QUndoStack::indexChanged, this, [this] { notifica(); });
  NuevoReporte();
}

TDocumento::~TDocumento() {
  // The commands hold removed nodes; they go before the tree, telling no one.
  pila_->blockSignals(true);
  pila_->clear();
}

bool TDocumento::Abre(const QString& archivo, QString* error) {
  QFile f(archivo);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("No se pudo abrir el archivo \"%1\": %2").arg(archivo, f.errorString());
    return false;
  }
  const QByteArray bytes = f.readAll();
  if (!AbreBytes(bytes, error)) return false;
  // Set after AbreBytes, because reemplaza empties both the file name and the signature.
  archivo_ = archivo;
  firmaDisco_ = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
  return true;
}

// The parsing and the check of the root come before any member is touched, so a failed load leaves
// the open report, its selection and its undo steps as they were. A report loaded this way has no
// file name until Abre or Guarda gives it one.
bool TDocumento::AbreBytes(const QByteArray& xml, QString* error) {
  TXml leido;
  QString mensaje;
  if (!LeeXml(xml, leido, &mensaje)) {
    if (error) *error = QStringLiteral("El archivo no es una plantilla de reporte válida: %1").arg(mensaje);
    return false;
  }
  if (!leido.Raiz->EsReporte()) {
    if (error) *error = QStringLiteral("El archivo no es una plantilla de reporte (el elemento raíz es \"%1\").")
                            .arg(leido.Raiz->Clase);
    return false;
  }
  declaracion_ = leido.Declaracion;
  prologo_ = std::move(leido.Prologo);
  reemplaza(std::move(leido.Raiz), QString());
  return true;
}

// Writes the live tree together with the declaration and prologue kept from loading, which are not
// part of the tree. The TXml made here holds no root of its own; the tree is lent by pointer and
// stays with raiz_.
QByteArray TDocumento::Bytes() const {
  TXml x;
  x.Declaracion = declaracion_;
  x.Prologo = prologo_;
  return EscribeXml(x, raiz_.get());
}

bool TDocumento::Guarda(const QString& archivo, QString* error) {
  // Written beside it and put in place whole: a disk that fills on the way leaves the file
  // that was there as it was.
  const QByteArray bytes = Bytes();
  // The same bytes are written and hashed, so the signature fits the file without reading it
  // again. On failure the file name, the signature and the clean mark stay as they were, and the
  // document still counts as modified if it was.
  QString motivo;
  if (!os::EscribeArchivoCompleto(archivo, bytes, &motivo)) {
    if (error) *error = QStringLiteral("No se pudo guardar el archivo \"%1\": %2").arg(archivo, motivo);
    return false;
  }
  archivo_ = archivo;
  firmaDisco_ = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
  pila_->setClean();
  // setClean does not move the stack's index, so notifica does not run and the signal has to be
  // sent from here.
  emit cambiado();
  return true;
}

bool TDocumento::CambioEnDisco() const {
  // A new report, or one loaded from bytes, has no file to compare with and counts as unchanged.
  // So does one whose file is no longer there.
  if (archivo_.isEmpty() || firmaDisco_.isEmpty()) return false;
  QFile f(archivo_);
  if (!f.exists()) return false;
  // A file that cannot be read now is not known to be the one opened here.
  if (!f.open(QIODevice::ReadOnly)) return true;
  // Contents are compared, not dates: a file saved again with the same bytes counts as unchanged.
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) != firmaDisco_;
}

bool TDocumento::Modificado() const { return !pila_->isClean(); }

void TDocumento::MarcaGuardado() { pila_->setClean(); }

void TDocumento::reemplaza(std::unique_ptr<TNodo> raiz, const QString& archivo) {
  // The selection and the commands hold raw pointers into the old tree, so both are emptied before
  // the assignment to raiz_ destroys it. Clearing the stack first also destroys the removed nodes
  // that its commands own.
  seleccion_.clear();
  pila_->clear();
  raiz_ = std::move(raiz);
  archivo_ = archivo;
  firmaDisco_.clear();
  // Listeners hear of the new tree before the selection and change signals. The old nodes are gone
  // by now, so a view must let go of its pointers to them without reading through them.
  emit documentoReemplazado();
  emit seleccionCambiada();
  emit cambiado();
}

void TDocumento::NuevoReporte() {
  static const char* kNuevo =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<TfrxReport Version=\"4.9\" DotMatrixReport=\"False\" PrintOptions.Printer=\"Default\" "
      "PrintOptions.PrintOnSheet=\"0\" ReportOptions.Name=\"\" ScriptLanguage=\"PascalScript\" "
      "ScriptText.Text=\"begin&#13;&#10;&#13;&#10;end.\">\n"
      "  <Datasets/>\n"
      "  <Variables/>\n"
      "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
      "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
      "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\" ColumnWidth=\"0\" ColumnPositions.Text=\"\" "
      "HGuides.Text=\"\" VGuides.Text=\"\"/>\n"
      "</TfrxReport>\n";
  TXml x;
  // The blank report goes through the same reader as a file. Its text has to stay well formed with
  // a TfrxReport root, since the code below goes straight on with the tree it yields.
  LeeXml(QByteArray(kNuevo), x, nullptr);
  declaracion_ = x.Declaracion;
  prologo_.clear();
  reemplaza(std::move(x.Raiz), QString());
}

// --- Structure -------------------------------------------------------------------------

bool TDocumento::Contiene(const TNodo* nodo) const {
  // Climbs to the topmost parent and compares it with the root. A node held by an undo command has
  // no parent, so its climb ends outside the tree. The pointer is read on the way, so it must
  // still point to a living node; null gives false.
  if (!nodo) return false;
  while (nodo->Padre) nodo = nodo->Padre;
  return nodo == raiz_.get();
}

std::vector<TNodo*> TDocumento::Paginas() const {
  return hijosQue(raiz_.get(), &TNodo::EsPagina);
}

// The first child of that class, or null when the report has none; AgregaConsulta makes one when
// needed.
TNodo* TDocumento::PaginaDatos() const { return raiz_->Hijo(QStringLiteral("TfrxDataPage")); }

std::vector<TNodo*> TDocumento::Bandas(TNodo* pagina) const { return hijosQue(pagina, &TNodo::EsBanda); }

std::vector<TNodo*> TDocumento::Objetos(TNodo* banda) const { return hijosQue(banda, &TNodo::EsObjeto); }

TNodo* TDocumento::BuscaPorNombre(const QString& nombre) const {
  // Keeps the first match in file order; recorre cannot stop early, so later nodes are visited but
  // ignored. The report node and the item entries (variables, styles, datasets) are left out, so
  // an element may share its name with one of them.
  TNodo* hallado = nullptr;
  if (nombre.isEmpty()) return nullptr;
  recorre(raiz_.get(), [&](TNodo* n) {
    if (!hallado && n->Padre && n->Clase != QLatin1String("item") &&
        n->Nombre().compare(nombre, Qt::CaseInsensitive) == 0)
      hallado = n;
  });
  return hallado;
}

// Adds a number even when the bare base is free: with Memo1 and Memo2 taken, "Memo" gives Memo3.
// Names of item entries count as taken here, unlike in BuscaPorNombre, and case is ignored.
QString TDocumento::NombreUnico(const QString& base) const {
  QSet<QString> usados;
  recorre(raiz_.get(), [&](TNodo* n) {
    const QString nm = n->Nombre();
    if (!nm.isEmpty()) usados.insert(nm.toLower());
  });
  for (int i = 1;; ++i) {
    const QString c = base + QString::number(i);
    if (!usados.contains(c.toLower())) return c;
  }
}

// Returns the message to show, or an empty string when the name can be used; it changes nothing
// itself. The checks go from how many nodes are chosen to the form of the name and then to its
// uniqueness, and the first that fails gives the message.
QString TDocumento::ProblemaNombre(const std::vector<TNodo*>& nodos, const QString& nombre) const {
  if (nodos.size() > 1)
    return QStringLiteral("Un nombre es de un solo elemento: elija solo uno para cambiarle el nombre. "
                          "No se cambió ningún nombre.");
  if (nodos.empty()) return {};
  const TNodo* nodo = nodos.front();
  const QString conserva = QStringLiteral(" Se conservó el nombre \"%1\".").arg(nodo->Nombre());
  if (nombre.trimmed().isEmpty()) return QStringLiteral("El nombre no puede quedar vacío.") + conserva;
  // An item, such as a style, may have any non-blank name and competes only with its siblings.
  // Other elements need an identifier that no other element in the whole report has.
  const bool estilo = nodo->Clase == QLatin1String("item");
  static const QRegularExpression identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  if (!estilo && !identificador.match(nombre).hasMatch())
    return QStringLiteral("\"%1\" no sirve como nombre: debe empezar con una letra o un guion bajo y llevar solo "
                          "letras, números y guiones bajos.")
               .arg(nombre) +
           conserva;
  const TNodo* otro = nullptr;
  if (estilo) {
    if (nodo->Padre)
      for (const auto& h : nodo->Padre->Hijos)
        if (h.get() != nodo && h->Nombre().compare(nombre, Qt::CaseInsensitive) == 0) otro = h.get();
  } else {
    recorre(raiz_.get(), [&](TNodo* n) {
      if (n != nodo && n->Padre && n->Clase != QLatin1String("item") &&
          n->Nombre().compare(nombre, Qt::CaseInsensitive) == 0)
        otro = n;
    });
  }
  if (otro) return QStringLiteral("Ya hay otro elemento con el nombre \"%1\".").arg(otro->Nombre()) + conserva;
  return {};
}

QString TDocumento::ProblemaNombreConsulta(const TNodo* consulta, const QString& nombre) const {
  if (!consulta) return {};
  // The name that counts is UserName, or Name for a query without one, because bands and
  // expressions refer to that. It is compared with the other queries alone, so it may equal the
  // name of a memo.
  const QString conserva = QStringLiteral(" La consulta conserva el nombre \"%1\".")
                               .arg(consulta->Atributo(QStringLiteral("UserName"), consulta->Nombre()));
  if (nombre.trimmed().isEmpty()) return QStringLiteral("La consulta necesita un nombre.") + conserva;
  for (const TConsulta& c : Consultas())
    if (c.Nodo != consulta && c.Nombre.compare(nombre, Qt::CaseInsensitive) == 0)
      return QStringLiteral("Ya hay otra consulta con el nombre \"%1\": el reporte no puede tener dos datos con el "
                            "mismo nombre.")
                 .arg(c.Nombre) +
             conserva;
  return {};
}

// --- Selection -------------------------------------------------------------------------

void TDocumento::Selecciona(std::vector<TNodo*> nodos) {
  // Null nodes, repeats and nodes outside the tree are dropped, and the order given is kept.
  std::vector<TNodo*> limpia;
  for (TNodo* n : nodos)
    if (Contiene(n) && std::find(limpia.begin(), limpia.end(), n) == limpia.end()) limpia.push_back(n);
  // Selecting the same nodes in the same order sends no signal, so a view that answers
  // seleccionCambiada by selecting the same again does not start a loop. The same nodes in another
  // order do count as a change.
  if (limpia == seleccion_) return;
  seleccion_ = std::move(limpia);
  emit seleccionCambiada();
}

void TDocumento::SeleccionaTodo(TNodo* pagina) {
  // A dialog holds its controls itself. On a report page the objects of the bands come first and
  // then those placed straight on the page; the bands themselves are not selected. A null page
  // clears the selection.
  std::vector<TNodo*> todos;
  if (pagina && pagina->EsDialogo()) {
    todos = Objetos(pagina);
  } else {
    for (TNodo* b : Bandas(pagina))
      for (TNodo* o : Objetos(b)) todos.push_back(o);
    if (pagina)
      for (auto& h : pagina->Hijos)
        if (h->EsObjeto()) todos.push_back(h.get());
  }
  Selecciona(std::move(todos));
}

void TDocumento::depuraSeleccion() {
  std::vector<TNodo*> quedan;
  for (TNodo* n : seleccion_)
    if (Contiene(n)) quedan.push_back(n);
  // Nodes can only be left out here, so comparing sizes is enough to know whether something
  // changed.
  if (quedan.size() != seleccion_.size()) {
    seleccion_ = std::move(quedan);
    emit seleccionCambiada();
  }
}

void TDocumento::notifica() {
  // The selection is trimmed before cambiado goes out, so a view that redraws on that signal does
  // not find a removed node still selected.
  depuraSeleccion();
  emit cambiado();
}

namespace {

// A list and not a map, because its order is the order in which ClasesBanda and ClasesObjeto
// return the classes.
const std::vector<std::pair<QString, QString>>& descripciones() {
  static const std::vector<std::pair<QString, QString>> d = {
      {QStringLiteral("TfrxReportTitle"), QStringLiteral("Título del reporte")},
      {QStringLiteral("TfrxReportSummary"), QStringLiteral("Resumen del reporte")},
      {QStringLiteral("TfrxPageHeader"), QStringLiteral("Encabezado de página")},
      {QStringLiteral("TfrxPageFooter"), QStringLiteral("Pie de página")},
      {QStringLiteral("TfrxColumnHeader"), QStringLiteral("Encabezado de columna")},
      {QStringLiteral("TfrxColumnFooter"), QStringLiteral("Pie de columna")},
      {QStringLiteral("TfrxHeader"), QStringLiteral("Encabezado")},
      {QStringLiteral("TfrxFooter"), QStringLiteral("Pie")},
      {QStringLiteral("TfrxMasterData"), QStringLiteral("Datos principales")},
      {QStringLiteral("TfrxDetailData"), QStringLiteral("Datos de detalle")},
      {QStringLiteral("TfrxSubdetailData"), QStringLiteral("Datos de subdetalle")},
      {QStringLiteral("TfrxGroupHeader"), QStringLiteral("Encabezado de grupo")},
      {QStringLiteral("TfrxGroupFooter"), QStringLiteral("Pie de grupo")},
      {QStringLiteral("TfrxChild"), QStringLiteral("Banda hija")},
      {QStringLiteral("TfrxOverlay"), QStringLiteral("Sobreposición")},
      {QStringLiteral("TfrxMemoView"), QStringLiteral("Texto")},
      {QStringLiteral("TfrxLineView"), QStringLiteral("Línea")},
      {QStringLiteral("TfrxShapeView"), QStringLiteral("Figura")},
      {QStringLiteral("TfrxPictureView"), QStringLiteral("Imagen")},
      {QStringLiteral("TfrxBarCodeView"), QStringLiteral("Código de barras")},
      {QStringLiteral("TfrxReportPage"), QStringLiteral("Página")},
      {QStringLiteral("TfrxDialogPage"), QStringLiteral("Diálogo")},
      {QStringLiteral("TfrxDataPage"), QStringLiteral("Datos")},
  };
  return d;
}

} // namespace

// A class is listed when it is both known and described. TfrxDataBand4 to TfrxDataBand6 have no
// description, so they are recognised in a file but not listed here; the same goes for
// TfrxRichView and the DMP classes in ClasesObjeto.
QStringList TDocumento::ClasesBanda() {
  QStringList out;
  for (const auto& [clase, nombre] : descripciones())
    if (clasesBanda().contains(clase)) out << clase;
  return out;
}

QStringList TDocumento::ClasesObjeto() {
  QStringList out;
  for (const auto& [clase, nombre] : descripciones())
    if (clasesObjeto().contains(clase)) out << clase;
  return out;
}

// A class without a description is returned as it is, so there is something to show for unfamiliar
// elements too.
QString TDocumento::Descripcion(const QString& clase) {
  for (const auto& [c, nombre] : descripciones())
    if (c == clase) return nombre;
  return clase;
}

double TDocumento::AjustaRejilla(double v, double paso) {
  if (paso <= 0) return v;
  // With a step of 4, 13 is 3.25 steps and gives 12, while 14 is 3.5 steps and gives 16. A step of
  // zero or less returns the value untouched.
  return std::round(v / paso) * paso;
}

} // namespace report::design

// --- Edit commands -----------------------------------------------------------------------

namespace report::design {

namespace {

// Changes attributes as one undo step. The nodes that cambio touches must all be in nodos, since
// only their lists are kept for undo; a change to another node would stay after undoing.
bool editaAtributos(QUndoStack* pila, const QString& texto, const std::vector<TNodo*>& nodos,
                    const std::function<void()>& cambio) {
  // The change runs here, inside the constructor. The redo that push calls afterwards finds it
  // done and does nothing, and a command without changes is dropped before it reaches the stack.
  auto cmd = std::make_unique<TCmdAtributos>(texto, nodos, cambio);
  if (!cmd->Cambio()) return false;
  pila->push(cmd.release());
  return true;
}

// Puts a detached node into the tree as an undo step and returns it. From here on the node belongs
// to the tree or to the command, whichever holds it at the moment, so the pointer lasts through
// undo and redo.
TNodo* inserta(QUndoStack* pila, const QString& texto, TNodo* padre, size_t indice, std::unique_ptr<TNodo> nodo) {
  auto* cmd = new TCmdInserta(texto, padre, indice, std::move(nodo));
  // push takes over the command and runs its redo, so the node is already in its parent on return.
  // These commands do not merge, so cmd can still be read afterwards.
  pila->push(cmd);
  return cmd->Nodo();
}

void quita(QUndoStack* pila, const QString& texto, TNodo* nodo) {
  // The report node has no parent, so it cannot be removed this way; a null node is ignored too.
  if (nodo && nodo->Padre) pila->push(new TCmdQuita(texto, nodo));
}

std::unique_ptr<TNodo> nuevoNodo(const QString& clase, std::initializer_list<std::pair<QString, QString>> attrs) {
  auto n = std::make_unique<TNodo>(clase);
  for (const auto& a : attrs) n->Atributos.push_back(a);
  return n;
}

// Nodes given, without those inside another one given (removing the outer takes them too).
std::vector<TNodo*> exteriores(const std::vector<TNodo*>& nodos) {
  // Given a band and a memo on it, only the band comes out, as each node's ancestors are looked up
  // in the list. Nulls and repeats are dropped and the order is kept.
  std::vector<TNodo*> out;
  for (TNodo* n : nodos) {
    bool dentro = false;
    for (TNodo* p = n ? n->Padre : nullptr; p && !dentro; p = p->Padre)
      dentro = std::find(nodos.begin(), nodos.end(), p) != nodos.end();
    if (n && !dentro && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  }
  return out;
}

// The page width between the margins, in the units of bands (pixels at 96 per inch).
double anchoUtil(const TNodo* pagina) {
  // A sheet of 210 mm with margins of 10 leaves 190 mm, which at 96 pixels per 25.4 mm is about
  // 718.11. Margins wider than the sheet give 0.
  const double mm = pagina->Numero(QStringLiteral("PaperWidth"), 210) - pagina->Numero(QStringLiteral("LeftMargin"), 10) -
                    pagina->Numero(QStringLiteral("RightMargin"), 10);
  return std::max(0.0, mm * 96.0 / 25.4);
}

} // namespace

double TDocumento::TopBandaNueva(TNodo* pagina) const {
  double top = 0;
  // Leaves 20 pixels under the lowest band: one at 40 with a height of 20 ends at 60, so the new
  // one starts at 80. A page without bands gives 0.
  for (TNodo* b : Bandas(pagina)) top = std::max(top, b->Rect().bottom() + 20);
  return top;
}

TNodo* TDocumento::AgregaBanda(TNodo* pagina, const QString& clase, double top) {
  // Null when the page is not a report page of this document; nothing is pushed then.
  if (!Contiene(pagina) || !pagina->EsPaginaReporte()) return nullptr;
  auto b = nuevoNodo(clase, {{QStringLiteral("Name"), NombreUnico(baseNombre(clase))},
                             {QStringLiteral("Height"), QStringLiteral("20")},
                             {QStringLiteral("Left"), QStringLiteral("0")},
                             {QStringLiteral("Top"), numero(top)},
                             {QStringLiteral("Width"), numero(anchoUtil(pagina))}});
  // A data band without a dataset prints once.
  if (clase.endsWith(QLatin1String("Data")) || clase.startsWith(QLatin1String("TfrxDataBand")))
    b->PonAtributo(QStringLiteral("RowCount"), QStringLiteral("1"));
  // After the last band, so that file order follows the page.
  size_t indice = pagina->Hijos.size();
  TNodo* n = inserta(pila_, QStringLiteral("Agregar banda"), pagina, indice, std::move(b));
  // Selected after the insertion, because Selecciona drops nodes that are not in the tree yet.
  Selecciona({n});
  return n;
}

TNodo* TDocumento::AgregaObjeto(TNodo* banda, const QString& clase, QRectF rect) {
  // Objects print from bands; a dialog page holds its controls itself.
  if (!Contiene(banda) || !(banda->EsBanda() || banda->EsDialogo())) return nullptr;
  auto o = nuevoNodo(clase, {{QStringLiteral("Name"), NombreUnico(baseNombre(clase))}});
  // A rectangle drawn leftwards or upwards has negative sizes; normalized turns one from x 50 with
  // width -30 into left 20, width 30. The node has no position yet, so PonRect writes all four
  // attributes.
  o->PonRect(rect.normalized());
  if (clase == QLatin1String("TfrxMemoView")) {
    o->PonAtributo(QStringLiteral("Font.Charset"), QStringLiteral("1"));
    o->PonAtributo(QStringLiteral("Font.Color"), QStringLiteral("0"));
    o->PonAtributo(QStringLiteral("Font.Height"), QStringLiteral("-13"));
    o->PonAtributo(QStringLiteral("Font.Name"), QStringLiteral("Arial"));
    o->PonAtributo(QStringLiteral("Font.Style"), QStringLiteral("0"));
    o->PonAtributo(QStringLiteral("ParentFont"), QStringLiteral("False"));
    o->PonAtributo(QStringLiteral("Text"), QString());
  } else if (clase == QLatin1String("TfrxLineView")) {
    // Bit 4 is the top side of the frame, so the line is drawn along the top edge of its
    // rectangle.
    o->PonAtributo(QStringLiteral("Frame.Typ"), QStringLiteral("4"));
    o->PonAtributo(QStringLiteral("Frame.Width"), QStringLiteral("1"));
  } else if (clase == QLatin1String("TfrxBarCodeView")) {
    o->PonAtributo(QStringLiteral("BarType"), QStringLiteral("bcCode128"));
    o->PonAtributo(QStringLiteral("Rotation"), QStringLiteral("0"));
    o->PonAtributo(QStringLiteral("Text"), QStringLiteral("12345678"));
  }
  // Goes after the other children, the same place AlFrente moves an object to, so a new object
  // starts in front.
  TNodo* n = inserta(pila_, QStringLiteral("Agregar objeto"), banda, banda->Hijos.size(), std::move(o));
  Selecciona({n});
  return n;
}

void TDocumento::Mueve(const std::vector<TNodo*>& nodos, QPointF delta) {
  // Each node brings the rest of its group. Repeats are left out, or two chosen members of one
  // group would move it twice.
  std::vector<TNodo*> todos;
  for (TNodo* n : nodos)
    for (TNodo* g : Grupo(n))
      if (std::find(todos.begin(), todos.end(), g) == todos.end()) todos.push_back(g);
  // A zero delta changes no attribute, so no step is left.
  editaAtributos(pila_, QStringLiteral("Mover"), todos, [&] {
    for (TNodo* n : todos) {
      QRectF r = n->Rect();
      if (n->EsBanda()) r.translate(0, delta.y());   // bands only move down the page
      else r.translate(delta);
      n->PonRect(r);
    }
  });
}

void TDocumento::Redimensiona(TNodo* nodo, QRectF nuevo) {
  if (!Contiene(nodo)) return;
  editaAtributos(pila_, QStringLiteral("Cambiar tamaño"), {nodo}, [&] {
    QRectF r = nuevo.normalized();
    if (nodo->EsBanda()) {
      const QRectF viejo = nodo->Rect();
      // A band takes only its top and height from the new rectangle. Its left edge and width stay,
      // as the width follows the page and is set by PonPagina.
      r = QRectF(viejo.left(), r.top(), viejo.width(), r.height());
    }
    nodo->PonRect(r);
  });
}

void TDocumento::CreceHasta(TNodo* banda, double alto) {
  if (!Contiene(banda) || !(banda->EsBanda() || banda->EsDialogo())) return;
  const QRectF antes = banda->Rect();
  // Grows and does not shrink: a height equal to or below the present one changes nothing, so Pega
  // can call this without checking first.
  if (alto <= antes.height()) return;
  TMacro m(pila_, QStringLiteral("Cambiar tamaño"));
  // The bands below keep their distance to it.
  std::vector<TNodo*> debajo;
  if (banda->EsBanda())
    for (TNodo* b : Bandas(banda->Padre))
      if (b != banda && b->Rect().top() >= antes.bottom()) debajo.push_back(b);
  // A band at 0 with height 20 that grows to 50 sends one at 40 down to 70. Bands that start above
  // its old bottom edge stay put, and a dialog has none to move. The old rectangle was read
  // before, so the order of the two edits does not matter.
  if (!debajo.empty()) Mueve(debajo, QPointF(0, alto - antes.height()));
  QRectF b = antes;
  b.setHeight(alto);
  Redimensiona(banda, b);
}

// Moves an object to a place on a band, which may be the one it is already on. The position is
// relative to the new band, as object coordinates are. The macro joins the change of parent and
// the new position, so one undo returns both.
void TDocumento::PasaABanda(TNodo* objeto, TNodo* banda, QPointF posicion) {
  if (!Contiene(objeto) || !Contiene(banda) || !objeto->EsObjeto() || !banda->EsBanda()) return;
  TMacro m(pila_, QStringLiteral("Mover"));
  // The object arrives as the last child of its new band, in front of the others there. When it
  // stays on its band this is skipped, and it keeps its place in the order.
  if (objeto->Padre != banda) pila_->push(new TCmdCambiaPadre(QStringLiteral("Mover"), objeto, banda));
  editaAtributos(pila_, QStringLiteral("Mover"), {objeto}, [&] {
    QRectF r = objeto->Rect();
    r.moveTopLeft(posicion);
    objeto->PonRect(r);
  });
}

void TDocumento::PonPropiedad(TNodo* nodo, const QString& atributo, const QString& valor) {
  PonPropiedades({nodo}, atributo, valor);
}

void TDocumento::PonPropiedades(const std::vector<TNodo*>& nodos, const QString& atributo, const QString& valor) {
  // Nodes outside the tree are dropped first, null among them, so a caller may pass pointers to
  // nodes that have been removed but are still kept by the undo stack.
  std::vector<TNodo*> vivos;
  for (TNodo* n : nodos)
    if (Contiene(n)) vivos.push_back(n);
  // When the attribute has to be added it gets this spelling whatever case was asked for; one that
  // exists keeps its own.
  const QString nombre = atributo.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Name") : atributo;
  editaAtributos(pila_, QStringLiteral("Cambiar %1").arg(atributo), vivos, [&] {
    for (TNodo* n : vivos) {
      if (valor.isNull()) n->QuitaAtributo(nombre);   // a null value removes the attribute
      else n->PonAtributo(nombre, valor);
    }
  });
}

void TDocumento::PonTexto(TNodo* nodo, const QString& texto) {
  if (!Contiene(nodo)) return;
  // Writes to the attribute the node's text is read from, or to Text when it has none yet. Line
  // ends go back to the Windows form that Texto takes off.
  const QString a = atributoTexto(nodo);
  PonPropiedad(nodo, a.isEmpty() ? QStringLiteral("Text") : a, aWindows(texto));
}

void TDocumento::Elimina(std::vector<TNodo*> nodos) {
  std::vector<TNodo*> quitar;
  // The report node and the data page are passed over, and so is whatever lies inside another node
  // given, since it goes with that one.
  for (TNodo* n : exteriores(nodos))
    if (Contiene(n) && n != raiz_.get() && !n->EsPaginaDatos()) quitar.push_back(n);
  if (quitar.empty()) return;
  // Pages go through EliminaPagina, which keeps one report page.
  const auto paginas = Paginas();
  // Counted down as pages go, so that choosing every report page still leaves one. Dialogs do not
  // count and can all be removed.
  size_t paginasReporte = std::count_if(paginas.begin(), paginas.end(), [](TNodo* p) { return p->EsPaginaReporte(); });
  TMacro m(pila_, QStringLiteral("Eliminar"));
  // From the last to the first, so undoing puts each back at its place.
  std::vector<std::pair<TNodo*, int>> orden;
  for (TNodo* n : quitar) orden.emplace_back(n, n->Indice());
  // Indexes from different parents are mixed in this sort, which is harmless, as order matters
  // only among siblings. With the highest first, it is the earliest of the report pages that stays
  // when all of them were chosen.
  std::stable_sort(orden.begin(), orden.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [n, i] : orden) {
    if (n->EsPaginaReporte()) {
      if (paginasReporte <= 1) continue;
      --paginasReporte;
    }
    if (n->EsConsulta()) {
      // This also removes the query's entry in the Datasets list. Its macro is nested in the one
      // above, so a single undo brings everything back.
      EliminaConsulta(n);
      continue;
    }
    quita(pila_, QStringLiteral("Eliminar"), n);
  }
}

QByteArray TDocumento::Copia(std::vector<TNodo*> nodos) const {
  std::vector<const TNodo*> copia;
  // Pages, queries and the data page are left out; a band takes its objects along. The copies
  // follow the order of nodos, not that of the page.
  for (TNodo* n : exteriores(nodos))
    if (Contiene(n) && (n->EsObjeto() || n->EsBanda())) copia.push_back(n);
  if (copia.empty()) return {};
  return EscribeFragmento(copia);
}

QByteArray TDocumento::Corta(std::vector<TNodo*> nodos) {
  // Copied before anything is removed. An empty copy means there is nothing to cut, and the tree
  // is left alone.
  const QByteArray x = Copia(nodos);
  if (x.isEmpty()) return x;
  std::vector<TNodo*> quitar;
  // The same choice as in Copia, so that nothing is removed that was not copied, such as a page
  // among the nodes given.
  for (TNodo* n : exteriores(nodos))
    if (n->EsObjeto() || n->EsBanda()) quitar.push_back(n);
  TMacro m(pila_, QStringLiteral("Cortar"));
  Elimina(quitar);
  return x;
}

// Pastes bands onto the page and objects onto a band or dialog, as one undo step, and returns what
// was inserted. Names and group numbers are settled while the nodes are still outside the tree, so
// the insert commands alone are enough to undo it all.
std::vector<TNodo*> TDocumento::Pega(TNodo* destino, const QByteArray& fragmento) {
  std::vector<TNodo*> pegados;
  if (!Contiene(destino)) return pegados;
  auto nodos = LeeFragmento(fragmento);
  if (nodos.empty()) return pegados;
  // The target must be a page, a dialog or a band; for any other node, such as an object, nothing
  // is pasted.
  TNodo* pagina = destino->EsPagina() ? destino : destino->EsBanda() ? destino->Padre : nullptr;
  if (!pagina) return pegados;
  TNodo* banda = destino->EsBanda() ? destino : nullptr;
  // With a report page as target the objects go to its first band in file order. This is settled
  // before pasting, so on a page without bands objects are left out even if bands come in the same
  // fragment.
  if (!banda && pagina->EsPaginaReporte()) {
    const auto bandas = Bandas(pagina);
    if (!bandas.empty()) banda = bandas.front();
  }
  // A dialog stands in for the band, since it holds its controls directly.
  if (pagina->EsDialogo()) banda = pagina;

  // Names already taken, and the ones this paste takes.
  QSet<QString> usados;
  recorre(raiz_.get(), [&](TNodo* n) {
    if (!n->Nombre().isEmpty()) usados.insert(n->Nombre().toLower());
  });
  // A free name is kept and reserved, so a second pasted node cannot take it too. With Memo1 and
  // Memo2 in the report, a pasted Memo2 becomes Memo3 and another one Memo4.
  auto renombra = [&](TNodo* n) {
    const QString nm = n->Nombre();
    if (nm.isEmpty() || n->Clase == QLatin1String("item")) return;
    if (!usados.contains(nm.toLower())) {
      usados.insert(nm.toLower());
      return;
    }
    const QString base = sinNumero(nm);
    for (int i = 1;; ++i) {
      const QString c = base + QString::number(i);
      if (!usados.contains(c.toLower())) {
        n->PonAtributo(QStringLiteral("Name"), c);
        usados.insert(c.toLower());
        return;
      }
    }
  };
  // Groups of the pasted objects become new groups.
  int siguienteGrupo = 0;
  recorre(raiz_.get(), [&](TNodo* n) { siguienteGrupo = std::max(siguienteGrupo, int(n->Numero(kGrupo, 0))); });
  // Old group number to new one, so that objects grouped in the fragment stay together but apart
  // from the originals. If the report's highest group is 5, pasted groups 2 and 7, met in that
  // order, become 6 and 7.
  QHash<QString, QString> grupos;

  TMacro m(pila_, QStringLiteral("Pegar"));
  for (auto& n : nodos) {
    recorre(n.get(), renombra);
    recorre(n.get(), [&](TNodo* x) {
      const QString g = x->Atributo(kGrupo);
      if (g.isEmpty() || g == QLatin1String("0")) return;
      if (!grupos.contains(g)) grupos.insert(g, QString::number(++siguienteGrupo));
      x->PonAtributo(kGrupo, grupos.value(g));
    });
    // EsBanda needs a parent, which the node does not have yet, so the class set is asked.
    const bool esBanda = clasesBanda().contains(n->Clase);
    TNodo* padre = esBanda && pagina->EsPaginaReporte() ? pagina : banda;
    if (!padre) continue;
    // A band where it was copied from would lie over that band.
    if (esBanda && pagina->EsPaginaReporte()) {
      QRectF r = n->Rect();
      // Asked again for each band, as every one inserted lowers the free place: on a page whose
      // last band ends at 60, two pasted bands of height 20 go to 80 and 120.
      r.moveTop(TopBandaNueva(pagina));
      n->PonRect(r);
    }
    pegados.push_back(inserta(pila_, QStringLiteral("Pegar"), padre, padre->Hijos.size(), std::move(n)));
  }
  // Objects keep their place on the band they go to, which grows to hold them as it does for
  // an object placed there.
  double alto = 0;
  for (TNodo* p : pegados)
    if (p->EsObjeto() && p->Padre == banda) alto = std::max(alto, p->Rect().normalized().bottom());
  // Still inside the macro, so undoing the paste gives the band its old height back.
  if (banda) CreceHasta(banda, alto);
  Selecciona(pegados);
  return pegados;
}

void TDocumento::Agrupa(std::vector<TNodo*> nodos) {
  std::vector<TNodo*> objetos;
  for (TNodo* n : nodos)
    if (Contiene(n) && n->EsObjeto()) objetos.push_back(n);
  // A group needs two objects; with fewer, nothing is changed.
  if (objetos.size() < 2) return;
  int mayor = 0;
  recorre(raiz_.get(), [&](TNodo* n) { mayor = std::max(mayor, int(n->Numero(kGrupo, 0))); });
  // One above the highest number in the whole report, so it cannot join an existing group. An
  // object that was in another group leaves it for this one.
  const QString grupo = QString::number(mayor + 1);
  editaAtributos(pila_, QStringLiteral("Agrupar"), objetos, [&] {
    for (TNodo* n : objetos) n->PonAtributo(kGrupo, grupo);
  });
}

void TDocumento::Desagrupa(std::vector<TNodo*> nodos) {
  // One member is enough to dissolve its whole group. Repeats in this list do no harm:
  // TCmdAtributos keeps each node once, and removing the attribute a second time finds nothing.
  std::vector<TNodo*> todos;
  for (TNodo* n : nodos)
    if (Contiene(n))
      for (TNodo* g : Grupo(n)) todos.push_back(g);
  editaAtributos(pila_, QStringLiteral("Desagrupar"), todos, [&] {
    for (TNodo* n : todos) n->QuitaAtributo(kGrupo);
  });
}

std::vector<TNodo*> TDocumento::Grupo(TNodo* nodo) const {
  if (!nodo) return {};
  const int g = int(nodo->Numero(kGrupo, 0));
  // A node without a group, or one that is not an object, stands for itself, so callers can treat
  // every node as a group.
  if (g == 0 || !nodo->EsObjeto()) return {nodo};
  std::vector<TNodo*> out;
  // The whole report is searched, so a group may spread over several bands or pages.
  recorre(raiz_.get(), [&](TNodo* n) {
    if (n->EsObjeto() && int(n->Numero(kGrupo, 0)) == g) out.push_back(n);
  });
  return out;
}

namespace {

// The children of each parent in a new order: the given ones to the end or to the start.
void reordena(QUndoStack* pila, const QString& texto, const std::vector<TNodo*>& nodos, bool alFrente) {
  std::vector<TNodo*> padres;
  for (TNodo* n : nodos)
    if (n->Padre && std::find(padres.begin(), padres.end(), n->Padre) == padres.end()) padres.push_back(n->Padre);
  if (padres.empty()) return;
  TMacro m(pila, texto);
  for (TNodo* p : padres) {
    // Both halves keep their inner order: of A B C D, sending A and C to the front gives B D A C,
    // and to the back A C B D.
    std::vector<TNodo*> movidos, resto;
    for (auto& h : p->Hijos)
      (std::find(nodos.begin(), nodos.end(), h.get()) != nodos.end() ? movidos : resto).push_back(h.get());
    std::vector<TNodo*> nuevo = alFrente ? resto : movidos;
    const auto& cola = alFrente ? movidos : resto;
    nuevo.insert(nuevo.end(), cola.begin(), cola.end());
    std::vector<TNodo*> viejo;
    for (auto& h : p->Hijos) viejo.push_back(h.get());
    // An order that stays the same pushes nothing, and if that holds for every parent the macro
    // leaves no step.
    if (nuevo != viejo) pila->push(new TCmdOrden(texto, p, nuevo));
  }
}

} // namespace

void TDocumento::AlFrente(std::vector<TNodo*> nodos) {
  // Only objects of this document are reordered. Contiene comes first because it also turns down
  // null, which EsObjeto could not be called on.
  std::erase_if(nodos, [this](TNodo* n) { return !Contiene(n) || !n->EsObjeto(); });
  reordena(pila_, QStringLiteral("Traer al frente"), nodos, true);
}

void TDocumento::AlFondo(std::vector<TNodo*> nodos) {
  std::erase_if(nodos, [this](TNodo* n) { return !Contiene(n) || !n->EsObjeto(); });
  reordena(pila_, QStringLiteral("Enviar al fondo"), nodos, false);
}

// --- Pages -------------------------------------------------------------------------------

TNodo* TDocumento::NuevaPagina() {
  auto p = nuevoNodo(QStringLiteral("TfrxReportPage"),
                     {{QStringLiteral("Name"), NombreUnico(QStringLiteral("Page"))},
                      {QStringLiteral("PaperWidth"), QStringLiteral("210")},
                      {QStringLiteral("PaperHeight"), QStringLiteral("297")},
                      {QStringLiteral("PaperSize"), QStringLiteral("9")},
                      {QStringLiteral("LeftMargin"), QStringLiteral("10")},
                      {QStringLiteral("RightMargin"), QStringLiteral("10")},
                      {QStringLiteral("TopMargin"), QStringLiteral("10")},
                      {QStringLiteral("BottomMargin"), QStringLiteral("10")},
                      {QStringLiteral("ColumnWidth"), QStringLiteral("0")},
                      {QStringLiteral("ColumnPositions.Text"), QString()},
                      {QStringLiteral("HGuides.Text"), QString()},
                      {QStringLiteral("VGuides.Text"), QString()}});
  // Placed after the last child of the report, so the pages keep the order in which they were
  // added. Unlike AgregaBanda, the selection is left as it is.
  return inserta(pila_, QStringLiteral("Nueva página"), raiz_.get(), raiz_->Hijos.size(), std::move(p));
}

TNodo* TDocumento::NuevoDialogo() {
  // The caption starts as the same text as the name; they are separate attributes and can change
  // apart later.
  const QString nombre = NombreUnico(QStringLiteral("DialogPage"));
  auto p = nuevoNodo(QStringLiteral("TfrxDialogPage"), {{QStringLiteral("Name"), nombre},
                                                        {QStringLiteral("Caption"), nombre},
                                                        {QStringLiteral("Height"), QStringLiteral("200")},
                                                        {QStringLiteral("Left"), QStringLiteral("265")},
                                                        {QStringLiteral("Top"), QStringLiteral("150")},
                                                        {QStringLiteral("Width"), QStringLiteral("300")}});
  return inserta(pila_, QStringLiteral("Nuevo diálogo"), raiz_.get(), raiz_->Hijos.size(), std::move(p));
}

void TDocumento::EliminaPagina(TNodo* pagina) {
  if (!Contiene(pagina) || !pagina->EsPagina()) return;
  if (pagina->EsPaginaReporte()) {
    const auto ps = Paginas();
    // Dialogs are not counted: the last report page stays, however many dialogs there are.
    if (std::count_if(ps.begin(), ps.end(), [](TNodo* p) { return p->EsPaginaReporte(); }) <= 1) return;
  }
  quita(pila_, QStringLiteral("Eliminar página"), pagina);
}

void TDocumento::PonPagina(TNodo* pagina, QSizeF papel, bool horizontal, QMarginsF margenes) {
  if (!Contiene(pagina) || !pagina->EsPaginaReporte()) return;
  // The paper may be given either way round, since its sides are sorted first: 297 by 210 with
  // horizontal false gives a page 210 wide and 297 high.
  const double corto = std::min(papel.width(), papel.height()), largo = std::max(papel.width(), papel.height());
  const double ancho = horizontal ? largo : corto, alto = horizontal ? corto : largo;
  // The bands are listed too because their widths change below; left out, they would keep the new
  // width after undoing.
  std::vector<TNodo*> nodos{pagina};
  for (TNodo* b : Bandas(pagina)) nodos.push_back(b);
  editaAtributos(pila_, QStringLiteral("Configurar página"), nodos, [&] {
    auto pon = [&](const char* a, double v) {
      const QString nombre = QString::fromLatin1(a);
      // A value equal as a number keeps its text, so "210.0" is not rewritten as "210", and
      // accepting the page settings unchanged leaves no step.
      if (pagina->Numero(nombre, -1) != v || !pagina->TieneAtributo(nombre)) pagina->PonAtributo(nombre, numero(v));
    };
    pon("PaperWidth", ancho);
    pon("PaperHeight", alto);
    pon("LeftMargin", margenes.left());
    pon("RightMargin", margenes.right());
    pon("TopMargin", margenes.top());
    pon("BottomMargin", margenes.bottom());
    // A page without the attribute counts as upright, so an upright page is not given one
    // needlessly.
    const bool eraHorizontal = pagina->Atributo(QStringLiteral("Orientation")).compare(QLatin1String("poLandscape"),
                                                                                     Qt::CaseInsensitive) == 0;
    if (horizontal != eraHorizontal)
      pagina->PonAtributo(QStringLiteral("Orientation"), horizontal ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
    // A known sheet keeps its code; any other size is a custom one.
    const bool a4 = std::abs(corto - 210) < 0.5 && std::abs(largo - 297) < 0.5;
    // Half a millimetre either way is accepted, on the sorted sides, so orientation plays no part:
    // 216 by 279 is taken for this sheet.
    const bool carta = std::abs(corto - 215.9) < 0.5 && std::abs(largo - 279.4) < 0.5;
    const QString codigo = a4 ? QStringLiteral("9") : carta ? QStringLiteral("1") : QStringLiteral("256");
    // The code is brought up to date where the page has one and is not added where it has none.
    if (pagina->TieneAtributo(QStringLiteral("PaperSize")) && pagina->Atributo(QStringLiteral("PaperSize")) != codigo)
      pagina->PonAtributo(QStringLiteral("PaperSize"), codigo);
    // Bands span the printable width.
    const QString w = numero(anchoUtil(pagina));
    // The usable width was worked out after the new paper and margins were written above. Widths
    // are compared as written text, so 718.1102 counts as 718.11 and is left alone.
    for (TNodo* b : Bandas(pagina))
      if (numero(b->Numero(QStringLiteral("Width"))) != w) b->PonAtributo(QStringLiteral("Width"), w);
  });
}

// --- Variables, styles, options ------------------------------------------------------------

namespace {

// Returns a section of the report, making it when it is missing. The new one goes before the first
// child that is antesDe or any kind of page, whichever comes first, so sections stay ahead of the
// pages; with none of these it goes to the end.
TNodo* hijoOCrea(QUndoStack* pila, TNodo* raiz, const QString& clase, const QString& antesDe) {
  if (TNodo* n = raiz->Hijo(clase)) return n;
  size_t indice = raiz->Hijos.size();
  for (size_t i = 0; i < raiz->Hijos.size(); ++i)
    if (raiz->Hijos[i]->Clase == antesDe || raiz->Hijos[i]->EsPagina() || raiz->Hijos[i]->EsPaginaDatos()) {
      indice = i;
      break;
    }
  return inserta(pila, QStringLiteral("Agregar"), raiz, indice, std::make_unique<TNodo>(clase));
}

} // namespace

std::vector<TVariable> TDocumento::Variables() const {
  std::vector<TVariable> out;
  TNodo* vs = raiz_->Hijo(QStringLiteral("Variables"));
  if (!vs) return out;
  // A name that starts with a space is a heading, not a variable: after " Ventas" the entries
  // Total and Fecha both get the category Ventas, until the next heading. Entries before the first
  // heading get an empty category.
  QString categoria;
  for (auto& h : vs->Hijos) {
    const QString nombre = h->Nombre();
    if (nombre.startsWith(QLatin1Char(' '))) categoria = nombre.trimmed();
    else if (!nombre.isEmpty()) out.push_back({nombre, aLineas(h->Atributo(QStringLiteral("Value"))), categoria});
  }
  return out;
}

void TDocumento::PonVariable(const QString& nombre, const QString& expresion, const QString& categoria) {
  if (nombre.trimmed().isEmpty()) return;
  TNodo* vs = raiz_->Hijo(QStringLiteral("Variables"));
  if (vs)
    for (auto& h : vs->Hijos)
      if (!h->Nombre().startsWith(QLatin1Char(' ')) && h->Nombre().compare(nombre, Qt::CaseInsensitive) == 0) {
        // For a variable that exists only the expression changes; it stays where it is and
        // categoria is not used.
        PonPropiedad(h.get(), QStringLiteral("Value"), aWindows(expresion));
        return;
      }
  TMacro m(pila_, QStringLiteral("Agregar variable"));
  // Made inside the macro, so undoing the new variable also takes away the section made for it.
  if (!vs) vs = hijoOCrea(pila_, raiz_.get(), QStringLiteral("Variables"), QStringLiteral("TfrxDataPage"));
  // At the end of its category, which is made when it is not there.
  size_t indice = vs->Hijos.size();
  if (!categoria.isEmpty()) {
    // dentro is true while passing through the wanted category, and the next heading then marks
    // its end. With " A", x, " B", y, a variable for A gets index 2. If the category is the last
    // one, no heading follows and the index stays at the end of the list.
    bool dentro = false, hallada = false;
    for (size_t i = 0; i < vs->Hijos.size(); ++i) {
      const QString n = vs->Hijos[i]->Nombre();
      if (n.startsWith(QLatin1Char(' '))) {
        if (dentro) {
          indice = i;
          break;
        }
        dentro = n.trimmed().compare(categoria, Qt::CaseInsensitive) == 0;
        hallada = hallada || dentro;
      }
    }
    if (!hallada) {
      inserta(pila_, QStringLiteral("Agregar variable"), vs, vs->Hijos.size(),
              nuevoNodo(QStringLiteral("item"), {{QStringLiteral("Name"), QLatin1Char(' ') + categoria}}));
      // The heading has just been added at the end, so the index is read again to put the variable
      // after it and not before.
      indice = vs->Hijos.size();
    }
  }
  inserta(pila_, QStringLiteral("Agregar variable"), vs, indice,
          nuevoNodo(QStringLiteral("item"), {{QStringLiteral("Name"), nombre}, {QStringLiteral("Value"), aWindows(expresion)}}));
}

void TDocumento::EliminaVariable(const QString& nombre) {
  TNodo* vs = raiz_->Hijo(QStringLiteral("Variables"));
  if (!vs) return;
  for (auto& h : vs->Hijos)
    if (!h->Nombre().startsWith(QLatin1Char(' ')) && h->Nombre().compare(nombre, Qt::CaseInsensitive) == 0) {
      quita(pila_, QStringLiteral("Eliminar variable"), h.get());
      // The loop must end here, because the removal has changed the list it is walking. Headings
      // are skipped by the test, and a category left without variables keeps its heading.
      return;
    }
}

std::vector<TNodo*> TDocumento::Estilos() const {
  std::vector<TNodo*> out;
  if (TNodo* s = raiz_->Hijo(QStringLiteral("Styles")))
    for (auto& h : s->Hijos) out.push_back(h.get());
  return out;
}

TNodo* TDocumento::AgregaEstilo(const QString& nombre) {
  // A blank name gives null. A style that exists under the name, in any case, is returned as it is
  // and no step is made.
  if (nombre.trimmed().isEmpty()) return nullptr;
  for (TNodo* e : Estilos())
    if (e->Nombre().compare(nombre, Qt::CaseInsensitive) == 0) return e;
  TMacro m(pila_, QStringLiteral("Agregar estilo"));
  TNodo* s = raiz_->Hijo(QStringLiteral("Styles"));
  if (!s) {
    s = hijoOCrea(pila_, raiz_.get(), QStringLiteral("Styles"), QStringLiteral("TfrxDataPage"));
    // hijoOCrea has already pushed the bare node, so its name is a step of its own; the macro
    // around them makes it all one undo.
    editaAtributos(pila_, QStringLiteral("Agregar estilo"), {s},
                   [&] { s->PonAtributo(QStringLiteral("Name"), QStringLiteral("Estilos")); });
  }
  return inserta(pila_, QStringLiteral("Agregar estilo"), s, s->Hijos.size(),
                 nuevoNodo(QStringLiteral("item"), {{QStringLiteral("Name"), nombre},
                                                    {QStringLiteral("Color"), QStringLiteral("536870911")},
                                                    {QStringLiteral("Font.Charset"), QStringLiteral("1")},
                                                    {QStringLiteral("Font.Color"), QStringLiteral("0")},
                                                    {QStringLiteral("Font.Height"), QStringLiteral("-13")},
                                                    {QStringLiteral("Font.Name"), QStringLiteral("Arial")},
                                                    {QStringLiteral("Font.Style"), QStringLiteral("0")},
                                                    {QStringLiteral("Frame.Typ"), QStringLiteral("0")}}));
}

void TDocumento::EliminaEstilo(TNodo* estilo) {
  const auto es = Estilos();
  // The pointer is looked up in the list before it is read, so null or a node that is not a style
  // is ignored.
  if (std::find(es.begin(), es.end(), estilo) != es.end()) quita(pila_, QStringLiteral("Eliminar estilo"), estilo);
}

QString TDocumento::OpcionReporte(const QString& atributo) const { return raiz_->Atributo(atributo); }

void TDocumento::PonOpcionReporte(const QString& atributo, const QString& valor) {
  PonPropiedad(raiz_.get(), atributo, valor);
}

// --- Data --------------------------------------------------------------------------------

std::vector<TConsulta> TDocumento::Consultas() const {
  // Built afresh from the attributes at each call, so it cannot fall behind an undo. Changing the
  // result does not change the report; PonConsulta does that.
  std::vector<TConsulta> out;
  TNodo* datos = PaginaDatos();
  if (!datos) return out;
  for (auto& h : datos->Hijos) {
    if (!h->EsConsulta()) continue;
    TConsulta c;
    c.Nodo = h.get();
    c.Nombre = h->Atributo(QStringLiteral("UserName"), h->Nombre());
    // SQL.Text wins over SQL.Strings when both are there; PonConsulta chooses in the same way, so
    // it writes where this reads.
    c.SQL = aLineas(h->TieneAtributo(QStringLiteral("SQL.Text")) ? h->Atributo(QStringLiteral("SQL.Text"))
                                                                 : h->Atributo(QStringLiteral("SQL.Strings")));
    c.Parametros = leeParametros(h->Atributo(QStringLiteral("Parameters")));
    // Params is looked at only when Parameters gives no items.
    if (c.Parametros.empty()) c.Parametros = leeParametros(h->Atributo(QStringLiteral("Params")));
    out.push_back(std::move(c));
  }
  return out;
}

TNodo* TDocumento::AgregaConsulta(const QString& nombre, const QString& sql, const std::vector<TParametro>& parametros) {
  if (nombre.trimmed().isEmpty()) return nullptr;
  // Up to four nodes may be made here: the data page, the database object, the query and its
  // dataset entry, and perhaps the list that holds it. The macro makes them one undo step.
  TMacro m(pila_, QStringLiteral("Agregar consulta"));
  TNodo* datos = PaginaDatos();
  if (!datos)
    datos = inserta(pila_, QStringLiteral("Agregar consulta"), raiz_.get(), raiz_->Hijos.size(),
                    nuevoNodo(QStringLiteral("TfrxDataPage"), {{QStringLiteral("Name"), QStringLiteral("Data")},
                                                               {QStringLiteral("Height"), QStringLiteral("1000")},
                                                               {QStringLiteral("Left"), QStringLiteral("0")},
                                                               {QStringLiteral("Top"), QStringLiteral("0")},
                                                               {QStringLiteral("Width"), QStringLiteral("1000")}}));
  // The queries use the data page's database object; a report without one gets the usual one.
  TNodo* base = nullptr;
  // A new query takes the class of the last one on the page, so that it matches the components the
  // report already uses; this one is for a page without queries.
  QString claseConsulta = QStringLiteral("TfrxIBXQuery");
  int izquierda = 24;
  for (auto& h : datos->Hijos) {
    if (h->EsBaseDatos() && !base) base = h.get();
    if (h->EsConsulta()) claseConsulta = h->Clase;
    // Places the query 100 to the right of the rightmost item: a database object at 24 puts it at
    // 124.
    izquierda = std::max(izquierda, int(h->Numero(QStringLiteral("pLeft"), 0)) + 100);
  }
  if (!base) {
    base = inserta(pila_, QStringLiteral("Agregar consulta"), datos, 0,
                   nuevoNodo(QStringLiteral("TfrxIBXDatabase"),
                             {{QStringLiteral("Name"), NombreUnico(QStringLiteral("IBXDatabase"))},
                              {QStringLiteral("DatabaseName"), QStringLiteral("localhost:base/ventas.fdb")},
                              {QStringLiteral("LoginPrompt"), QStringLiteral("False")},
                              {QStringLiteral("Params.Text"), QStringLiteral("user_name=SYSDBA")},
                              {QStringLiteral("SQLDialect"), QStringLiteral("3")},
                              {QStringLiteral("pLeft"), QStringLiteral("24")},
                              {QStringLiteral("pTop"), QStringLiteral("16")}}));
    // The database object was added after the loop above had looked at the positions, so its place
    // at 24 is allowed for here.
    izquierda = std::max(izquierda, 124);
  }
  // The object's Name must be free among the elements, while UserName keeps what was asked for,
  // since bands refer to that. If a memo is already called Clientes, the query gets the Name
  // Clientes1, or the next free number, and the UserName Clientes.
  const QString nombreObjeto = BuscaPorNombre(nombre) ? NombreUnico(nombre) : nombre;
  auto q = nuevoNodo(claseConsulta, {{QStringLiteral("Name"), nombreObjeto},
                                     {QStringLiteral("UserName"), nombre},
                                     {QStringLiteral("CloseDataSource"), QStringLiteral("True")},
                                     {QStringLiteral("SQL.Text"), aWindows(sql)},
                                     {QStringLiteral("Database"), base->Nombre()}});
  if (!parametros.empty()) q->PonAtributo(QStringLiteral("Parameters"), escribeParametros(parametros));
  q->PonAtributo(QStringLiteral("pLeft"), QString::number(izquierda));
  q->PonAtributo(QStringLiteral("pTop"), QStringLiteral("16"));
  TNodo* n = inserta(pila_, QStringLiteral("Agregar consulta"), datos, datos->Hijos.size(), std::move(q));
  // The report's list of the datasets it uses.
  TNodo* ds = hijoOCrea(pila_, raiz_.get(), QStringLiteral("Datasets"), QStringLiteral("Variables"));
  // Both attributes hold the UserName, not the object's Name; PonConsulta and EliminaConsulta find
  // the entry by it.
  inserta(pila_, QStringLiteral("Agregar consulta"), ds, ds->Hijos.size(),
          nuevoNodo(QStringLiteral("item"), {{QStringLiteral("DataSet"), nombre}, {QStringLiteral("DataSetName"), nombre}}));
  return n;
}

void TDocumento::PonConsulta(TNodo* consulta, const QString& nombre, const QString& sql,
                             const std::vector<TParametro>& parametros) {
  if (!Contiene(consulta) || !consulta->EsConsulta() || nombre.trimmed().isEmpty()) return;
  // Read before the edit, as it is the only link to the nodes that mention the query.
  const QString viejo = consulta->Atributo(QStringLiteral("UserName"), consulta->Nombre());
  // Datasets list and bands that name the query follow a new name.
  std::vector<TNodo*> nodos{consulta};
  if (viejo != nombre)
    recorre(raiz_.get(), [&](TNodo* n) {
      // These nodes are collected before the edit because editaAtributos keeps the old state of
      // listed nodes alone. One match is enough to list a node, hence the break. Names written
      // inside expressions or texts are not part of this search.
      for (const char* a : {"DataSet", "DataSetName"})
        if (n != consulta && n->Atributo(QString::fromLatin1(a)).compare(viejo, Qt::CaseInsensitive) == 0) {
          nodos.push_back(n);
          break;
        }
    });
  // The older spelling is written only when it is the only one there, so the query does not end up
  // with two statements.
  const QString atributoSql = consulta->TieneAtributo(QStringLiteral("SQL.Strings")) &&
                                      !consulta->TieneAtributo(QStringLiteral("SQL.Text"))
                                  ? QStringLiteral("SQL.Strings")
                                  : QStringLiteral("SQL.Text");
  const QString atributoParams = consulta->TieneAtributo(QStringLiteral("Params")) &&
                                         !consulta->TieneAtributo(QStringLiteral("Parameters"))
                                     ? QStringLiteral("Params")
                                     : QStringLiteral("Parameters");
  editaAtributos(pila_, QStringLiteral("Editar consulta"), nodos, [&] {
    // Compared with plain line ends on both sides, so a text that differs just in "\r\n" against
    // "\n" is not rewritten.
    if (aLineas(consulta->Atributo(atributoSql)) != aLineas(sql)) consulta->PonAtributo(atributoSql, aWindows(sql));
    // The lists are compared as read, not as text, so the file's own way of writing the same
    // parameters is kept. An empty list removes the attribute.
    if (leeParametros(consulta->Atributo(atributoParams)) != parametros) {
      if (parametros.empty()) consulta->QuitaAtributo(atributoParams);
      else consulta->PonAtributo(atributoParams, escribeParametros(parametros));
    }
    if (viejo != nombre) {
      // The comparison with the old name is exact, so a change of case alone also reaches the
      // nodes that mention it. Each of the two attributes is tested again, since a node may match
      // by just one.
      consulta->PonAtributo(QStringLiteral("UserName"), nombre);
      for (TNodo* n : nodos)
        for (const char* a : {"DataSet", "DataSetName"})
          if (n != consulta && n->Atributo(QString::fromLatin1(a)).compare(viejo, Qt::CaseInsensitive) == 0)
            n->PonAtributo(QString::fromLatin1(a), nombre);
    }
  });
}

void TDocumento::EliminaConsulta(TNodo* consulta) {
  if (!Contiene(consulta) || !consulta->EsConsulta()) return;
  const QString nombre = consulta->Atributo(QStringLiteral("UserName"), consulta->Nombre());
  TMacro m(pila_, QStringLiteral("Eliminar consulta"));
  // Goes backwards by index because quita erases from this list at once; forwards, the entry after
  // each removed one would be skipped. An entry without DataSetName is known by its DataSet.
  if (TNodo* ds = raiz_->Hijo(QStringLiteral("Datasets")))
    for (int i = int(ds->Hijos.size()) - 1; i >= 0; --i)
      if (ds->Hijos[size_t(i)]->Atributo(QStringLiteral("DataSetName"), ds->Hijos[size_t(i)]->Atributo(QStringLiteral("DataSet")))
              .compare(nombre, Qt::CaseInsensitive) == 0)
        quita(pila_, QStringLiteral("Eliminar consulta"), ds->Hijos[size_t(i)].get());
  quita(pila_, QStringLiteral("Eliminar consulta"), consulta);
}

// --- Find and replace ------------------------------------------------------------------------

std::vector<TNodo*> TDocumento::Busca(const QString& texto, bool mayusculas) const {
  std::vector<TNodo*> out;
  // Every text contains the empty string, so an empty search gives nothing instead of the whole
  // report.
  if (texto.isEmpty()) return out;
  const Qt::CaseSensitivity cs = mayusculas ? Qt::CaseSensitive : Qt::CaseInsensitive;
  recorre(raiz_.get(), [&](TNodo* n) {
    // Queries, variables and styles are not searched. A node is listed once, whether the match is
    // in its name or in its text.
    if (!(n->EsObjeto() || n->EsBanda() || n->EsPagina())) return;
    const QString a = atributoTexto(n);
    if (n->Nombre().contains(texto, cs) || (!a.isEmpty() && n->Atributo(a).contains(texto, cs))) out.push_back(n);
  });
  return out;
}

int TDocumento::Reemplaza(const QString& de, const QString& a, bool mayusculas) {
  if (de.isEmpty()) return 0;
  const Qt::CaseSensitivity cs = mayusculas ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // Collected first, and from objects alone: the names of elements and the SQL of queries are not
  // touched.
  std::vector<TNodo*> nodos;
  recorre(raiz_.get(), [&](TNodo* n) {
    const QString at = n->EsObjeto() ? atributoTexto(n) : QString();
    if (!at.isEmpty() && n->Atributo(at).contains(de, cs)) nodos.push_back(n);
  });
  int cuenta = 0;
  // The lambda runs during this call, so cuenta is filled in by the time it is returned. All the
  // texts change in one step.
  editaAtributos(pila_, QStringLiteral("Reemplazar"), nodos, [&] {
    for (TNodo* n : nodos) {
      const QString at = atributoTexto(n);
      QString v = n->Atributo(at);
      cuenta += int(v.count(de, cs));
      v.replace(de, a, cs);
      n->PonAtributo(at, v);
    }
  });
  return cuenta;
}

// --- Data tree --------------------------------------------------------------------------------

QStringList TDocumento::CamposDeSelect(const QString& sql) {
  QString s = sql;
  // Comments are blanked first, so that a comma or a FROM inside one does not split or end the
  // list.
  s.replace(QRegularExpression(QStringLiteral("--[^\n]*")), QStringLiteral(" "));
  s.replace(QRegularExpression(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption),
            QStringLiteral(" "));
  static const QRegularExpression inicio(QStringLiteral("^\\s*SELECT\\s+"), QRegularExpression::CaseInsensitiveOption);
  const auto m = inicio.match(s);
  // A statement that does not start with SELECT, such as one beginning with WITH, gives no names.
  if (!m.hasMatch()) return {};
  // The select list ends at the FROM outside parentheses and quotes.
  QStringList partes;
  QString actual;
  int nivel = 0;
  bool comilla = false;
  for (qsizetype i = m.capturedEnd(); i < s.size(); ++i) {
    const QChar c = s[i];
    // A doubled quote inside a literal flips this twice, so the state is right again after it.
    // Commas and parentheses within quotes are passed over.
    if (c == QLatin1Char('\'')) comilla = !comilla;
    if (!comilla) {
      if (c == QLatin1Char('(')) ++nivel;
      else if (c == QLatin1Char(')')) --nivel;
      // FROM has to stand as a whole word at depth 0: DATE_FROM and FROM_DATE do not end the list,
      // and neither does the one in EXTRACT(YEAR FROM FECHA), which lies at depth 1.
      if (nivel == 0 && (i == 0 || !(s[i - 1].isLetterOrNumber() || s[i - 1] == QLatin1Char('_'))) &&
          s.mid(i, 4).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0 &&
          (i + 4 >= s.size() || !(s[i + 4].isLetterOrNumber() || s[i + 4] == QLatin1Char('_'))))
        break;
      // At depth 0 alone, so COALESCE(A, B) stays one column.
      if (nivel == 0 && c == QLatin1Char(',')) {
        partes << actual;
        actual.clear();
        continue;
      }
    }
    actual += c;
  }
  // The last column has no comma after it, so it is added here. Without a FROM, it runs to the end
  // of the statement.
  partes << actual;
  QStringList campos;
  static const QRegularExpression prefijo(
      QStringLiteral("^(?:(?:FIRST|SKIP)\\s+\\S+\\s+|DISTINCT\\s+|ALL\\s+)+"), QRegularExpression::CaseInsensitiveOption);
  // For a column that is not a plain name, the last word after AS or a space is its name: "PRECIO
  // COSTO" gives COSTO.
  static const QRegularExpression alias(QStringLiteral("(?:\\bAS\\s+|\\s)\"?([A-Za-z_][\\w$]*)\"?\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
  // A bare or qualified name, quoted or not: C.NOMBRE gives NOMBRE. It is tried before the alias.
  static const QRegularExpression simple(QStringLiteral("^(?:[\\w$]+\\.)?\"?([A-Za-z_][\\w$]*)\"?$"));
  for (QString p : partes) {
    p = p.simplified();
    // These words can stand only at the start of the list: "FIRST 10 SKIP 5 DISTINCT NOMBRE"
    // leaves NOMBRE.
    if (campos.isEmpty()) p.remove(prefijo);
    // What a star stands for is not in the text, so it adds no name.
    if (p.isEmpty() || p.endsWith(QLatin1Char('*'))) continue;
    QString nombre;
    if (const auto ms = simple.match(p); ms.hasMatch()) nombre = ms.captured(1);
    else if (const auto ma = alias.match(p); ma.hasMatch()) nombre = ma.captured(1);
    // An expression without an alias, such as PRECIO * 2, matches neither pattern and is left out.
    if (!nombre.isEmpty()) campos << nombre.toUpper();
  }
  return campos;
}

// Gathers what an expression can use: the fields of each query, the variables and the functions. A
// query that cannot be opened does not stop the rest; its fields then come from the text of its
// SELECT.
TArbolDatos TDocumento::ArbolDatos(db::TZConnection* conexion) const {
  TArbolDatos a;
  for (const TConsulta& c : Consultas()) {
    TDatasetArbol d;
    d.Nombre = c.Nombre;
    // Wrapped so that no row comes back; a statement that cannot be wrapped runs as it is.
    for (const QString& sql : {QStringLiteral("SELECT * FROM (%1) WHERE 1 = 0").arg(c.SQL), c.SQL}) {
      // Fields found through the wrapped form end the loop, so the plain statement is opened only
      // if that form gave none. Without a connection neither is tried.
      if (!conexion || !d.Campos.isEmpty()) break;
      try {
        db::TZQuery q(conexion);
        q.SQL.setText(sql);
        // The parameters are cleared because only the columns are wanted and there are no values
        // to give them at this point.
        for (int i = 0; i < q.ParamCount(); ++i) q.Params(i).Clear();
        q.Open();
        for (int i = 0; i < q.FieldCount(); ++i) d.Campos << q.Fields(i).FieldName();
      } catch (const std::exception&) {
        d.Campos.clear();   // the SELECT list still names them
      }
    }
    // Reached with no fields when there is no connection or both attempts failed.
    if (d.Campos.isEmpty()) d.Campos = CamposDeSelect(c.SQL);
    a.Datasets.push_back(std::move(d));
  }
  a.Variables = Variables();
  // The built-in names come first, in this fixed order; the registered ones are added after them
  // below.
  a.Funciones = QStringList{
      QStringLiteral("IIF"), QStringLiteral("FormatFloat"), QStringLiteral("FormatCurr"), QStringLiteral("FormatDateTime"),
      QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Now"), QStringLiteral("Copy"),
      QStringLiteral("Length"), QStringLiteral("Pos"), QStringLiteral("UpperCase"), QStringLiteral("LowerCase"),
      QStringLiteral("Trim"), QStringLiteral("TrimLeft"), QStringLiteral("TrimRight"), QStringLiteral("Round"),
      QStringLiteral("Trunc"), QStringLiteral("Int"), QStringLiteral("Frac"), QStringLiteral("Abs"),
      QStringLiteral("Str"), QStringLiteral("VarToStr"), QStringLiteral("IntToStr"), QStringLiteral("FloatToStr"),
      QStringLiteral("CurrToStr"), QStringLiteral("StrToInt"), QStringLiteral("StrToFloat"), QStringLiteral("StrToCurr"),
      QStringLiteral("DateToStr"), QStringLiteral("TimeToStr"), QStringLiteral("DateTimeToStr"),
      QStringLiteral("StrToDate"), QStringLiteral("Chr"), QStringLiteral("Ord"), QStringLiteral("SUM"),
      QStringLiteral("COUNT"), QStringLiteral("AVG"), QStringLiteral("MIN"), QStringLiteral("MAX")};
  // The functions the program registers for its reports.
  report::TfsScript script;
  // A registered function whose name is already listed, in any case, is not repeated.
  for (const report::TfsMethod& m : script.Methods())
    if (!a.Funciones.contains(m.Name, Qt::CaseInsensitive)) a.Funciones << m.Name;
  return a;
}

} // namespace report::design
