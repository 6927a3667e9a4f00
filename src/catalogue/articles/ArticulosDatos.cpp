// Part of the article window (TfrmArticulos, Articulos.h).
// The article window's "Datos" tab: the article's own fields (code, descriptions, unit, lists,
// SAT keys) and its commands: insert, modify, cancel, save, delete, clone; loading an article,
// the checks before a save, the live check of a typed code and the record the save writes.
#include "catalogue/articles/ArticuloGuardado.h"
#include "catalogue/articles/Articulos.h"
#include "catalogue/articles/ArticulosComun.h"
#include "catalogue/articles/Etiquetas.h"
#include "catalogue/articles/ImagenesArticulo.h"
#include "catalogue/sat/ObjetoImpuestoBusqueda.h"
#include "catalogue/sat/ProductosBusqueda.h"
#include "core/controls/AutocompleteEdit.h"
#include "core/users/Autoriza.h"
#include "core/Mensajes.h"
#include "platform/db/Transaccion.h"
#include "platform/log/SynLog.h"

#include <QScopeGuard>

namespace Articulos {

// --- Commands ------------------------------------------------------------------------------

void TfrmArticulos::btnInsertarClick() {
  pgeArticulos->setCurrentWidget(tabDatos);
  OcultaAvisos();
  FSystemStates.include(tmInsert);
  FSystemStates.include(tmConsultaMultiPrecios);
  ActivaControles();
  LimpiaCampos();
  txtCodigo->setFocus();
  btnGuardar->setDefault(false);
  txtFechaCap->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), QDate::currentDate()));
  cmbEstatus->setCurrentIndex(0);
  cveMultiprecio = -1;
  FCodigoAnterior.clear();
  FDescripcionAnterior.clear();
  ActualizaPestanaKits();
  ArticuloGuid = NuevoGuid();
  FNube.Limpia();
}

void TfrmArticulos::btnModificarClick() {
  const bool enBusqueda = pgeArticulos->currentWidget() == tabBusqueda;
  if (enBusqueda)
    SeleccionaArticulo();
  Autoriza::TAutorizacion autorizacion{QStringLiteral("A02"), iUsuario};
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo, QString(), false, &autorizacion.Usuario))
    return;
  FAutorizacionModifica = autorizacion;
  FSystemStates.exclude(tmConsulta);
  FSystemStates.include(tmModify);
  FSystemStates.include(tmConsultaMultiPrecios);
  if (enBusqueda)
    SeleccionaArticulo();
  pgeArticulos->setCurrentWidget(tabDatos);
  ActivaControles();
  ActualizaPestanaKits();
  OldUnidad = iUnidad;
  txtCodigo->setFocus();
  if (ArticuloGuid.isEmpty())
    ArticuloGuid = NuevoGuid();
}

void TfrmArticulos::btnCancelarClick() {
  OcultaAvisos();
  if (!FAperturaStatus.isEmpty()) {
    done(ui::mrCancel);
    return;
  }
  FSystemStates = {};
  LimpiaCampos();
  ActivaControles();
  pgeArticulos->setCurrentWidget(tabBusqueda);
}

void TfrmArticulos::btnGuardarClick() {
  // The field being edited runs its exit handler first; a quantity typed in the kit grid counts.
  QWidget* previo = focusWidget();
  const bool activa = isActiveWindow();
  btnGuardar->setFocus();
  if (!activa && previo && previo != btnGuardar)
    EjecutaSalida(previo);  // an inactive window gets no focus events
  TerminaEdicionJuego(true);
  if (!ValidaDatos())
    return;
  GuardaValoresDefault();
  if (!GuardaArticulo())
    return;
  const int guardado = iClave;
  LimpiaCampos();
  FSystemStates = {};
  Etiquetas::PreguntaEtiquetaGuardado(this, guardado);
  if (FAperturaStatus.isEmpty()) {
    ActivaControles();
    btnBuscarClick();
    btnInsertar->setFocus();
  }
  if (FAperturaStatus.contains(taModal))
    done(ui::mrOk);
}

void TfrmArticulos::mnuAddNewProductClick() {
  pgeArticulos->setCurrentWidget(tabDatos);
  // A window opened over another (an unknown code, an article to modify) acts on itself: the
  // articles tab behind it is not the one the key was pressed in.
  if (!FAperturaStatus.isEmpty()) {
    if (btnInsertar->isEnabled())
      btnInsertarClick();
    return;
  }
  Mensajes::PostMessageAplicacion(Mensajes::WM_INSERTAARTICULO);
}

// --- Load ----------------------------------------------------------------------------------

void TfrmArticulos::SeleccionaArticulo() {
  const QModelIndex actual = lstArticulos->currentIndex();
  if (!actual.isValid() || actual.row() >= ArticulosManager.Count())
    return;
  const TArticuloItem* item = ArticulosManager.Item(actual.row());
  iClave = item->Clave;
  ArticuloGuid = item->Guid;
  CargaArticulo();
}

