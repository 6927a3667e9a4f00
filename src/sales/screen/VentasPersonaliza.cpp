// The sales screen's personal look: grid columns, action bar, fonts, and the company logo
// behind the grid. Everything comes from config.ini [CustomVentas]; the screen's close
// handler writes back the widths and positions the cashier changed since they were applied.
#include "sales/screen/Ventas.h"

#include "core/users/Autoriza.h"
#include "core/rezConsts.h"
#include "core/rezFunc.h"
#include "platform/ini/IniFiles.h"
#include "platform/ui/Colores.h"
#include "platform/ui/Dialogs.h"
#include "sales/screen/PersoVentas.h"
#include "sales/screen/VentasRejilla.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeView>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Ventas {

namespace {

const QString kSeccion = QStringLiteral("CustomVentas");

// The personalised columns are 2 to 10 of the grid.
constexpr int kPrimeraColumna = 2;
constexpr int kTotalColumnas = 11;

// A setting read as text and converted only when not empty; empty gives 0.
int EnteroTexto(const ini::TIniFile& ini, const QString& clave, const QString& defecto) {
  const QString t = ini.ReadString(kSeccion, clave, defecto).trimmed();
  if (t.isEmpty())
    return 0;
  bool ok = false;
  const int v = t.toInt(&ok);
  if (!ok)
    throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(t).toStdString());
  return v;
}

// The colour of a setting; invalid when its text is empty or no colour.
QColor ColorClave(const ini::TIniFile& ini, const QString& clave, const QString& defecto) {
  return ui::StringToColor(ini.ReadString(kSeccion, clave, defecto));
}

// A font from its prefix's keys (NombreFuente, TamanoFuente, Bold ... with the prefix). The
// buttons' size is text converted as it is (no number is an error); the header's and the
// lines' are numbers, read with their default.
QFont FuenteClaves(const ini::TIniFile& ini, const QString& p, const QString& tamanoDefecto) {
  QFont f(ini.ReadString(kSeccion, p + QStringLiteral("NombreFuente"), QStringLiteral("Verdana")));
  const QString claveTamano = p + QStringLiteral("TamanoFuente");
  const int tamano = p.isEmpty() ? EnteroTexto(ini, claveTamano, tamanoDefecto)
                                 : ini.ReadInteger(kSeccion, claveTamano, tamanoDefecto.toInt());
  if (tamano > 0)
    f.setPointSize(tamano);
  f.setBold(ini.ReadBool(kSeccion, p + QStringLiteral("Bold"), false));
  f.setItalic(ini.ReadBool(kSeccion, p + QStringLiteral("Italic"), false));
  f.setUnderline(ini.ReadBool(kSeccion, p + QStringLiteral("Underline"), false));
  f.setStrikeOut(ini.ReadBool(kSeccion, p + QStringLiteral("StrikeOut"), false));
  return f;
}

void PonColor(QWidget* w, QPalette::ColorRole rol, const QColor& c) {
  if (!c.isValid())
    return;
  QPalette p = w->palette();
  p.setColor(rol, c);
  w->setPalette(p);
}

// The width and position of the layout record, by column (Codigo .. Existencia).
int* AnchoGuardado(ConfigVentas::TSaveConfig& s, int i) {
  while (s.Anchos.size() <= i) s.Anchos << 0;
  return &s.Anchos[i];
}
int* PosicionGuardada(ConfigVentas::TSaveConfig& s, int i) {
  while (s.Posiciones.size() <= i) s.Posiciones << -1;
  return &s.Posiciones[i];
}

} // namespace

