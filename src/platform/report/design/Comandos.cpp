/*
 * Carries out the undo steps on the node tree by moving ownership instead of copying: a node taken
 * out lives in its command until it is put back, so raw pointers to it stay good. Pushing a
 * command runs its redo at once; TCmdAtributos has already made its change by then and skips that
 * first call. Parents, nodes and indexes are stored plainly, so a step fits the tree only in the
 * state its neighbours on the stack left.
 */
#include "platform/report/design/Comandos.h"

#include <algorithm>
#include <typeinfo>

namespace report::design {

namespace {

// The index is written only when the node is found, so a failed removal leaves the caller's stored
// position alone.
std::unique_ptr<TNodo> sacaDe(TNodo* padre, TNodo* nodo, size_t* indice) {
  auto& h = padre->Hijos;
  const auto it = std::find_if(h.begin(), h.end(), [&](const auto& p) { return p.get() == nodo; });
  if (it == h.end()) return nullptr;
  if (indice) *indice = size_t(it - h.begin());
  std::unique_ptr<TNodo> fuera = std::move(*it);
  h.erase(it);
  fuera->Padre = nullptr;
  return fuera;
}

void mete(TNodo* padre, size_t indice, std::unique_ptr<TNodo> nodo) {
  nodo->Padre = padre;
  // An index past the end appends: 9 in a list of 4 becomes 4.
  indice = std::min(indice, padre->Hijos.size());
  padre->Hijos.insert(padre->Hijos.begin() + std::ptrdiff_t(indice), std::move(nodo));
}

} // namespace

TMacro::TMacro(QUndoStack* pila, const QString& texto) : pila_(pila) {
  ++nivel_;
  pila_->beginMacro(texto);
}

TMacro::~TMacro() {
  pila_->endMacro();
  // An inner macro is part of the outer one, so the check waits until the outermost closes.
  if (--nivel_ > 0 || pila_->index() == 0 || pila_->index() != pila_->count()) return;
  auto* ultimo = const_cast<QUndoCommand*>(pila_->command(pila_->index() - 1));
  // beginMacro makes a plain QUndoCommand; the steps defined here are subclasses and do not match.
  if (typeid(*ultimo) == typeid(QUndoCommand) && ultimo->childCount() == 0) {
    ultimo->setObsolete(true);   // undoing it takes it off the stack
    pila_->undo();
  }
}

TCmdAtributos::TCmdAtributos(const QString& texto, const std::vector<TNodo*>& nodos,
                             const std::function<void()>& cambio)
    : QUndoCommand(texto) {
  std::vector<TEstado> estados;
  for (TNodo* n : nodos)
    if (n && std::none_of(estados.begin(), estados.end(), [&](const TEstado& e) { return e.Nodo == n; }))
      estados.push_back({n, n->Atributos, {}});
  cambio();
  for (TEstado& e : estados) {
    e.Despues = e.Nodo->Atributos;
    if (e.Despues != e.Antes) estados_.push_back(std::move(e));
  }
}

void TCmdAtributos::undo() {
  for (auto it = estados_.rbegin(); it != estados_.rend(); ++it) it->Nodo->Atributos = it->Antes;
  hecho_ = false;
}

void TCmdAtributos::redo() {
  if (hecho_) return;   // the change ran when the command was made
  for (TEstado& e : estados_) e.Nodo->Atributos = e.Despues;
  hecho_ = true;
}

TCmdNodo::TCmdNodo(const QString& texto, TNodo* padre, size_t indice, TNodo* nodo)
    : QUndoCommand(texto), padre_(padre), indice_(indice), nodo_(nodo) {}

TCmdNodo::TCmdNodo(const QString& texto, TNodo* padre, size_t indice, std::unique_ptr<TNodo> guardado)
    : QUndoCommand(texto), padre_(padre), indice_(indice), nodo_(guardado.get()), guardado_(std::move(guardado)) {}

void TCmdNodo::pon() {
  if (guardado_) mete(padre_, indice_, std::move(guardado_));
}

void TCmdNodo::saca() {
  if (!guardado_) guardado_ = sacaDe(padre_, nodo_, &indice_);
}

TCmdInserta::TCmdInserta(const QString& texto, TNodo* padre, size_t indice, std::unique_ptr<TNodo> nodo)
    : TCmdNodo(texto, padre, indice, std::move(nodo)) {}

// The 0 is a placeholder: saca stores the real index when redo takes the node out.
TCmdQuita::TCmdQuita(const QString& texto, TNodo* nodo) : TCmdNodo(texto, nodo->Padre, 0, nodo) {}

TCmdCambiaPadre::TCmdCambiaPadre(const QString& texto, TNodo* nodo, TNodo* nuevo)
    : QUndoCommand(texto), nodo_(nodo), viejo_(nodo->Padre), nuevo_(nuevo) {}

void TCmdCambiaPadre::redo() {
  if (auto n = sacaDe(viejo_, nodo_, &indice_)) mete(nuevo_, nuevo_->Hijos.size(), std::move(n));
}

void TCmdCambiaPadre::undo() {
  if (auto n = sacaDe(nuevo_, nodo_, nullptr)) mete(viejo_, indice_, std::move(n));
}

TCmdOrden::TCmdOrden(const QString& texto, TNodo* padre, std::vector<TNodo*> nuevo)
    : QUndoCommand(texto), padre_(padre), despues_(std::move(nuevo)) {
  for (auto& h : padre->Hijos) antes_.push_back(h.get());
}

void TCmdOrden::ordena(const std::vector<TNodo*>& orden) {
  // The nodes are owned by viejos during the sort, so orden must name each child; one left out
  // would be destroyed on return.
  std::vector<std::unique_ptr<TNodo>> viejos = std::move(padre_->Hijos);
  padre_->Hijos.clear();
  for (TNodo* n : orden)
    for (auto& v : viejos)
      if (v.get() == n) {
        padre_->Hijos.push_back(std::move(v));
        break;
      }
}

void TCmdOrden::redo() { ordena(despues_); }
void TCmdOrden::undo() { ordena(antes_); }

} // namespace report::design
