#pragma once
// The report designer's document: a .fr3 template held as its whole XML tree, so that what
// the designer does not understand is written back as it was read. Every edit goes through
// the undo stack; nodes removed by an edit live on inside its command, so pointers held by
// views stay valid while the command can bring them back.
#include <QByteArray>
#include <QMarginsF>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class QUndoStack;

namespace db {
class TZConnection;
}

namespace report::design {

// Clipboard format of copied objects (an XML fragment of their elements).
inline constexpr const char* kMimeObjetos = "application/x-tolvar-fr3";
// A data field dragged from the data tree: Dataset."Campo".
inline constexpr const char* kMimeCampo = "application/x-tolvar-campo";

// Text, comment or CDATA content of an element, kept in place among its children.
struct TContenido {
  enum class TTipo { Texto, Comentario, CData, Instruccion };
  TTipo Tipo = TTipo::Texto;
  QString Texto;              // for an instruction: its target
  QString Datos;              // for an instruction: its data
  size_t AntesDe = 0;         // index of the child element it precedes
};

// One XML element of the template.
class TNodo {
public:
  explicit TNodo(const QString& clase = {});
  ~TNodo();

  QString Clase;                                         // element name, e.g. "TfrxMemoView"
  std::vector<std::pair<QString, QString>> Atributos;    // in file order, values as parsed
  std::vector<std::unique_ptr<TNodo>> Hijos;
  std::vector<TContenido> Contenido;
  TNodo* Padre = nullptr;

  bool TieneAtributo(const QString& nombre) const;       // names compare without case, as the engine reads them
  QString Atributo(const QString& nombre, const QString& omision = {}) const;
  double Numero(const QString& nombre, double omision = 0) const;
  // Changes the value in place, or appends the attribute when it is not there. Not undoable:
  // the document's PonPropiedad is the edit command.
  void PonAtributo(const QString& nombre, const QString& valor);
  bool QuitaAtributo(const QString& nombre);
  QString Nombre() const { return Atributo(QStringLiteral("Name")); }

  // Left/Top/Width/Height in the file's units (pixels at 96 per inch).
  QRectF Rect() const;
  void PonRect(const QRectF& r);

  bool EsReporte() const;     // TfrxReport
  bool EsPagina() const;      // a report page or a dialog page
  bool EsPaginaReporte() const;
  bool EsDialogo() const;
  bool EsPaginaDatos() const;
  bool EsBanda() const;
  bool EsObjeto() const;      // an element on a band or dialog page
  bool EsConocido() const;    // a band or object class the engine draws
  bool EsConsulta() const;    // a query of the data page
  bool EsBaseDatos() const;   // a database object of the data page

  // A memo's text as the engine reads it (lines end in "\n"); empty for other objects.
  QString Texto() const;
  TNodo* Pagina() const;      // the page it is on (itself for a page), or null

  int Indice() const;         // position among its parent's children, -1 for the root
  TNodo* Hijo(const QString& clase) const;   // first child of that class
  std::unique_ptr<TNodo> Clona() const;
};

struct TParametro {
  QString Nombre;
  QString TipoDato = QStringLiteral("ftString");
  QString Expresion;
  bool operator==(const TParametro&) const = default;
};

struct TConsulta {
  TNodo* Nodo = nullptr;
  QString Nombre;             // UserName
  QString SQL;
  std::vector<TParametro> Parametros;
};

struct TVariable {
  QString Nombre;
  QString Expresion;
  QString Categoria;
};

struct TDatasetArbol {
  QString Nombre;
  QStringList Campos;
};

struct TArbolDatos {
  std::vector<TDatasetArbol> Datasets;
  std::vector<TVariable> Variables;
  QStringList Funciones;
};

class TDocumento : public QObject {
  Q_OBJECT

public:
  explicit TDocumento(QObject* parent = nullptr);
  ~TDocumento() override;

  // Files. Opening replaces the document and empties the undo stack.
  bool Abre(const QString& archivo, QString* error = nullptr);
  bool AbreBytes(const QByteArray& xml, QString* error = nullptr);
  QByteArray Bytes() const;
  bool Guarda(const QString& archivo, QString* error = nullptr);
  QString Archivo() const { return archivo_; }
  // The file was written by someone else since this document read or wrote it (the
  // settings window patching every template, another workstation sharing the folder):
  // its bytes on disk are no longer the ones opened or saved here. False for a file that
  // is gone (saving creates it again) and for a document never read from a file.
  bool CambioEnDisco() const;
  bool Modificado() const;
  void MarcaGuardado();

  TNodo* Raiz() const { return raiz_.get(); }
  bool Contiene(const TNodo* nodo) const;     // the node is in the document now
  std::vector<TNodo*> Paginas() const;        // report and dialog pages, in file order
  TNodo* PaginaDatos() const;
  std::vector<TNodo*> Bandas(TNodo* pagina) const;
  std::vector<TNodo*> Objetos(TNodo* banda) const;
  TNodo* BuscaPorNombre(const QString& nombre) const;
  QString NombreUnico(const QString& base) const;   // base followed by the first free number
  // Why `nombre` cannot become the name of `nodos`, or empty when it can: a name is one
  // element's, not empty, and no other element's; an object's, band's or page's is also an
  // identifier the report's script can use (a style's may be any text, but no other style's).
  // The text says the old name stays.
  QString ProblemaNombre(const std::vector<TNodo*>& nodos, const QString& nombre) const;
  // The same for the name a query's dataset is known by: not empty and no other query's, since
  // the engine finds datasets by name.
  QString ProblemaNombreConsulta(const TNodo* consulta, const QString& nombre) const;

