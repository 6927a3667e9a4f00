#pragma once
// What the catalogue windows need from the later subsystems and may not call directly: the
// label printouts (cash_reports) and the print question (sales). The program fills these hooks
// once at start (cash_reports' RegistroReportes); while a hook is empty its step does nothing
// and the question answers no.
#include "platform/money/Currency.h"

#include <QString>

#include <functional>

class QWidget;

namespace GanchosCatalogo {

// The price label of one article with the given card commission.
using TEtiquetaPrecio = std::function<void(int Articulo, money::Currency Comision)>;
// A printout of the label list (price labels or code labels).
using TEtiquetasLista = std::function<void()>;
// The print question with the caller's own text; true when the user accepts.
using TPreguntaImpresion = std::function<bool(QWidget* owner, const QString& caption)>;

TEtiquetaPrecio& EtiquetaPrecio();
TEtiquetasLista& EtiquetasPrecios();
TEtiquetasLista& EtiquetasCodigos();
TPreguntaImpresion& PreguntaImpresion();

} // namespace GanchosCatalogo