void TfrmVentas::CargaPersonalizacion() {
  const auto& kColumnas = PersoVentas::ColumnasDefecto();
  if (SystemStates.Contains(stLoadingConfig))
    return;
  SystemStates.Include(stLoadingConfig);
  while (CaptionsColumnas.size() < kTotalColumnas)
    CaptionsColumnas << QString();
  while (ColoresColumnas.size() < kTotalColumnas)
    ColoresColumnas << QColor();
  try {
    const ini::TIniFile ini(rezConsts::ArchivoConfiguracion());
    QHeaderView* h = lstArticulos->header();

    // Applied again (after the personalisation dialog), the widths and the order the cashier
    // gave the grid since they were last applied stay: the dialog does not set them, and the
    // close handler writes them as changes.
    const bool aplicada = SaveConfig.Anchos.size() >= 9 && SaveConfig.Posiciones.size() >= 9;
    QList<bool> anchoMovido(9, false);
    bool ordenMovido = false;
    if (aplicada)
      for (int i = 0; i < 9; ++i) {
        anchoMovido[i] = !h->isSectionHidden(kPrimeraColumna + i) &&
                         VentasRejilla::AnchoDado(*lstArticulos, kPrimeraColumna + i) != SaveConfig.Anchos[i];
        ordenMovido = ordenMovido || h->visualIndex(kPrimeraColumna + i) != SaveConfig.Posiciones[i];
      }

    // Column colours, only from a text that is there.
    for (int i = 0; i < 9; ++i) {
      const QColor c = ColorClave(ini, QStringLiteral("cl") + kColumnas[i].Sufijo,
                                  kColumnas[i].Color);
      if (c.isValid())
        ColoresColumnas[kPrimeraColumna + i] = c;
    }

    // The selected row.
    const QColor seleccion = ColorClave(ini, QStringLiteral("clSeleccion"), QStringLiteral("$00FFFFFF"));
    if (seleccion.isValid()) {
      SelectionColor = seleccion;
      PonColor(lstArticulos, QPalette::Highlight, SelectionColor);
    }

    // Captions, visibility, widths and positions, each kind in column order.
    for (int i = 0; i < 9; ++i)
      CaptionsColumnas[kPrimeraColumna + i] = ini.ReadString(
          kSeccion, QStringLiteral("lbl") + kColumnas[i].Sufijo, kColumnas[i].Caption);
    for (int i = 0; i < 9; ++i)
      h->setSectionHidden(kPrimeraColumna + i,
                          !ini.ReadBool(kSeccion, QStringLiteral("chk") + kColumnas[i].Sufijo, true));
    for (int i = 0; i < 9; ++i) {
      // A hidden column shows no width to keep: it takes the stored one for when it shows again.
      if (h->isSectionHidden(kPrimeraColumna + i))
        anchoMovido[i] = false;
      if (anchoMovido[i])
        continue;
      const int ancho =
          ini.ReadInteger(kSeccion, QStringLiteral("wd") + kColumnas[i].Sufijo, kColumnas[i].Ancho);
      if (ancho >= 0)
        h->resizeSection(kPrimeraColumna + i, ancho);
    }
    // Positions are visual places: the columns go there from the leftmost place on, so a
    // column put in place is never pushed out of it by the next one (moved in column order,
    // a column placed before the columns that follow it would end up elsewhere).
    QList<std::pair<int, int>> posiciones;   // place, column
    for (int i = 0; i < 9; ++i)
      posiciones << std::pair{ini.ReadInteger(kSeccion, QStringLiteral("pos") + kColumnas[i].Sufijo,
                                              kPrimeraColumna + i),
                              kPrimeraColumna + i};
    std::stable_sort(posiciones.begin(), posiciones.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (!ordenMovido)
      for (const auto& [pos, columna] : posiciones) {
        const int desde = h->visualIndex(columna);
        if (desde >= 0 && h->count() > 0)
          h->moveSection(desde, qBound(0, pos, h->count() - 1));
      }
    // What the close handler will read back unless the cashier changes it (what the cashier
    // changed keeps the value it is compared with).
    for (int i = 0; i < 9; ++i) {
      if (!anchoMovido[i])
        *AnchoGuardado(SaveConfig, i) = VentasRejilla::AnchoDado(*lstArticulos, kPrimeraColumna + i);
      if (!ordenMovido)
        *PosicionGuardada(SaveConfig, i) = h->visualIndex(kPrimeraColumna + i);
    }
    if (Modelo) {
      // New captions, and new column colours on the rows already shown.
      Modelo->RepintaEncabezado();
      Modelo->RepintaTodo();
    }

    // The action bar.
    const int alto = EnteroTexto(ini, QStringLiteral("btnAlto"), QStringLiteral("33"));
    const int ancho = EnteroTexto(ini, QStringLiteral("btnAncho"), QStringLiteral("90"));
    const QFont botones = FuenteClaves(ini, QString(), QStringLiteral("8"));
    BotonAlto = alto;
    BotonAncho = ancho;
    FuenteBotones = botones;
    // The buttons take their text colour from the bar.
    PonColor(pnlBotones, QPalette::ButtonText, ColorClave(ini, QStringLiteral("ColorFuente"), QStringLiteral("clBlack")));
    AcomodaBotones();

    // Header font; its height follows the size (never below what the captions need).
    const QFont encabezado = FuenteClaves(ini, QStringLiteral("H"), QStringLiteral("12"));
    h->setFont(encabezado);
    PonColor(h, QPalette::ButtonText, ColorClave(ini, QStringLiteral("HColorFuente"), QStringLiteral("clNavy")));
    PonColor(h, QPalette::WindowText, ColorClave(ini, QStringLiteral("HColorFuente"), QStringLiteral("clNavy")));
    h->setFixedHeight(qMax(encabezado.pointSize() * 2, QFontMetrics(encabezado).height() + 4));

    // Line font and colours.
    lstArticulos->setFont(FuenteClaves(ini, QStringLiteral("L"), QStringLiteral("12")));
    PonColor(lstArticulos, QPalette::Text, ColorClave(ini, QStringLiteral("LColorFuente"), QStringLiteral("clNavy")));
    const QColor textoSeleccion = ColorClave(ini, QStringLiteral("LSelectedColorFuente"), QStringLiteral("clNavy"));
    if (textoSeleccion.isValid()) {
      SelectionTextColor = textoSeleccion;
      PonColor(lstArticulos, QPalette::HighlightedText, SelectionTextColor);
    }

    lstArticulos->viewport()->update();
  } catch (const std::exception& e) {
    // What was applied before the bad value stays; the bar keeps its last size, so its
    // buttons are never left piled up at the corner.
    AcomodaBotones();
    SystemStates.Exclude(stLoadingConfig);
    rezFunc::MuestraErrorAplicacion(e);
    return;
  }
  SystemStates.Exclude(stLoadingConfig);
}

void TfrmVentas::AcomodaBotones() {
  pnlBotones->setFixedHeight(BotonAlto + 10);
  int x = 4;
  int i = 1;
  for (auto* b = pnlBotones->findChild<QWidget*>(QStringLiteral("btn1"), Qt::FindDirectChildrenOnly); b;
       b = pnlBotones->findChild<QWidget*>(QStringLiteral("btn%1").arg(++i), Qt::FindDirectChildrenOnly)) {
    b->setGeometry(x, 5, BotonAncho, BotonAlto);
    b->setFont(FuenteBotones);
    x += BotonAncho + 2;
  }
  pnlBotones->setMinimumWidth(x);
}

// The logo is painted into the viewport's base brush, which stays put while the lines scroll.
void TfrmVentas::PintaLogo(bool Limpia) {
  QWidget* vp = lstArticulos->viewport();
  const QString ruta = sLogo.trimmed();
  QImage imagen;
  if (!ruta.isEmpty() && QFileInfo::exists(ruta))
    imagen.load(ruta);
  if (!imagen.isNull() && imagen.width() > 0 && imagen.height() > 0) {
    const int ancho = lstArticulos->width();
    const int alto = lstArticulos->height() - 50;
    if (ancho <= 0 || alto <= 0)
      return;
    int w, hh;
    if (double(ancho) / imagen.width() >= double(alto) / imagen.height()) {
      hh = alto;
      w = int(qint64(imagen.width()) * alto / imagen.height());
    } else {
      w = ancho;
      hh = int(qint64(imagen.height()) * ancho / imagen.width());
    }
    FLogo = imagen;
    FLogoArea = QRect((ancho - w) / 2, (alto - hh) / 2, w, hh);
    PonFondoLogo(false);
  } else if (Limpia) {
    FLogo = QImage();
    QPalette pal = vp->palette();
    pal.setBrush(QPalette::Base, lstArticulos->palette().brush(QPalette::Base));
    vp->setPalette(pal);
    vp->update();
  }
}

void TfrmVentas::PonFondoLogo(bool SoloSiCrece) {
  if (FLogo.isNull())
    return;
  QWidget* vp = lstArticulos->viewport();
  // A brush repeats its picture over what it does not cover: the background is as large as
  // the grid and its viewport, so the logo shows once whatever their size.
  const QSize tamano(qMax(FLogoArea.right() + 1, qMax(lstArticulos->width(), vp->width())),
                     qMax(FLogoArea.bottom() + 1, qMax(lstArticulos->height(), vp->height())));
  if (SoloSiCrece) {
    const QSize actual = vp->palette().brush(QPalette::Base).texture().size();
    if (actual.width() >= tamano.width() && actual.height() >= tamano.height())
      return;
  }
  const QColor fondo = lstArticulos->palette().color(QPalette::Base);
  QPixmap lienzo(tamano);
  lienzo.fill(fondo);
  {
    QPainter p(&lienzo);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(FLogoArea, FLogo);
  }
  QPalette pal = vp->palette();
  pal.setBrush(QPalette::Base, QBrush(lienzo));
  vp->setPalette(pal);
  vp->setAutoFillBackground(true);
  vp->update();
}

void TfrmVentas::Personalizar1Click() {
  Autoriza::TAutorizacion autorizacion{QStringLiteral("V20"), iUsuario};
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo, QString(), false, &autorizacion.Usuario)) {
    CodigoFoco();
    return;
  }
  PersoVentas::TfrmPersonalizaVentas dlg(this);
  dlg.SetModulo(QStringLiteral("ventas"));
  // The dialog may stay open while the leave is taken away: it confirms it before writing.
  dlg.Autorizacion = autorizacion;
  if (ui::ExecModal(dlg) == QDialog::Accepted)
    CargaPersonalizacion();
  CodigoFoco();
}

} // namespace Ventas
