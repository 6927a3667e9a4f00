/*
 * Lets the user pick the document type of a sale or a purchase and checks that the pick is allowed
 * before closing. Showing the dialog rebuilds the list for the context in sTipo and preselects a
 * type; accepting runs the checks, asks for an authorization where the type has a privilege code,
 * and remembers the choice under that same context. The caller gets the type in sComprobante and
 * the authorization, if one was needed, in Autorizacion. The free functions map type names to
 * privilege codes and the configured letter to a type name.
 */
#include "sales/screen/dialogs/TipoComprobante.h"

#include "core/users/Autoriza.h"
#include "core/dm.h"
#include "core/rezConsts.h"
#include "platform/db/Sql.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Botones.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Posicion.h"
#include "sales/motor/VentasTypes.h"

#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace TipoComprobante {

namespace {

const QString kSeccion = QStringLiteral("TipoComprobante");

// Gives no value when the key is missing or is not a whole number, so that a stored 0, a valid
// coordinate, is not confused with an absent one.
std::optional<int> LeeEntero(const ini::TIniFile& f, const QString& clave)
{
  bool ok = false;
  const int v = f.ReadString(kSeccion, clave, QString()).trimmed().toInt(&ok);
  if (!ok)
    return std::nullopt;
  return v;
}

} // namespace

// Only AJUSTE depends on the context: M01 in a sale, P01 in any other. The remaining names have
// one code each, for example NOTA gives M05 whatever the context. A name outside the table returns
// an empty code, which btnAceptarClick takes as needing no authorization, so a new type that must
// be restricted needs its entry here.
QString PrivilegioDe(const QString& Nombre, const QString& Contexto)
{
  if (Nombre == QStringLiteral("AJUSTE"))
    return Contexto == QStringLiteral("VENTA") ? QStringLiteral("M01") : QStringLiteral("P01");
  static const QList<QPair<QString, QString>> tabla = {
      {QStringLiteral("APARTADO"), QStringLiteral("M08")},   {QStringLiteral("COTIZACION"), QStringLiteral("M02")},
      {QStringLiteral("DEVOLUCION"), QStringLiteral("M03")}, {QStringLiteral("FACTURA"), QStringLiteral("M04")},
      {QStringLiteral("GASTO"), QStringLiteral("P02")},      {QStringLiteral("MERCANCIA"), QStringLiteral("P03")},
      {QStringLiteral("NOTA"), QStringLiteral("M05")},       {QStringLiteral("TICKET"), QStringLiteral("M06")},
      {QStringLiteral("PEDIDO"), QStringLiteral("M07")}};
  for (const auto& [n, p] : tabla)
    if (n == Nombre)
      return p;
  return {};
}

// Only informs the user; refusing the type is left to the caller, as btnAceptarClick does by
// clearing permitido.
void AvisaListaConArticulos()
{
  ui::MessageBox(QStringLiteral("Para este de tipo de comprobante, la lista de artículos de ventas\rdebe estar vacía, "
                                "para continuar, guarde la venta o elimine los artículos."),
                 QStringLiteral("Atención!!!"), ui::MB_OK | ui::MB_ICONWARNING);
}

// The names returned must match those FormShow puts in the list, or the preselection cannot find
// them. An unknown letter gives an empty name.
QString NombreDeLetra(const QString& Letra)
{
  static const QList<QPair<QString, QString>> tabla = {
      {QStringLiteral("A"), QStringLiteral("AJUSTE")},   {QStringLiteral("C"), QStringLiteral("COTIZACION")},
      {QStringLiteral("D"), QStringLiteral("DEVOLUCION")}, {QStringLiteral("F"), QStringLiteral("FACTURA")},
      {QStringLiteral("N"), QStringLiteral("NOTA")},     {QStringLiteral("R"), QStringLiteral("APARTADO")},
      {QStringLiteral("T"), QStringLiteral("TICKET")}};
  for (const auto& [l, n] : tabla)
    if (l == Letra)
      return n;
  return {};
}