QString TfrmArticulos::ObtieneNombre(const QString& tabla, const QVariant& clave) {
  if (!clave.isValid() || clave.isNull())
    return {};
  return Escalar(TSql(QStringLiteral("SELECT nombre FROM ") + tabla + QStringLiteral(" WHERE clave = :clave"))
                     .p(QStringLiteral("clave"), clave))
      .toString();
}

void TfrmArticulos::CargaArticulo() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.CargaArticulo"));
  TerminaEdicionJuego(false);
  // The stored rows' prints are taken before the fields are read: a save of another workstation
  // in between then shows as a change, never goes unnoticed.
  FHuellas = ArticuloGuardado::Huellas(Conexion(), iClave);
  FMostrado.reset();
  FJuego.clear();
  RefrescaJuego();
  FCodigos.clear();
  RefrescaCodigos();
  FProveedores.clear();
  RefrescaProveedores();

  TSql s(QStringLiteral(
      "SELECT o.codigo, a.desc_corta, a.desc_larga, a.precio1,\n"
      "ae.existencia, a.clave, a.precio2, a.precio3, a.precio4, a.ult_costo, a.costoprom,\n"
      "a.desc_auto, ae.minimo, ae.maximo, a.categoria, a.departamento,\n"
      "a.tipo, ae.cantidad_cnt, a.iva, a.ieps, a.fecha_cap, a.fecha_umov,\n"
      "a.ultcompra, a.ultventa, ae.CveUbicacion as Ubicacion, a.estatus, a.use_sn, c.nombre AS categorias, a.unidade,\n"
      "a.precio_x_porcentaje, a.porcentaje_precio, d.nombre AS departamentos,\n"
      "a.utilidad, u.nombre AS nombre_un, a.ClaveSat, p.precio,\n"
      "a.catalogo, a.marca, a.modelo, a.color, a.talla, a.ObjetoImpuesto, a.ClaveObjetoImpuesto, a.Guid,\n"
      "a.cantidad_cnt AS cantidad_cnt_articulo, ae.cveArticulo AS fila_almacen\n"
      "FROM articulos a\n"
      "LEFT JOIN codigos o ON a.clave = o.articulo AND o.tipo = 'P'\n"
      "LEFT JOIN categorias c ON a.categoria = c.clave\n"
      "LEFT JOIN departamentos d ON a.departamento = d.clave\n"
      "LEFT JOIN unidades u ON a.unidade = u.clave\n"
      "LEFT JOIN Precios p ON (a.unidade = p.unidad and a.clave = p.articulo)\n"
      // The article is shown whether or not it has a stock row in the active warehouse (a
      // warehouse opened after it, or one stocked in TIENDA only): without it the stock reads 0
      // and the save gives it its row there.
      "LEFT JOIN almacen_existencia ae ON (ae.cveArticulo = a.clave AND ae.cveAlmacen = :almacen)\n"
      "WHERE a.clave = :clave"));
  s.p(QStringLiteral("clave"), iClave).p(QStringLiteral("almacen"), cveAlmacenActivo);
  db::TZQuery& q = s.Abre();
  if (q.Eof())
    return;
  const auto f = [&q](const char* n) -> db::TZField& { return q.FieldByName(QString::fromUtf8(n)); };

  pgeArticulos->setCurrentWidget(tabDatos);
  FArticuloEnPantalla = true;
  FAlmacenMostrado = cveAlmacenActivo;
  // The article keeps the GUID it has: whichever way the window came to it (a search row, or
  // another window handing in the key), it holds the one stored. A copy being made keeps the
  // new one Insertar gave it.
  if (!FSystemStates.contains(tmInsert))
    ArticuloGuid = Recorta(f("Guid").AsString());
  iUnidad = f("unidade").AsInteger();
  OldUnidad = iUnidad;
  txtClaveSat->setText(Recorta(f("ClaveSat").AsString()));
  txtCodigo->setText(Recorta(f("codigo").AsString()));
  txtDescripCorta->setText(Recorta(f("desc_corta").AsString()));
  txtDescripLarga->setText(Recorta(f("desc_larga").AsString()));
  txtFechaCap->setText(ui::FormatDateTime(QStringLiteral("dd/mm/yyyy"), f("fecha_cap").AsDateTime()));
  txtPrecioPublico->SetValor(f("precio").AsCurrency());
  txtPrecio2->SetValor(f("precio2").AsCurrency());
  txtPrecio3->SetValor(f("precio3").AsCurrency());
  txtPrecio4->SetValor(f("precio4").AsCurrency());
  txtCostoProm->SetValor(f("costoprom").AsCurrency());
  FCodigoAnterior = txtCodigo->text();
  FDescripcionAnterior = txtDescripLarga->text();
  chkDescAuto->setChecked(f("desc_auto").AsString() == QLatin1String("S"));
  txtExistencia->SetValor(f("existencia").AsCurrency());
  txtMaximo->SetValor(f("maximo").AsCurrency());
  txtMinimo->SetValor(f("minimo").AsCurrency());
  txtUltimoCos->SetValor(f("ult_costo").AsCurrency());
  txtIva->SetValor(f("iva").AsCurrency());
  txtIeps->SetValor(f("ieps").AsCurrency());
  cmbEstatus->setCurrentIndex(f("estatus").AsString() == QLatin1String("A") ? 0 : 1);
  bMargenUtilidad = f("precio_x_porcentaje").AsString() == QLatin1String("1");
  chkPorcentaje->setChecked(bMargenUtilidad);
  // The price fields follow the article's own mode, also when it is loaded into an editing
  // window (a copy being made, or the article shown again after a refused save).
  AplicaModoMargen();
  txtPorcentaje->SetValor(f("porcentaje_precio").AsCurrency());
  LeePrecios();
  FPrecios.CalculaNetoCargado();
  txtPrecio1->SetValor(FPrecios.PrecioNeto);
  ActualizaEtiquetaCosto();
  chkUseSN->setChecked(f("use_sn").AsString() == QLatin1String("1"));

  const QVariant ubicacion = f("Ubicacion").Value();
  const QVariant departamento = f("departamento").Value();
  const QVariant categoria = f("categoria").Value();
  const QVariant catalogo = f("catalogo").Value();
  const QVariant marca = f("marca").Value();
  const QVariant modelo = f("modelo").Value();
  const QVariant color = f("color").Value();
  const QVariant talla = f("talla").Value();
  // Without a stock row here the article's own stock control counts, as the sales screen reads
  // it: on unless it says "N".
  const bool conFila = !f("fila_almacen").IsNull();
  const QString cantidadCnt = conFila ? f("cantidad_cnt").AsString()
                              : Recorta(f("cantidad_cnt_articulo").AsString()) == QLatin1String("N")
                                  ? QStringLiteral("N")
                                  : QStringLiteral("S");
  const QString objeto = Recorta(f("ObjetoImpuesto").AsString());
  const QString claveObjeto = Recorta(f("ClaveObjetoImpuesto").AsString());
  const QVariant unidad = f("unidade").Value();
  {
    const QSignalBlocker b(cmbUnidades);
    SeleccionaClave(cmbDeptos, departamento, Recorta(ObtieneNombre(QStringLiteral("departamentos"), departamento)));
    SeleccionaClave(cmbCategorias, categoria, Recorta(ObtieneNombre(QStringLiteral("categorias"), categoria)));
    SeleccionaClave(cmbUnidades, unidad, Recorta(ObtieneNombre(QStringLiteral("unidades"), unidad)));
  }
  txtCatalogo->setText(Recorta(ObtieneNombre(QStringLiteral("catalogos"), catalogo)));
  txtMarca->setText(Recorta(ObtieneNombre(QStringLiteral("marcas"), marca)));
  txtModelo->setText(Recorta(ObtieneNombre(QStringLiteral("modelos"), modelo)));
  txtColor->setText(Recorta(ObtieneNombre(QStringLiteral("colores"), color)));
  txtTalla->setText(Recorta(ObtieneNombre(QStringLiteral("tallas"), talla)));
  SeleccionaClave(cmbUbicacion, ubicacion, Recorta(ObtieneNombre(QStringLiteral("ubicaciones"), ubicacion)));
  chkCantidad->setChecked(cantidadCnt == QLatin1String("S"));
  // The box is the article's own: usable while editing unless its unit is not stocked (the
  // unit check below), whatever unit the window had before.
  chkCantidad->setEnabled(Editando());
  FSinControlPorUnidad = false;
  txtObjetoImpuesto->setText(objeto);
  txtClaveObjetoImpuesto->setText(claveObjeto);

  ActualizaPestanaKits();
  CargaJuego();
  CargaCodigos();
  CargaProveedores();
  CargaImpuestosArticulo();
  pagImagenes->MuestraImagenArticulo();
  CalculaFaltantes();
  // What a modification compares with: a field left as shown keeps what is stored at the save.
  FMostrado = std::make_shared<const ArticulosTypes::TArticuloRegistro>(LeeRegistro());
}

