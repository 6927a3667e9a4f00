/*
 * Turns XML text into a tree of TNodo and such a tree back into text. LeeXml and LeeFragmento
 * share leeArbol, which walks the stream once and stores text, comments and instructions apart
 * from the child elements, each with the number of children read before it; escribeNodo uses that
 * number to put them back in place. The declaration goes round the stream classes: it is cut from
 * the raw bytes and put in front of the written body.
 */
#include "platform/report/design/Xml.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report::design {

namespace {

// Copied elements need a single root to be well-formed XML, and this is it. LeeFragmento skips the
// root it finds without comparing its name.
const QString kFragmento = QStringLiteral("TolvarObjetos");

// The declaration exactly as written; the writer always writes UTF-8, so another encoding
// named there would lie and is replaced.
QByteArray declaracion(const QByteArray& xml) {
  // A UTF-8 byte order mark is stepped over and does not become part of the result.
  qsizetype inicio = xml.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  if (xml.mid(inicio, 5) != "<?xml") return {};
  const qsizetype fin = xml.indexOf("?>", inicio);
  if (fin < 0) return {};
  QByteArray d = xml.mid(inicio, fin + 2 - inicio);
  static const QRegularExpression enc(QStringLiteral("encoding\\s*=\\s*([\"'])([^\"']*)\\1"));
  // Latin-1 maps each byte to one character and back, so the bytes that are not replaced come out
  // unchanged.
  const QString texto = QString::fromLatin1(d);
  const auto m = enc.match(texto);
  // Only the name between the quotes is replaced: encoding='ISO-8859-1' becomes encoding='utf-8',
  // with its own quotes, while "UTF-8" in any case stays as written.
  if (m.hasMatch() && m.captured(2).compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0) {
    QString t = texto;
    t.replace(m.capturedStart(2), m.capturedLength(2), QStringLiteral("utf-8"));
    d = t.toLatin1();
  }
  return d;
}

void escribeContenido(QXmlStreamWriter& w, const TContenido& c) {
  switch (c.Tipo) {
  case TContenido::TTipo::Texto: w.writeCharacters(c.Texto); break;
  case TContenido::TTipo::CData: w.writeCDATA(c.Texto); break;
  case TContenido::TTipo::Comentario: w.writeComment(c.Texto); break;
  case TContenido::TTipo::Instruccion: w.writeProcessingInstruction(c.Texto, c.Datos); break;
  }
}

void escribeNodo(QXmlStreamWriter& w, const TNodo* n) {
  w.writeStartElement(n->Clase);
  for (const auto& [nombre, valor] : n->Atributos) w.writeAttribute(nombre, valor);
  // Runs one step past the last child to reach what follows it. For <a>x<b/>y</a>, x has AntesDe 0
  // and y has 1: step 0 writes x and then b, step 1 writes y.
  for (size_t i = 0; i <= n->Hijos.size(); ++i) {
    // Content sharing a position keeps its stored order. A position beyond the number of children
    // is written after the last one, so a node with fewer children than when it was read loses no
    // text.
    for (const TContenido& c : n->Contenido)
      if (c.AntesDe == i || (i == n->Hijos.size() && c.AntesDe > i)) escribeContenido(w, c);
    if (i < n->Hijos.size()) escribeNodo(w, n->Hijos[i].get());
  }
  w.writeEndElement();
}

// Reads elements until the end of the current one (or of the document).
bool leeArbol(QXmlStreamReader& r, std::vector<std::unique_ptr<TNodo>>& raices, std::vector<TContenido>* fuera,
              bool saltaRaiz) {
  // The innermost open element, null outside the kept elements. It is a plain pointer into the
  // tree: moving the unique_ptr into Hijos or raices does not move the node itself.
  TNodo* actual = nullptr;
  bool dentroRaiz = false;
  while (!r.atEnd()) {
    const auto t = r.readNext();
    if (t == QXmlStreamReader::StartElement) {
      // The skipped root makes no node, so its children become the roots. Its end tag finds
      // `actual` null and changes nothing.
      if (saltaRaiz && !dentroRaiz) {
        dentroRaiz = true;
        continue;
      }
      auto n = std::make_unique<TNodo>(r.qualifiedName().toString());
      for (const QXmlStreamAttribute& a : r.attributes())
        n->Atributos.emplace_back(a.qualifiedName().toString(), a.value().toString());
      TNodo* p = n.get();
      if (actual) {
        n->Padre = actual;
        actual->Hijos.push_back(std::move(n));
      } else {
        raices.push_back(std::move(n));
      }
      actual = p;
    } else if (t == QXmlStreamReader::EndElement) {
      if (actual) actual = actual->Padre;
    } else if (t == QXmlStreamReader::Characters) {
      // Text directly inside a skipped root is dropped here too, having no node to hold it.
      if (r.isWhitespace() || !actual) continue;   // layout between elements
      TContenido c;
      c.Tipo = r.isCDATA() ? TContenido::TTipo::CData : TContenido::TTipo::Texto;
      c.Texto = r.text().toString();
      c.AntesDe = actual->Hijos.size();
      actual->Contenido.push_back(c);
    } else if (t == QXmlStreamReader::Comment || t == QXmlStreamReader::ProcessingInstruction) {
      TContenido c;
      if (t == QXmlStreamReader::Comment) {
        c.Tipo = TContenido::TTipo::Comentario;
        c.Texto = r.text().toString();
      } else {
        c.Tipo = TContenido::TTipo::Instruccion;
        c.Texto = r.processingInstructionTarget().toString();
        c.Datos = r.processingInstructionData().toString();
      }
      if (actual) {
        c.AntesDe = actual->Hijos.size();
        actual->Contenido.push_back(c);
      } else if (fuera) {
        // Only two places exist outside the root, so the count is reduced to before (0) or after
        // (1), which EscribeXml tests.
        c.AntesDe = raices.empty() ? 0 : 1;
        fuera->push_back(c);
      }
    }
  }
  // After an error the roots read so far are still in `raices`; both callers discard them.
  return !r.hasError();
}

} // namespace

