/*
 * Builds a touch page of large buttons that start seven of the main window's menu commands. The
 * constructor creates the panel, fills it with buttons made by Boton and captions made by Titulo,
 * then ties each button to a QAction of the main window. A click goes to the main window's
 * EjecutaComando with that action, so the page holds no command logic of its own. The menu actions
 * must already exist when the page is constructed, because their pointers and enabled states are
 * read there.
 */
#include "app/MainTouch.h"

#include "app/MainForm.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace MainTouch {

namespace {

QLabel* Titulo(const QString& texto, QWidget* parent)
{
  auto* l = new QLabel(texto, parent);
  QFont f = l->font();
  f.setPointSizeF(f.pointSizeF() * 1.5);
  f.setBold(true);
  l->setFont(f);
  return l;
}

} // namespace

TfrmMainTouch::TfrmMainTouch(MainForm::TfrmMainForm* principal, QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("frmMainTouch"));
  setWindowTitle(QStringLiteral("Principal"));

  // Must exist before the first call to Boton, which makes every button a child of this panel.
  pnlPrincipal = new QWidget(this);
  pnlPrincipal->setObjectName(QStringLiteral("pnlPrincipal"));
  auto* capaExterna = new QVBoxLayout(this);
  capaExterna->setContentsMargins(0, 0, 0, 0);
  capaExterna->addWidget(pnlPrincipal);

  btnModuloVentas = Boton("btnModuloVentas", QStringLiteral("Ventas"), QStyle::SP_DialogApplyButton);
  btnModuloCompras = Boton("btnModuloCompras", QStringLiteral("Compras"), QStyle::SP_DirHomeIcon);
  btnArticulos = Boton("btnArticulos", QStringLiteral("Artículos"), QStyle::SP_FileDialogDetailedView);
  btnConsultaVentas = Boton("btnConsultaVentas", QStringLiteral("Ventas"), QStyle::SP_FileDialogContentsView);
  btnConsultaCompras = Boton("btnConsultaCompras", QStringLiteral("Compras"), QStyle::SP_FileDialogInfoView);
  btnCorte = Boton("btnCorte", QStringLiteral("Corte"), QStyle::SP_DialogSaveButton);
  btnListaPrecios = Boton("btnListaPrecios", QStringLiteral("Lista de Precios"), QStyle::SP_FileIcon);

  auto* rejilla = new QGridLayout(pnlPrincipal);
  rejilla->setContentsMargins(32, 24, 32, 24);
  rejilla->setHorizontalSpacing(24);
  rejilla->setVerticalSpacing(12);
  rejilla->addWidget(Titulo(QStringLiteral("Módulos"), pnlPrincipal), 0, 0, 1, 2);
  rejilla->addWidget(btnModuloVentas, 1, 0);
  rejilla->addWidget(btnModuloCompras, 1, 1);
  rejilla->addWidget(Titulo(QStringLiteral("Catálogos"), pnlPrincipal), 0, 2);
  rejilla->addWidget(btnArticulos, 1, 2);
  rejilla->addWidget(Titulo(QStringLiteral("Consultas"), pnlPrincipal), 2, 0, 1, 2);
  rejilla->addWidget(btnConsultaVentas, 3, 0);
  rejilla->addWidget(btnConsultaCompras, 3, 1);
  rejilla->addWidget(btnCorte, 3, 2);
  rejilla->addWidget(btnListaPrecios, 3, 3);
  // Column 4 and row 4 hold no widget; as the only ones with a stretch factor they absorb the
  // spare space, keeping the buttons together at the top left.
  rejilla->setColumnStretch(4, 1);
  rejilla->setRowStretch(4, 1);

  // With no main window the page is still laid out, but its buttons stay unconnected and clicking
  // them does nothing.
  if (!principal)
    return;
  using MainForm::TfrmMainForm;
  // Each button runs its menu item's command, under the user's permissions like the menu;
  // the price list (no item) is open to every user, as long as its window exists.
  const struct {
    QToolButton* boton;
    // Null means the click skips the permission check and the enabled state comes from Disponible
    // instead of the menu item.
    QAction* item;
    QAction* comando;
  } enlaces[] = {
      {btnModuloVentas, principal->mnuVentas, principal->mnuVentas},
      {btnModuloCompras, principal->mnuCompras, principal->mnuCompras},
      {btnArticulos, principal->mnuArticulos, principal->mnuArticulos},
      {btnConsultaVentas, principal->mnuConsVentas, principal->mnuConsVentas},
      {btnConsultaCompras, principal->mnuConsCompras, principal->mnuConsCompras},
      {btnCorte, principal->mnuCorteCaja, principal->mnuCorteCaja},
      {btnListaPrecios, nullptr, principal->mnuListaPrecios},
  };
  QPointer<TfrmMainForm> ventana(principal);
  for (const auto& e : enlaces) {
    // Read once, at construction: a menu item enabled later does not enable its button through
    // this code.
    e.boton->setEnabled(e.item ? e.item->isEnabled() : principal->Disponible(e.comando));
    // Copied out because the lambda outlives both the loop variable and the local table.
    QAction* comando = e.comando;
    const bool verifica = e.item != nullptr;
    connect(e.boton, &QToolButton::clicked, this, [ventana, comando, verifica] {
      if (ventana)
        ventana->EjecutaComando(comando, verifica);
    });
  }
}

QToolButton* TfrmMainTouch::Boton(const char* nombre, const QString& texto, int icono)
{
  auto* b = new QToolButton(pnlPrincipal);
  b->setObjectName(QLatin1String(nombre));
  b->setText(texto);
  b->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icono)));
  b->setIconSize(QSize(48, 48));
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setMinimumSize(128, 96);
  QFont f = b->font();
  f.setPointSizeF(f.pointSizeF() * 1.2);
  b->setFont(f);
  return b;
}

} // namespace MainTouch