// --- Validation ----------------------------------------------------------------------------

void TfrmArticulos::QuitaComillasGrupo() {
  for (QLineEdit* e : grpArticulo->findChildren<QLineEdit*>()) {
    QString t = e->text();
    rezFunc::QuitaComillas(t);
    if (t != e->text())
      e->setText(t);
  }
}

bool TfrmArticulos::ValidaDatos() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.ValidaDatos"));
  QuitaComillasGrupo();
  const QString codigo = Recorta(txtCodigo->text());
  if (codigo.isEmpty()) {
    MuestraError(QStringLiteral("Introduce el código del artículo"));
    txtCodigo->setFocus();
    return false;
  }
  // A code that is some unit's code is refused here, whether or not the live check ran (a
  // code handed in by another window is never left). A code of another article goes on to
  // the uniqueness check, which names an inactive owner and offers to reactivate it.
  if ((FSystemStates.contains(tmInsert) || codigo != FCodigoAnterior) && CodigoEnEquivalencia(codigo)) {
    ImageValidaCodigo->show();
    MuestraError(QStringLiteral("El código ya existe en un artículo o en una equivalencia"));
    txtCodigo->setFocus();
    return false;
  }
  if (ArticulosTypes::CodigoInvalido(txtCodigo->text())) {
    MuestraError(QStringLiteral("El código contiene caracteres no válidos"));
    txtCodigo->setFocus();
    return false;
  }
  if (!ValidaCodigoUnico(codigo))
    return false;
  if (Recorta(txtDescripCorta->text()).isEmpty()) {
    MuestraError(QStringLiteral("Introduce la descripción corta"));
    txtDescripCorta->setFocus();
    return false;
  }
  if (Recorta(txtDescripLarga->text()).isEmpty()) {
    MuestraError(QStringLiteral("Introduce la descripción larga"));
    txtDescripLarga->setFocus();
    return false;
  }
  if (!ValidaDescripcionUnica(txtDescripLarga->text()))
    return false;
  if (!ValidaUnidad())
    return false;
  if (!ValidaCodigosAlternos())
    return false;
  if (!ValidaImportes())
    return false;
  return ValidaJuego();
}

