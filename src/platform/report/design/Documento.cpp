#include "platform/report/design/Documento.h"

#include <QUndoStack>

namespace report::design {

TNodo::TNodo(const QString& clase) : Clase(clase) {}
TNodo::~TNodo() = default;
bool TNodo::TieneAtributo(const QString&) const { return false; }
QString TNodo::Atributo(const QString&, const QString& omision) const { return omision; }
double TNodo::Numero(const QString&, double omision) const { return omision; }
void TNodo::PonAtributo(const QString&, const QString&) {}
bool TNodo::QuitaAtributo(const QString&) { return false; }
QRectF TNodo::Rect() const { return {}; }
void TNodo::PonRect(const QRectF&) {}
bool TNodo::EsReporte() const { return false; }
bool TNodo::EsPagina() const { return false; }
bool TNodo::EsPaginaReporte() const { return false; }
bool TNodo::EsDialogo() const { return false; }
bool TNodo::EsPaginaDatos() const { return false; }
bool TNodo::EsBanda() const { return false; }
bool TNodo::EsObjeto() const { return false; }
bool TNodo::EsConocido() const { return false; }
bool TNodo::EsConsulta() const { return false; }
bool TNodo::EsBaseDatos() const { return false; }
int TNodo::Indice() const { return -1; }
TNodo* TNodo::Hijo(const QString&) const { return nullptr; }
std::unique_ptr<TNodo> TNodo::Clona() const { return std::make_unique<TNodo>(Clase); }

TDocumento::TDocumento(QObject* parent) : QObject(parent), pila_(new QUndoStack(this)) {}
TDocumento::~TDocumento() = default;
bool TDocumento::Abre(const QString&, QString*) { return false; }
bool TDocumento::AbreBytes(const QByteArray&, QString*) { return false; }
QByteArray TDocumento::Bytes() const { return {}; }
bool TDocumento::Guarda(const QString&, QString*) { return false; }
bool TDocumento::Modificado() const { return false; }
void TDocumento::MarcaGuardado() {}
bool TDocumento::Contiene(const TNodo*) const { return false; }
std::vector<TNodo*> TDocumento::Paginas() const { return {}; }
TNodo* TDocumento::PaginaDatos() const { return nullptr; }
std::vector<TNodo*> TDocumento::Bandas(TNodo*) const { return {}; }
std::vector<TNodo*> TDocumento::Objetos(TNodo*) const { return {}; }
TNodo* TDocumento::BuscaPorNombre(const QString&) const { return nullptr; }
QString TDocumento::NombreUnico(const QString& base) const { return base + QStringLiteral("1"); }
void TDocumento::Selecciona(std::vector<TNodo*>) {}
void TDocumento::SeleccionaTodo(TNodo*) {}
TNodo* TDocumento::AgregaBanda(TNodo*, const QString&, double) { return nullptr; }
TNodo* TDocumento::AgregaObjeto(TNodo*, const QString&, QRectF) { return nullptr; }
void TDocumento::Mueve(const std::vector<TNodo*>&, QPointF) {}
void TDocumento::Redimensiona(TNodo*, QRectF) {}
void TDocumento::PonPropiedad(TNodo*, const QString&, const QString&) {}
void TDocumento::PonPropiedades(const std::vector<TNodo*>&, const QString&, const QString&) {}
void TDocumento::Elimina(std::vector<TNodo*>) {}
QByteArray TDocumento::Copia(std::vector<TNodo*>) const { return {}; }
QByteArray TDocumento::Corta(std::vector<TNodo*>) { return {}; }
std::vector<TNodo*> TDocumento::Pega(TNodo*, const QByteArray&) { return {}; }
void TDocumento::Agrupa(std::vector<TNodo*>) {}
void TDocumento::Desagrupa(std::vector<TNodo*>) {}
std::vector<TNodo*> TDocumento::Grupo(TNodo* nodo) const { return {nodo}; }
void TDocumento::AlFrente(std::vector<TNodo*>) {}
void TDocumento::AlFondo(std::vector<TNodo*>) {}
void TDocumento::NuevoReporte() {}
TNodo* TDocumento::NuevaPagina() { return nullptr; }
TNodo* TDocumento::NuevoDialogo() { return nullptr; }
void TDocumento::EliminaPagina(TNodo*) {}
void TDocumento::PonPagina(TNodo*, QSizeF, bool, QMarginsF) {}
std::vector<TVariable> TDocumento::Variables() const { return {}; }
void TDocumento::PonVariable(const QString&, const QString&, const QString&) {}
void TDocumento::EliminaVariable(const QString&) {}
std::vector<TNodo*> TDocumento::Estilos() const { return {}; }
TNodo* TDocumento::AgregaEstilo(const QString&) { return nullptr; }
void TDocumento::EliminaEstilo(TNodo*) {}
QString TDocumento::OpcionReporte(const QString&) const { return {}; }
void TDocumento::PonOpcionReporte(const QString&, const QString&) {}
std::vector<TConsulta> TDocumento::Consultas() const { return {}; }
TNodo* TDocumento::AgregaConsulta(const QString&, const QString&, const std::vector<TParametro>&) { return nullptr; }
void TDocumento::PonConsulta(TNodo*, const QString&, const QString&, const std::vector<TParametro>&) {}
void TDocumento::EliminaConsulta(TNodo*) {}
std::vector<TNodo*> TDocumento::Busca(const QString&, bool) const { return {}; }
int TDocumento::Reemplaza(const QString&, const QString&, bool) { return 0; }
TArbolDatos TDocumento::ArbolDatos(db::TZConnection*) const { return {}; }
QStringList TDocumento::CamposDeSelect(const QString&) { return {}; }
double TDocumento::AjustaRejilla(double v, double) { return v; }
void TDocumento::reemplaza(std::unique_ptr<TNodo>, const QString&) {}
void TDocumento::depuraSeleccion() {}
void TDocumento::notifica() {}

} // namespace report::design