  // Selection.
  const std::vector<TNodo*>& Seleccion() const { return seleccion_; }
  void Selecciona(std::vector<TNodo*> nodos);
  void SeleccionaTodo(TNodo* pagina);

  QUndoStack* Pila() const { return pila_; }

  // Where a band added to the page goes: below the last one, with room for its caption.
  double TopBandaNueva(TNodo* pagina) const;

  // Edit commands; each one is one undo step.
  TNodo* AgregaBanda(TNodo* pagina, const QString& clase, double top);
  TNodo* AgregaObjeto(TNodo* banda, const QString& clase, QRectF rect);
  void Mueve(const std::vector<TNodo*>& nodos, QPointF delta);
  void Redimensiona(TNodo* nodo, QRectF nuevo);
  // A band, or a dialog page, whose objects reach down to `alto` (from its top) grown to hold
  // them, the bands below it pushed down by as much so that it does not come over them;
  // nothing when it already holds them. Part of the caller's undo step.
  void CreceHasta(TNodo* banda, double alto);
  // Objects dragged onto another band of the page: they go to it at the given place
  // (relative to that band), in one step.
  void PasaABanda(TNodo* objeto, TNodo* banda, QPointF posicion);
  void PonPropiedad(TNodo* nodo, const QString& atributo, const QString& valor);
  void PonPropiedades(const std::vector<TNodo*>& nodos, const QString& atributo, const QString& valor);
  // A memo's text into the attribute the engine reads, with the file's line ends.
  void PonTexto(TNodo* nodo, const QString& texto);
  void Elimina(std::vector<TNodo*> nodos);
  QByteArray Copia(std::vector<TNodo*> nodos) const;
  QByteArray Corta(std::vector<TNodo*> nodos);
  // Objects go to the band given (or to the page's first band, or to the dialog page); bands
  // go below the last band of the page.
  std::vector<TNodo*> Pega(TNodo* banda, const QByteArray& fragmento);
  void Agrupa(std::vector<TNodo*> nodos);
  void Desagrupa(std::vector<TNodo*> nodos);
  std::vector<TNodo*> Grupo(TNodo* nodo) const;     // the objects of its group, or itself
  void AlFrente(std::vector<TNodo*> nodos);
  void AlFondo(std::vector<TNodo*> nodos);

  // Document and pages.
  void NuevoReporte();                // a fresh document; not undoable, like opening a file
  TNodo* NuevaPagina();
  TNodo* NuevoDialogo();
  void EliminaPagina(TNodo* pagina);
  // Paper in millimetres; margins in millimetres.
  void PonPagina(TNodo* pagina, QSizeF papel, bool horizontal, QMarginsF margenes);

  // Variables of the report (a leading blank in a name marks a category).
  std::vector<TVariable> Variables() const;
  void PonVariable(const QString& nombre, const QString& expresion, const QString& categoria = {});
  void EliminaVariable(const QString& nombre);

  // Styles: items of the report's style sheet.
  std::vector<TNodo*> Estilos() const;
  TNodo* AgregaEstilo(const QString& nombre);
  void EliminaEstilo(TNodo* estilo);

  // Report options: attributes of TfrxReport (ReportOptions.Name, ReportOptions.Description...).
  QString OpcionReporte(const QString& atributo) const;
  void PonOpcionReporte(const QString& atributo, const QString& valor);

  // Data: the queries of the data page.
  std::vector<TConsulta> Consultas() const;
  TNodo* AgregaConsulta(const QString& nombre, const QString& sql,
                        const std::vector<TParametro>& parametros = {});
  void PonConsulta(TNodo* consulta, const QString& nombre, const QString& sql,
                   const std::vector<TParametro>& parametros);
  void EliminaConsulta(TNodo* consulta);

  // Find and replace over memo texts and object names.
  std::vector<TNodo*> Busca(const QString& texto, bool mayusculas) const;
  int Reemplaza(const QString& de, const QString& a, bool mayusculas);

  // Datasets with their fields (from the database when a connection is given and the query
  // opens, else from the SELECT list), variables and script functions.
  TArbolDatos ArbolDatos(db::TZConnection* conexion = nullptr) const;
  static QStringList CamposDeSelect(const QString& sql);

  static double AjustaRejilla(double v, double paso);

  // The band and object classes the engine prints, for the designer's insert commands, and
  // the Spanish name of a class ("Datos principales"; an unknown class gives itself).
  static QStringList ClasesBanda();
  static QStringList ClasesObjeto();
  static QString Descripcion(const QString& clase);

signals:
  void cambiado();
  void seleccionCambiada();
  void documentoReemplazado();    // opened, new report: every node pointer is gone

private:
  void reemplaza(std::unique_ptr<TNodo> raiz, const QString& archivo);
  void depuraSeleccion();
  void notifica();

  std::unique_ptr<TNodo> raiz_;
  QString archivo_;
  QByteArray firmaDisco_;   // hash of the bytes last read from or written to archivo_
  QByteArray declaracion_;    // the XML declaration as the file had it
  std::vector<TContenido> prologo_;
  std::vector<TNodo*> seleccion_;
  QUndoStack* pila_ = nullptr;
};

} // namespace report::design