bool TfrmArticulos::SoloDeEsteArticulo(const QString& sql, const QString& parametro, const QString& valor) {
  TSql s(sql);
  s.p(parametro, valor);
  bool valido = true;
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    if (FSystemStates.contains(tmInsert) || q.Fields(0).AsInteger() != iClave)
      valido = false;
  return valido;
}

bool TfrmArticulos::ValidaCodigoUnico(const QString& codigo) {
  const bool valido = SoloDeEsteArticulo(QStringLiteral("SELECT articulo FROM codigos WHERE codigo = :codigo"),
                                         QStringLiteral("codigo"), codigo);
  if (!valido)
    VerificaEstatus(QStringLiteral("C"), codigo);
  return valido;
}

bool TfrmArticulos::ValidaDescripcionUnica(const QString& descripcion) {
  const bool valido = SoloDeEsteArticulo(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :descripcion"),
                                         QStringLiteral("descripcion"), descripcion);
  if (!valido)
    VerificaEstatus(QStringLiteral("D"), Recorta(descripcion));
  return valido;
}

void TfrmArticulos::VerificaEstatus(const QString& tipo, const QString& valor) {
  const bool porCodigo = tipo == QLatin1String("C");
  // By main code first; a code that is only another article's alternate code names that
  // article as the owner.
  const QString sql = porCodigo ? QStringLiteral(
                                      "SELECT a.clave, a.estatus, a.desc_larga\n"
                                      "FROM articulos a\n"
                                      "JOIN codigos c ON (a.clave = c.articulo)\n"
                                      "WHERE c.codigo = :valor\n"
                                      "ORDER BY c.tipo")
                                : QStringLiteral(
                                      "SELECT a.clave, a.estatus, a.desc_larga\n"
                                      "FROM articulos a\n"
                                      "WHERE a.desc_larga = :valor");
  TSql s(sql);
  s.p(QStringLiteral("valor"), valor);
  db::TZQuery& q = s.Abre();
  int dueno = 0;
  bool activo = true;
  for (; !q.Eof(); q.Next()) {
    if (FSystemStates.contains(tmModify) && q.Fields(0).AsInteger() == iClave)
      continue;
    dueno = q.Fields(0).AsInteger();
    activo = q.Fields(1).AsString() != QLatin1String("I");
    break;
  }
  if (dueno == 0 || activo) {
    if (porCodigo) {
      MuestraError(QStringLiteral("El código especificado ya existe"));
      txtCodigo->setFocus();
    } else {
      MuestraError(QStringLiteral("La descripción larga ya fue asignada a otro artículo."));
      txtDescripLarga->setFocus();
    }
    return;
  }
  const QString pregunta = porCodigo ? QStringLiteral(
                                           "El codigo especificado ya existe pero el articulo se encuentra \r"
                                           "Inactivo. Desea activarlo para que sea visible? ")
                                     : QStringLiteral(
                                           "Ya existe un artículo con la descripcion especificada pero se encuentra \r"
                                           "Inactivo. Desea activarlo para que sea visible? ");
  if (ui::MessageBox(pregunta, kCaptionError, ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
    ReactivaArticulo(dueno);
}

void TfrmArticulos::ReactivaArticulo(int clave) {
  TSql(QStringLiteral("UPDATE articulos SET estatus = 'A' WHERE clave = :clave"))
      .p(QStringLiteral("clave"), clave)
      .Ejecuta();
  CancelAnyAction();
  LimpiaCampos();
  FSystemStates = {};
  ActivaControles();
  btnBuscarClick();
  pgeArticulos->setCurrentWidget(tabBusqueda);
}

bool TfrmArticulos::ValidaUnidad() {
  const int clave = Recorta(cmbUnidades->currentText()).isEmpty() ? 0 : ClaveElegida(cmbUnidades, 3);
  if (clave == 0) {
    ui::MessageDlg(QStringLiteral("Seleccione una unidad válida"), ui::mtError, ui::mbOK);
    cmbUnidades->setFocus();
    return false;
  }
  if (FSystemStates.contains(tmModify)) {
    TSql s(QStringLiteral("SELECT articulo FROM equivalencias WHERE articulo = :articulo AND unidad_equi = :unidad"));
    s.p(QStringLiteral("articulo"), iClave).p(QStringLiteral("unidad"), clave);
    if (!s.Abre().IsEmpty()) {
      ui::MessageDlg(QStringLiteral("Ya existe una equivalencia con la UNIDAD seleccionada.\r"
                                    "Seleccione una unidad diferente, o elimine la equivalencia de este artículo."),
                     ui::mtError, ui::mbOK);
      cmbUnidades->setFocus();
      return false;
    }
  }
  return true;
}

// --- Live code check -----------------------------------------------------------------------

bool TfrmArticulos::CodigoEnUso(const QString& codigo) {
  TSql s(QStringLiteral("SELECT articulo FROM Codigos WHERE codigo = :codigo"));
  s.p(QStringLiteral("codigo"), codigo);
  for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
    if (!FSystemStates.contains(tmModify) || q.Fields(0).AsInteger() != iClave)
      return true;
  return CodigoEnEquivalencia(codigo);
}

bool TfrmArticulos::CodigoEnEquivalencia(const QString& codigo) {
  TSql e(
      QStringLiteral("SELECT e.articulo FROM equivalencias e\n"
                     "LEFT JOIN Articulos a on (e.Articulo = a.clave)\n"
                     "where e.Codigo = :codigo"));
  e.p(QStringLiteral("codigo"), codigo);
  return !e.Abre().IsEmpty();
}

void TfrmArticulos::VerificaCodigoDescripcion() {
  const QString codigo = Recorta(txtCodigo->text());
  if (codigo.isEmpty())
    return;
  if (FSystemStates.contains(tmVerificaCodigo) && CodigoEnUso(codigo))
    ImageValidaCodigo->show();
  const QString descripcion = Recorta(txtDescripLarga->text());
  if (FSystemStates.contains(tmVerificaDescripcion) && !descripcion.isEmpty()) {
    TSql s(QStringLiteral("SELECT clave FROM articulos WHERE desc_larga = :descripcion"));
    s.p(QStringLiteral("descripcion"), descripcion);
    for (db::TZQuery& q = s.Abre(); !q.Eof(); q.Next())
      if (!FSystemStates.contains(tmModify) || q.Fields(0).AsInteger() != iClave) {
        ImageValidaDescripcion->show();
        break;
      }
  }
}

void TfrmArticulos::txtCodigoEnter() {
  btnGuardar->setDefault(false);
  ImageValidaCodigo->hide();
}

void TfrmArticulos::txtCodigoKeyUp(int key) {
  const bool enter = key == 13 && !Recorta(txtCodigo->text()).isEmpty();
  const bool tecla = (key >= 48 && key <= 57) || (key >= 65 && key <= 90) || (key >= 97 && key <= 122);
  if (enter || (tecla && txtCodigo->text().length() >= txtCodigo->maxLength()))
    Protege([this] { BuscarArticuloREZ(); });
}

void TfrmArticulos::BuscarArticuloREZ() {
  // Without a code there is nothing to look up (and nothing to send the cloud).
  if (!FSystemStates.contains(tmInsert) || FBuscandoREZ || Recorta(txtCodigo->text()).isEmpty())
    return;
  FBuscandoREZ = true;
  const auto fin = qScopeGuard([this] { FBuscandoREZ = false; });
  // Not in ARTICULOS_REZ: the short description is asked for, whatever the cloud answers.
  const auto sinLocal = [this] {
    if (txtDescripCorta->text().isEmpty()) {
      txtDescripCorta->clear();
      txtDescripLarga->clear();
    }
    txtDescripCorta->setFocus();
  };
  // A proposal fills a box that is empty or still holds the previous proposal: the code
  // field is looked up each time it is left, and what the user typed stays as typed.
  const auto propone = [](QLineEdit* caja, const QString& texto, QString& propuesta) {
    if (!caja->text().isEmpty() && caja->text() != propuesta)
      return;
    caja->setText(texto);
    propuesta = caja->text();
  };
  ArticulosNube::TBusquedaREZ r;
  try {
    r = ArticulosNube::BuscarArticuloREZ(txtCodigo->text(), FNube);
  } catch (const ArticulosNube::ENube&) {
    sinLocal();
    throw;
  }
  if (r.EncontradoLocal) {
    propone(txtDescripCorta, r.DescCorta, FNube.DescCortaPropuesta);
    propone(txtDescripLarga, r.DescLarga, FNube.DescLargaPropuesta);
    pgeOpciones->setCurrentWidget(tabPrecios);
    if (txtPrecioPublico->isEnabled())
      txtPrecioPublico->setFocus();
    else if (txtPorcentaje->isEnabled())
      txtPorcentaje->setFocus();
    return;
  }
  sinLocal();
  if (r.EncontradoNube) {
    propone(txtDescripCorta, r.DescCorta, FNube.DescCortaPropuesta);
    propone(txtDescripLarga, r.DescLarga, FNube.DescLargaPropuesta);
  }
}

void TfrmArticulos::txtCodigoExit() {
  if (!isVisible() || FSinSalidaCodigo)
    return;
  if (FSystemStates.contains(tmInsert)) {
    Protege([this] { BuscarArticuloREZ(); });
    FSystemStates.include(tmVerificaCodigo);
    FSystemStates.include(tmVerificaDescripcion);
  } else if (FSystemStates.contains(tmModify)) {
    if (Recorta(txtCodigo->text()) != FCodigoAnterior) {
      HazDefault(btnGuardar);
      FSystemStates.include(tmVerificaCodigo);
    }
    if (Recorta(txtDescripLarga->text()) != FDescripcionAnterior)
      FSystemStates.include(tmVerificaDescripcion);
  }
  HazDefault(btnGuardar);
  VerificaCodigoDescripcion();
}

void TfrmArticulos::txtDescripLargaExit() {
  FSystemStates.exclude(tmVerificaCodigo);
  FSystemStates.exclude(tmVerificaDescripcion);
  if (FSystemStates.contains(tmModify)) {
    if (Recorta(txtCodigo->text()) != FCodigoAnterior)
      FSystemStates.include(tmVerificaCodigo);
    if (Recorta(txtDescripLarga->text()) != FDescripcionAnterior)
      FSystemStates.include(tmVerificaDescripcion);
  }
  VerificaCodigoDescripcion();
}

void TfrmArticulos::EjecutaSalida(QWidget* campo) {
  if (campo == txtCodigo)
    txtCodigoExit();
  else if (campo == txtDescripLarga)
    txtDescripLargaExit();
  else if (campo == txtDescripCorta || campo == txtClaveSat)
    txtDescripCortaExit();
  else if (auto* importe = qobject_cast<TEditImporte*>(campo))
    Q_EMIT importe->Salida();
}

void TfrmArticulos::txtDescripCortaExit() {
  if (txtDescripLarga->text().isEmpty())
    txtDescripLarga->setText(txtDescripCorta->text());
}

// --- Save, delete, clone -------------------------------------------------------------------

int TfrmArticulos::ObtieneClave(const QString& nombre, int tipo) {
  static const char* const kSql[] = {"SELECT clave FROM categorias WHERE nombre = :nombre\nAND tipo = 'A'",
                                     "SELECT clave FROM departamentos WHERE nombre = :nombre",
                                     "SELECT clave FROM Ubicaciones WHERE nombre = :nombre",
                                     "SELECT clave FROM Unidades WHERE nombre = :nombre",
                                     "SELECT clave FROM catalogos WHERE nombre = :nombre",
                                     "SELECT clave FROM colores WHERE nombre = :nombre",
                                     "SELECT clave FROM marcas WHERE nombre = :nombre",
                                     "SELECT clave FROM modelos WHERE nombre = :nombre",
                                     "SELECT clave FROM tallas WHERE nombre = :nombre"};
  if (tipo < 0 || tipo > 8)
    return 0;
  return Escalar(TSql(QString::fromUtf8(kSql[tipo])).p(QStringLiteral("nombre"), nombre)).toInt();
}

int TfrmArticulos::ClaveElegida(QComboBox* combo, int tipo) {
  if (combo->currentIndex() < 0)
    return 0;
  // The row chosen, by its key: its name may have changed on another workstation since the
  // list was filled. A row gone since then is the save's to refuse.
  const QVariant clave = combo->currentData();
  if (clave.isValid())
    return clave.toInt();
  return ObtieneClave(Recorta(combo->currentText()), tipo);
}

int TfrmArticulos::ObtieneTipoUnidad(int clave) {
  return Escalar(
             TSql(QStringLiteral("SELECT tipo FROM unidades WHERE clave = :clave")).p(QStringLiteral("clave"), clave))
      .toInt();
}

bool TfrmArticulos::GuardaArticulo() {
  auto log = synlog::TSynLog::Enter(QStringLiteral("TfrmArticulos.GuardaArticulo"));
  ArticulosTypes::TArticuloRegistro registro = LeeRegistro();
  if (!registro.Nuevo) {
    registro.Mostrado = FMostrado;
    registro.Huellas = FHuellas;
  }
  // All or nothing; on a failure the window keeps what was typed and its state. The leave of
  // the command that opened the window is confirmed in the same transaction.
  try {
    db::TTransaccion tr(Conexion());
    if (FAutorizacion)
      Autoriza::ConfirmaAutorizacion(Conexion(), *FAutorizacion);
    // A change stores only while the leave "Modificar" was given still stands.
    if (!registro.Nuevo && FSystemStates.contains(tmModify) && FAutorizacionModifica)
      Autoriza::ConfirmaAutorizacion(Conexion(), *FAutorizacionModifica);
    iClave = ArticuloGuardado::GuardaArticulo(Conexion(), registro);
    tr.Commit();
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    MuestraError(QString::fromUtf8(e.what()) + QStringLiteral(" El artículo no se guardó."));
    return false;
  } catch (const ArticuloGuardado::EArticuloCambiado& e) {
    // Another workstation deleted the article or changed what was changed here: nothing was
    // stored; the article is shown again as stored, or the window leaves it when it is gone.
    MuestraError(QString::fromStdString(e.what()));
    if (!e.Eliminado) {
      CargaArticulo();
      return false;
    }
    LimpiaCampos();
    FSystemStates = {};
    if (FAperturaStatus.contains(taModal)) {
      done(ui::mrCancel);
      return false;
    }
    ActivaControles();
    btnBuscarClick();
    pgeArticulos->setCurrentWidget(tabBusqueda);
    return false;
  }
  iUnidad = registro.Unidad;
  if (registro.Nuevo) {
    FCodigoAnterior = registro.Codigo;
    FDescripcionAnterior = Recorta(registro.DescLarga);
  }
  // Only a saved article is told to the shared catalogue; it goes on a thread of its own.
  ArticulosNube::NotificaGuardado(FNube, txtCodigo->text(), txtDescripCorta->text(), txtDescripLarga->text());
  return true;
}

ArticulosTypes::TArticuloRegistro TfrmArticulos::LeeRegistro() {
  ArticulosTypes::TArticuloRegistro r;
  r.Nuevo = FSystemStates.contains(tmInsert);
  r.Clave = iClave;
  r.Codigo = Recorta(txtCodigo->text());
  r.DescCorta = txtDescripCorta->text();
  r.DescLarga = txtDescripLarga->text();
  r.ClaveSat = Recorta(txtClaveSat->text());
  r.ObjetoImpuesto = Recorta(txtObjetoImpuesto->text());
  r.ClaveObjetoImpuesto = Recorta(txtClaveObjetoImpuesto->text());
  r.DescuentoAutomatico = chkDescAuto->isChecked();
  r.ControlCantidad = chkCantidad->isChecked();
  r.PrecioPorPorcentaje = chkPorcentaje->isChecked();
  r.Activo = cmbEstatus->currentIndex() == 0;
  r.UsaNumeroSerie = chkUseSN->isChecked();
  // A list with nothing chosen takes its DEFAULT row.
  const auto claveLista = [this](QComboBox* combo, int tipo, const QString& tabla) -> QVariant {
    if (combo->currentIndex() >= 0)
      return ClaveElegida(combo, tipo);
    return Escalar(TSql(QStringLiteral("SELECT clave FROM ") + tabla + QStringLiteral(" WHERE nombre = 'DEFAULT'")));
  };
  r.Categoria = claveLista(cmbCategorias, 0, QStringLiteral("categorias"));
  r.Departamento = claveLista(cmbDeptos, 1, QStringLiteral("departamentos"));
  r.Ubicacion = claveLista(cmbUbicacion, 2, QStringLiteral("ubicaciones"));
  r.Unidad = ClaveElegida(cmbUnidades, 3);
  r.UnidadAnterior = OldUnidad;
  r.Tipo = ObtieneTipoUnidad(r.Unidad);
  LeePrecios();
  r.PrecioPublico = txtPrecioPublico->Valor();
  r.Precio2 = txtPrecio2->Valor();
  r.Precio3 = txtPrecio3->Valor();
  r.Precio4 = txtPrecio4->Valor();
  r.Costo = FPrecios.Costo;
  r.Iva = FPrecios.Iva;
  r.Ieps = FPrecios.Ieps;
  r.Porcentaje = FPrecios.Porcentaje;
  r.Guid = ArticuloGuid;
  r.Catalogo = Recorta(txtCatalogo->text());
  r.Marca = Recorta(txtMarca->text());
  r.Modelo = Recorta(txtModelo->text());
  r.Color = Recorta(txtColor->text());
  r.Talla = Recorta(txtTalla->text());
  for (const auto& alterno : FCodigos)
    r.CodigosAlternos << alterno->Codigo;
  for (const auto& p : FProveedores)
    r.Proveedores.push_back({p->Clave, p->Costo});
  for (const auto& linea : FJuego)
    r.Juego.push_back({linea->Clave, linea->Cantidad, linea->Precio});
  for (const auto& t : ImpuestosManager.List())
    r.Impuestos << t->Clave();
  // A modification writes the stock row the fields show, even when the search has gone on to
  // another warehouse since the article was loaded.
  r.AlmacenActivo = r.Nuevo ? cveAlmacenActivo : FAlmacenMostrado;
  r.Existencia = txtExistencia->Valor();
  r.Minimo = txtMinimo->Valor();
  r.Maximo = txtMaximo->Valor();
  return r;
}

void TfrmArticulos::btnEliminarClick() {
  if (pgeArticulos->currentWidget() == tabBusqueda)
    SeleccionaArticulo();
  pgeArticulos->setCurrentWidget(tabDatos);
  Autoriza::TAutorizacion autorizacion{QStringLiteral("A01"), iUsuario};
  if (!Autoriza::SolicitaAutorizacion(this, iUsuario, autorizacion.Tipo,
                                      QStringLiteral("Eliminar Articulo: ") + QString::number(iClave), false,
                                      &autorizacion.Usuario))
    return;
  if (ui::MessageBox(QStringLiteral("Se eliminará el registro seleccionado"), QStringLiteral("Eliminar"),
                     ui::MB_OKCANCEL | ui::MB_ICONQUESTION) != ui::IDOK)
    return;
  int desactivados = 0;
  try {
    db::TTransaccion tr(Conexion());
    // The leave still stands: the question may have stayed open while it was taken away.
    Autoriza::ConfirmaAutorizacion(Conexion(), autorizacion);
    desactivados = TSql(QStringLiteral("UPDATE articulos SET estatus = 'I' WHERE clave = :clave"))
                       .p(QStringLiteral("clave"), iClave)
                       .Ejecuta();
    tr.Commit();
  } catch (const Autoriza::EAutorizacionRetirada& e) {
    MuestraError(QString::fromUtf8(e.what()) + QStringLiteral(" El artículo no se eliminó."));
    return;
  }
  // Removed meanwhile by another workstation: nothing was deactivated here, and it is said.
  if (desactivados == 0)
    MuestraError(QStringLiteral("El artículo ya no existe: otra estación lo eliminó."));
  LimpiaCampos();
  FSystemStates.include(tmConsulta);
  ActivaControles();
  btnBuscarClick();
  pgeArticulos->setCurrentWidget(tabBusqueda);
}

void TfrmArticulos::mnuClonarArtculoClick() {
  if (ArticulosManager.Count() == 0 || !lstArticulos->currentIndex().isValid())
    return;
  const QModelIndex fila = lstArticulos->currentIndex();
  btnInsertarClick();
  for (AutocompleteEdit::TAutocompleteEdit* e : {txtCatalogo, txtMarca, txtModelo, txtColor, txtTalla})
    e->SetEnableAutoComplete(false);
  lstArticulos->setCurrentIndex(fila);
  const QString guid = ArticuloGuid;
  SeleccionaArticulo();
  // The copy is a new article: it keeps the GUID Insertar made, not the source's.
  ArticuloGuid = guid;
  for (AutocompleteEdit::TAutocompleteEdit* e : {txtCatalogo, txtMarca, txtModelo, txtColor, txtTalla})
    e->SetEnableAutoComplete(true);
  // Loaded lines of a kit are taken as they are.
  FCodigoAnterior.clear();
  FDescripcionAnterior.clear();
  txtCodigo->setFocus();
  txtCodigo->selectAll();
}

// --- SAT keys ------------------------------------------------------------------------------

void TfrmArticulos::btnClaveSatClick() {
  Sat::ProductosBusqueda::TfrmProductosSat dlg(this);
  if (ui::ExecModal(dlg) == ui::mrOk)
    txtClaveSat->setText(dlg.ID());
}

void TfrmArticulos::txtObjetoImpuestoSubEditButton0Click() {
  Sat::ObjetoImpuestoBusqueda::TfrmObjetoImpuesto dlg(this);
  if (ui::ExecModal(dlg) != ui::mrOk)
    return;
  txtObjetoImpuesto->setText(dlg.Descripcion());
  txtClaveObjetoImpuesto->setText(dlg.ID());
}

}  // namespace Articulos