bool LeeXml(const QByteArray& xml, TXml& out, QString* error) {
  QXmlStreamReader r(xml);
  // With this off a prefix is just part of the name, and one that was never declared is not an
  // error.
  r.setNamespaceProcessing(false);
  std::vector<std::unique_ptr<TNodo>> raices;
  std::vector<TContenido> prologo;
  // `out` is filled only after the whole text has been parsed, so a failed read leaves it as it
  // was.
  if (!leeArbol(r, raices, &prologo, false) || raices.empty()) {
    if (error)
      *error = r.hasError() ? QStringLiteral("línea %1: %2").arg(r.lineNumber()).arg(r.errorString())
                            : QStringLiteral("no tiene elementos");
    return false;
  }
  out.Declaracion = declaracion(xml);
  out.Prologo = std::move(prologo);
  out.Raiz = std::move(raices.front());
  return true;
}

QByteArray EscribeXml(const TXml& x, const TNodo* raiz) {
  QByteArray cuerpo;
  {
    // writeStartDocument is not called, since the kept declaration is prepended at the end. The
    // block ends the writer before the bytes are trimmed.
    QXmlStreamWriter w(&cuerpo);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    for (const TContenido& c : x.Prologo)
      if (c.AntesDe == 0) escribeContenido(w, c);
    if (raiz) escribeNodo(w, raiz);
    for (const TContenido& c : x.Prologo)
      if (c.AntesDe != 0) escribeContenido(w, c);
  }
  while (cuerpo.startsWith('\n')) cuerpo.remove(0, 1);
  if (!cuerpo.endsWith('\n')) cuerpo.append('\n');
  if (x.Declaracion.isEmpty()) return cuerpo;
  return x.Declaracion + '\n' + cuerpo;
}

QByteArray EscribeFragmento(const std::vector<const TNodo*>& nodos) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.setAutoFormatting(true);
  w.writeStartDocument();
  w.writeStartElement(kFragmento);
  for (const TNodo* n : nodos) escribeNodo(w, n);
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

std::vector<std::unique_ptr<TNodo>> LeeFragmento(const QByteArray& xml) {
  QXmlStreamReader r(xml);
  r.setNamespaceProcessing(false);
  std::vector<std::unique_ptr<TNodo>> out;
  // A parse error gives an empty list, not the elements read before it; the caller sees the same
  // as for a fragment with no elements.
  if (!leeArbol(r, out, nullptr, true)) return {};
  return out;
}

} // namespace report::design
