#pragma once
// Reading and writing a template's XML tree whole: element and attribute order, attribute
// values, text and comments, the XML declaration as the file had it.
#include "platform/report/design/Documento.h"

namespace report::design {

struct TXml {
  QByteArray Declaracion;             // "<?xml ...?>" as read, empty when the file had none
  std::vector<TContenido> Prologo;    // comments and instructions: AntesDe 0 before the root, 1 after it
  std::unique_ptr<TNodo> Raiz;
};

bool LeeXml(const QByteArray& xml, TXml& out, QString* error);
QByteArray EscribeXml(const TXml& x, const TNodo* raiz);

// Elements copied to the clipboard, and read back.
QByteArray EscribeFragmento(const std::vector<const TNodo*>& nodos);
std::vector<std::unique_ptr<TNodo>> LeeFragmento(const QByteArray& xml);

} // namespace report::design
