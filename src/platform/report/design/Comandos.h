#pragma once
// The undo steps of the designer's document. Each one changes the tree in place and keeps
// what it takes out, so undoing gives back the very nodes (and the pointers views hold).
#include "platform/report/design/Documento.h"

#include <QUndoCommand>
#include <QUndoStack>
#include <functional>

namespace report::design {

using TAtributos = std::vector<std::pair<QString, QString>>;

// One undo step made of the commands pushed while it lives (steps opened inside it become
// part of it). One that ends up with none (nothing to remove, to paste, to align) leaves no
// step behind, so that undo never takes back a step that changed nothing in place of the
// edit before it.
class TMacro {
public:
  TMacro(QUndoStack* pila, const QString& texto);
  ~TMacro();
  TMacro(const TMacro&) = delete;
  TMacro& operator=(const TMacro&) = delete;

private:
  QUndoStack* pila_;
  static inline int nivel_ = 0;
};

// Attribute changes of some nodes: the lists before and after, whole.
class TCmdAtributos : public QUndoCommand {
public:
  // Runs cambio on the nodes now and keeps both states; Cambio() false when nothing changed.
  TCmdAtributos(const QString& texto, const std::vector<TNodo*>& nodos, const std::function<void()>& cambio);
  bool Cambio() const { return !estados_.empty(); }
  void undo() override;
  void redo() override;

private:
  struct TEstado {
    TNodo* Nodo;
    TAtributos Antes, Despues;
  };
  std::vector<TEstado> estados_;
  bool hecho_ = true;
};

// A node put into a parent at a position, or taken out of it; the one out is kept here.
class TCmdNodo : public QUndoCommand {
public:
  TNodo* Nodo() const { return nodo_; }

protected:
  TCmdNodo(const QString& texto, TNodo* padre, size_t indice, TNodo* nodo);
  TCmdNodo(const QString& texto, TNodo* padre, size_t indice, std::unique_ptr<TNodo> guardado);
  void pon();
  void saca();

private:
  TNodo* padre_;
  size_t indice_;
  TNodo* nodo_;
  std::unique_ptr<TNodo> guardado_;
};

class TCmdInserta : public TCmdNodo {
public:
  TCmdInserta(const QString& texto, TNodo* padre, size_t indice, std::unique_ptr<TNodo> nodo);
  void redo() override { pon(); }
  void undo() override { saca(); }
};

class TCmdQuita : public TCmdNodo {
public:
  TCmdQuita(const QString& texto, TNodo* nodo);
  void redo() override { saca(); }
  void undo() override { pon(); }
};

// A node taken from its parent to the end of another one.
class TCmdCambiaPadre : public QUndoCommand {
public:
  TCmdCambiaPadre(const QString& texto, TNodo* nodo, TNodo* nuevo);
  void undo() override;
  void redo() override;

private:
  TNodo* nodo_;
  TNodo* viejo_;
  TNodo* nuevo_;
  size_t indice_ = 0;
};

// A new order of a parent's children (z-order).
class TCmdOrden : public QUndoCommand {
public:
  TCmdOrden(const QString& texto, TNodo* padre, std::vector<TNodo*> nuevo);
  void undo() override;
  void redo() override;

private:
  void ordena(const std::vector<TNodo*>& orden);
  TNodo* padre_;
  std::vector<TNodo*> antes_, despues_;
};

} // namespace report::design