TfrmTipoComprobante::TfrmTipoComprobante(QWidget* owner) : QDialog(owner)
{
  setObjectName(QStringLiteral("frmTipoComprobante"));
  setWindowTitle(QStringLiteral("Tipo de comprobante"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  lstTipos = new QTreeWidget(this);
  lstTipos->setObjectName(QStringLiteral("lstTipos"));
  lstTipos->setColumnCount(1);
  lstTipos->setHeaderLabels({QStringLiteral("Nombre")});
  lstTipos->setRootIsDecorated(false);
  lstTipos->setMinimumSize(260, 120);
  layout->addWidget(lstTipos);
  layout->addLayout(ui::BotonesAceptarCancelar(this, btnAceptar, btnCancelar));
  btnAceptar->setDefault(true);
  connect(btnAceptar, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
  connect(lstTipos, &QTreeWidget::itemDoubleClicked, this, [this] { btnAceptarClick(); });
}

TfrmTipoComprobante::~TfrmTipoComprobante() = default;

void TfrmTipoComprobante::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // A restore from the window system must not rebuild the list, which would drop the row the user
  // had selected.
  if (!e->spontaneous())
    FormShow();
}

void TfrmTipoComprobante::FormShow()
{
  // Both the manager and the widget are emptied so that showing the same dialog again does not
  // list the types twice.
  TiposManager.Clear();
  lstTipos->clear();
  // A sale may also become a return of an earlier sale (its lines are loaded from that sale).
  const QStringList nombres = sTipo == QStringLiteral("VENTA")
                                  ? QStringList{QStringLiteral("NOTA"), QStringLiteral("TICKET"), QStringLiteral("DEVOLUCION")}
                                  : QStringList{QStringLiteral("GASTO"), QStringLiteral("MERCANCIA")};
  for (const QString& n : nombres)
    TiposManager.Add()->SetNombre(n);

  const ini::TIniFile f(rezConsts::ArchivoConfiguracion());
  FPosy = LeeEntero(f, QStringLiteral("Posy"));
  FPosx = LeeEntero(f, QStringLiteral("Posx"));
  if (FPosx && FPosy)
    ui::MueveAPosicionGuardada(this, *FPosx, *FPosy);

  // The preselection tries three sources in order: the type last accepted in this context, the
  // default letter of table config, and the first type listed. A default of F, for example, names
  // FACTURA, which neither list offers, so a sale falls back to NOTA.
  TipoComprobanteTypes::TTipoComprobante* elegido = TiposManager.FindItem(f.ReadString(kSeccion, sTipo, QString()));
  if (!elegido) {
    const QVariant letra =
        db::TSql(dm::dmDatos->sqlBase, QStringLiteral("SELECT comprobantedef FROM config")).Escalar();
    const QString nombre = NombreDeLetra(letra.toString().trimmed());
    if (!nombre.isEmpty())
      elegido = TiposManager.FindItem(nombre);
  }
  if (!elegido && TiposManager.Count() > 0)
    elegido = TiposManager.Items(0);
  TiposManager.FocusedItem = elegido;

  lstTipos->setFocus();
  for (int i = 0; i < TiposManager.Count(); ++i) {
    auto* item = new QTreeWidgetItem(lstTipos, {TiposManager.Items(i)->Nombre()});
    // Tag keeps the row number, as rows and manager items are created in the same order.
    TiposManager.Items(i)->Tag = i;
    if (TiposManager.Items(i) == elegido)
      lstTipos->setCurrentItem(item);
  }
}

void TfrmTipoComprobante::btnAceptarClick()
{
  QTreeWidgetItem* item = lstTipos->currentItem();
  if (!item)
    return;
  // Set before the checks, so after a refusal or a cancel it can hold a type that was not allowed;
  // it counts only when the dialog returns Accepted.
  sComprobante = item->text(0);
  bool permitido = true;
  // Drops the authorization of an earlier attempt, so that it cannot accompany a different type.
  Autorizacion.reset();
  // A return loads its lines from the earlier sale, so the sale's list has to be empty. With no
  // VentaTree set this check is skipped and the privilege is asked directly.
  if (sComprobante == QStringLiteral("DEVOLUCION") && VentaTree && VentaTree->Count() > 0) {
    AvisaListaConArticulos();
    permitido = false;
  } else if (const QString codigo = PrivilegioDe(sComprobante, sTipo); !codigo.isEmpty()) {
    // Starts with the current user; the request below receives the address of Usuario so that it
    // can put another user there. The record is kept only when permission is given.
    Autoriza::TAutorizacion autorizacion{codigo, iUsuario};
    permitido = Autoriza::SolicitaAutorizacion(this, iUsuario, codigo, QStringLiteral("( ") + sComprobante + QStringLiteral(")"),
                                               false, &autorizacion.Usuario);
    if (permitido)
      Autorizacion = autorizacion;
  }
  if (!permitido)
    return;
  // Remembering the choice for the next time is all a config.ini that cannot be written
  // (read-only, a full disk) costs: the type chosen and allowed still applies.
  try {
    // Written after the checks, so a refused type is not preselected next time. The key is sTipo,
    // the one FormShow reads, which keeps sales and purchases apart.
    ini::TIniFile(rezConsts::ArchivoConfiguracion()).WriteString(kSeccion, sTipo, sComprobante);
  } catch (const ini::EIniFileException&) {
  }
  done(QDialog::Accepted);
}

void TfrmTipoComprobante::done(int result)
{
  // The base call hides the window, so the position has to be stored first; a dialog that is not
  // on screen leaves the stored one as it was.
  if (isVisible())
    FormClose();
  QDialog::done(result);
}

void TfrmTipoComprobante::FormClose()
{
  // A position that cannot be written is dropped silently, because it must not keep the dialog
  // from closing.
  try {
    ini::TIniFile f(rezConsts::ArchivoConfiguracion());
    f.WriteString(kSeccion, QStringLiteral("Posy"), QString::number(y()));
    f.WriteString(kSeccion, QStringLiteral("Posx"), QString::number(x()));
  } catch (const ini::EIniFileException&) {
  }
}

} // namespace TipoComprobante
