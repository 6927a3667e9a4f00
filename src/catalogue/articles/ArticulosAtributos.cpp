// Part of the article window (TfrmArticulos, Articulos.h).
// The article window's "Atributos" page: catalogue, brand, model, colour and size, each with
// the proposals of its list.
#include "catalogue/articles/Articulos.h"
#include "catalogue/articles/ArticulosComun.h"
#include "catalogue/Catalogos.h"
#include "core/controls/AutocompleteEdit.h"
#include "platform/ui/Mayusculas.h"

#include <QFormLayout>

namespace Articulos {

void TfrmArticulos::CreaEditsAtributos() {
  auto* form = static_cast<QFormLayout*>(grpAtributos->layout());
  struct Campo {
    AutocompleteEdit::TAutocompleteEdit** edit;
    const char* nombre;
    const char* titulo;
  };
  const Campo campos[] = {{&txtCatalogo, "txtCatalogo", "Catálogo:"},
                          {&txtMarca, "txtMarca", "Marca:"},
                          {&txtModelo, "txtModelo", "Modelo:"},
                          {&txtColor, "txtColor", "Color:"},
                          {&txtTalla, "txtTalla", "Talla:"}};
  for (const Campo& c : campos) {
    auto* e = new AutocompleteEdit::TAutocompleteEdit(grpAtributos);
    e->setObjectName(QString::fromUtf8(c.nombre));
    // A longer name could not be stored in the attribute's list.
    e->setMaxLength(Catalogos::kLargoNombre);
    ui::MayusculasAlEditar(e);
    e->installEventFilter(this);
    // While the proposals are open Enter and Escape belong to them.
    e->OnBeforeShow = [this](QObject*) { DesactivaBotonesDialogo(); };
    e->OnAfterHide = [this](QObject*) { ActivaBotonesDialogo(); };
    e->OnSelectedCallBack = [this](const QString&) { ActivaBotonesDialogo(); };
    form->addRow(QString::fromUtf8(c.titulo), e);
    *c.edit = e;
  }
}

void TfrmArticulos::CargaListaAtributo(AutocompleteEdit::TAutocompleteEdit* campo, QComboBox* combo,
                                       const QString& tabla) {
  const QSignalBlocker b(combo);
  campo->AutocompleteMan()->Clear();
  combo->clear();
  TSql s(QStringLiteral("SELECT nombre FROM ") + tabla + QStringLiteral(" ORDER BY nombre"));
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next()) {
    const QString nombre = Recorta(q.Fields(0).AsString());
    campo->AutocompleteMan()->AddWord(nombre);
    combo->addItem(nombre);
  }
}

void TfrmArticulos::mnuCatalogoAtributoClick(int Tipo) {
  {
    Catalogos::TfrmCatalogos frm(this);
    frm.Tipo = Tipo;
    ui::ExecModal(frm);
  }
  const struct {
    int tipo;
    AutocompleteEdit::TAutocompleteEdit* campo;
    QComboBox* combo;
    const char* tabla;
  } listas[] = {{Catalogos::tcCatalogos, txtCatalogo, cmbCatalogo, "Catalogos"},
                {Catalogos::tcMarcas, txtMarca, cmbMarca, "Marcas"},
                {Catalogos::tcModelos, txtModelo, cmbModelo, "Modelos"},
                {Catalogos::tcColores, txtColor, cmbColor, "Colores"},
                {Catalogos::tcTallas, txtTalla, cmbTalla, "Tallas"}};
  for (const auto& l : listas) {
    if (l.tipo != Tipo)
      continue;
    // The search filter keeps its choice when the name is still in the list.
    const QString elegido = l.combo->currentIndex() >= 0 ? l.combo->currentText() : QString();
    CargaListaAtributo(l.campo, l.combo, QString::fromLatin1(l.tabla));
    const QSignalBlocker b(l.combo);
    l.combo->setCurrentIndex(elegido.isEmpty() ? -1 : l.combo->findText(elegido));
  }
}

}  // namespace Articulos
