// Transfer import (Ctrl+F4): goods sent from another branch arrive as a zip archive whose
// entry "Transferencias.json" (Windows-1252 text, numbers with ".") lists the articles with
// their unit, quantity and cost. Each element becomes a purchase line through AgregaArticulo,
// in the unit the file names: an equivalence unit of the article enters through its
// equivalence code. A bad element (also a quantity or cost a person could not type, or a line
// whose amount the purchase cannot hold) stops the import with its position and code; the
// lines before it stay. An element whose code is of no article of ours is skipped, and one
// whose unit is none of the article's enters in the article's base unit: both are listed in
// one message when the import ends. An element whose article the document does not take (an
// expense item in a merchandise purchase) is offered for creation, or with [Config] FindInCode
// gets the description search at once; the article chosen enters with the element's quantity
// and cost. An entry of more than 32 MB is refused before it is unpacked, a list of more than
// 10000 articles before any is read.
//
// The lines' rows are written in one transaction, committed once at the end (also when a bad
// element stops the import, with the lines before it), under a progress window: not one
// commit per line. A database failure stores none of them, and the lines it added leave the
// purchase on screen too. An article created on the way (a code not found) is committed on its
// own: the lines before it are committed with it, and the import goes on in a new transaction.
// "Cancelar" of the progress window calls the import off: none of its lines stays, on screen
// or stored (the rows a commit on the way stored go too); an article created on the way stays.
#include "purchasing_stock/purchases/Compras.h"

#include "catalogue/ArticuloBusq.h"
#include "core/dialogs/InvProgress.h"
#include "core/dm.h"
#include "core/rezFunc.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaccion.h"
#include "platform/ini/Cp1252.h"
#include "platform/log/SynLog.h"
#include "platform/ui/Dialogs.h"
#include "purchasing_stock/purchases/ComprasAreas.h"
#include "purchasing_stock/purchases/ComprasValidacion.h"

#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

#include <minizip/unzip.h>

#include <optional>
#include <utility>

#include <stdexcept>

namespace Compras {

namespace {

const QString kTitulo = QStringLiteral("Importar de Transferencia");
const QString kEntrada = QStringLiteral("Transferencias.json");

using dm::Conexion;

// Characters of an article code (codigos.codigo) and of a unit name (unidades.nombre).
constexpr int kLargoCodigoTransferencia = 20;
constexpr int kLargoNombreUnidad = 30;

// The largest list of articles read: far beyond any branch's transfer (some hundred bytes an
// article), far below what would exhaust the register's memory.
constexpr qint64 kTamanoMaximo = 32 * 1024 * 1024;
// The most articles a list may hold: each is a line of one purchase, looked up one by one.
// A list of more is refused before any of them is read.
constexpr qsizetype kElementosMaximos = 10000;

// An entry larger than kTamanoMaximo, announced or found while reading.
class EEntradaGrande : public std::runtime_error {
public:
  EEntradaGrande() : std::runtime_error("entrada demasiado grande") {}
};

// Leading and trailing blanks and control characters go.
QString Limpia(const QString& t)
{
  qsizetype i = 0, j = t.size();
  while (i < j && t.at(i) <= QLatin1Char(' '))
    ++i;
  while (j > i && t.at(j - 1) <= QLatin1Char(' '))
    --j;
  return t.mid(i, j - i);
}

// The bytes of the entry named exactly Nombre; false when the archive has no such entry.
// Throws when the file is no zip archive or the entry cannot be read.
bool LeeEntrada(const QString& Archivo, const QString& Nombre, QByteArray& Datos)
{
  unzFile zip = unzOpen64(QFile::encodeName(Archivo).constData());
  if (!zip)
    throw std::runtime_error(QStringLiteral("El archivo \"%1\" no es un archivo compreso.").arg(Archivo).toStdString());
  struct TCierra {
    unzFile z;
    ~TCierra() { unzClose(z); }
  } cierra{zip};
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    char nombre[1024];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, nombre, sizeof nombre, nullptr, 0, nullptr, 0) != UNZ_OK)
      break;
    if (QByteArray(nombre) != Nombre.toLatin1())
      continue;
    // Refused before anything is unpacked; the size the archive announces may lie, so the
    // bytes read are counted too.
    if (info.uncompressed_size > quint64(kTamanoMaximo))
      throw EEntradaGrande();
    if (unzOpenCurrentFile(zip) != UNZ_OK)
      throw std::runtime_error(QStringLiteral("No se pudo leer %1 del archivo.").arg(Nombre).toStdString());
    Datos.clear();
    char bloque[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(zip, bloque, sizeof bloque)) > 0) {
      if (Datos.size() + n > kTamanoMaximo) {
        unzCloseCurrentFile(zip);
        Datos.clear();
        throw EEntradaGrande();
      }
      Datos.append(bloque, n);
    }
    const int fin = unzCloseCurrentFile(zip);
    if (n < 0 || fin != UNZ_OK)
      throw std::runtime_error(QStringLiteral("No se pudo leer %1 del archivo.").arg(Nombre).toStdString());
    return true;
  }
  return false;
}

// One member of an element as text: strings as they are, numbers as written; absent: null.
QString Miembro(const QJsonObject& o, const char* clave)
{
  const QJsonValue v = o.value(QLatin1String(clave));
  if (v.isString())
    return Limpia(v.toString());
  if (v.isDouble())
    return QString::number(v.toDouble(), 'f', 4);
  return QString();
}

} // namespace

void TfrmCompras::mnuImportTransferenciaClick()
{
  // Only the supplier's articles are taken, and no supplier is chosen yet: every element would
  // be refused with a message of its own.
  if (CurrentCompra && Config.bArtProveedor && CurrentCompra->CveProveedor == 0) {
    ui::MessageBox(QStringLiteral("Selecciona un proveedor: solo se importan los artículos del proveedor de la compra."),
                   kTitulo, ui::MB_OK | ui::MB_ICONERROR);
    CodigoFoco();
    return;
  }
  QString archivo;
  {
    QFileDialog dlgAbrir(this, QStringLiteral("Archivo a importar"));
    dlgAbrir.setObjectName(QStringLiteral("dlgAbrir"));
    dlgAbrir.setOption(QFileDialog::DontUseNativeDialog, true);
    dlgAbrir.setFileMode(QFileDialog::ExistingFile);
    dlgAbrir.setNameFilter(QStringLiteral("Archivos compresos (*.zip)"));
    if (ui::ExecModal(dlgAbrir) != QDialog::Accepted || dlgAbrir.selectedFiles().isEmpty()) {
      CodigoFoco();
      return;
    }
    archivo = dlgAbrir.selectedFiles().first();
  }
  if (!CurrentCompra)
    return;

  // The prompts of hand-typed lines stay closed while the file is read, and open again
  // however the import ends.
  bImportFromTransferencia = true;
  struct TFin {
    bool& b;
    ~TFin() { b = false; }
  } fin{bImportFromTransferencia};

  QByteArray datos;
  bool hallada = false;
  try {
    hallada = LeeEntrada(archivo, kEntrada, datos);
  } catch (const EEntradaGrande&) {
    ui::MessageBox(QStringLiteral("La lista %1 del archivo mide más de %2 MB; no es una transferencia. No se importó nada.")
                       .arg(kEntrada)
                       .arg(kTamanoMaximo / (1024 * 1024)),
                   kTitulo, ui::MB_OK | ui::MB_ICONERROR);
    CodigoFoco();
    return;
  }
  if (!hallada) {
    ui::MessageBox(QStringLiteral("El archivo no contiene la lista %1; no se importó nada.").arg(kEntrada), kTitulo,
                   ui::MB_OK | ui::MB_ICONERROR);
    CodigoFoco();
    return;
  }
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(ini::fromCp1252(datos).toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) {
    ui::MessageBox(QStringLiteral("%1 no es una lista de artículos; no se importó nada.").arg(kEntrada), kTitulo,
                   ui::MB_OK | ui::MB_ICONERROR);
    CodigoFoco();
    return;
  }
  const QJsonArray lista = doc.array();
  if (lista.size() > kElementosMaximos) {
    ui::MessageBox(QStringLiteral("La lista %1 del archivo tiene %2 artículos, más de los %3 que admite una "
                                  "transferencia. No se importó nada.")
                       .arg(kEntrada)
                       .arg(lista.size())
                       .arg(kElementosMaximos),
                   kTitulo, ui::MB_OK | ui::MB_ICONERROR);
    CodigoFoco();
    return;
  }
  synlog::Log(synlog::sllInfo, QStringLiteral("Importando %1 artículos de %2").arg(lista.size()).arg(archivo));

  db::TZConnection& conn = Conexion();
  TCompra* compra = CurrentCompra;
  const int lineasAntes = compra->Count();
  InvProgress::TfrmInvProgress progreso(this);
  progreso.Init(int(lista.size()));
  progreso.UpdateTitle(kTitulo);
  progreso.PermiteCancelar();
  progreso.show();
  // The lines stored by a commit that is already made; a failure after it takes back only
  // the lines that came later.
  int lineasGuardadas = lineasAntes;
  std::optional<db::TTransaccion> tr;
  // An article created on the way (the question of a code not found) is saved in its own
  // transaction, never in the import's: what the import stored until then is committed, the
  // article window works with no transaction open, and the import goes on in a new one, which
  // sees the article.
  FFueraDeImportacion = [&](const std::function<void()>& Paso) {
    tr->Commit();
    tr.reset();
    lineasGuardadas = compra->Count();
    Paso();
    tr.emplace(conn);
  };
  struct TFinPaso {
    std::function<void(const std::function<void()>&)>& f;
    ~TFinPaso() { f = nullptr; }
  } finPaso{FFueraDeImportacion};
  // Elements told once the import ends: codes of no article of ours (not imported), and lines
  // added in the article's base unit because the file's unit is none of the article's.
  QStringList sinArticulo, sinUnidad;
  bool cancelada = false;
  try {
    tr.emplace(conn);
    for (qsizetype i = 0; i < lista.size(); ++i) {
      progreso.Step();
      if (progreso.Cancelado())
        break;
      const QJsonObject o = lista.at(i).toObject();
      const QString codigo = Miembro(o, "codigo");
      const QString unidad = Miembro(o, "unidad");
      const QString textoCantidad = Miembro(o, "cantidad");
      const QString textoCosto = Miembro(o, "costo");
      const std::optional<Currency> cantidad = Currency::parse(textoCantidad);
      const std::optional<Currency> costo = Currency::parse(textoCosto);
      if (!lista.at(i).isObject() || codigo.isNull() || Miembro(o, "desc_larga").isNull() || unidad.isNull() ||
          !cantidad || !costo) {
        ui::MessageBox(QStringLiteral("El elemento %1 de la transferencia (código \"%2\") no es válido: debe tener "
                                      "codigo, desc_larga, unidad, cantidad y costo con números. La importación se "
                                      "detuvo; los artículos anteriores quedaron en la compra.")
                           .arg(i + 1)
                           .arg(codigo),
                       kTitulo, ui::MB_OK | ui::MB_ICONERROR);
        break;
      }
      // The quantity and cost obey the rules of a typed line, with the same messages.
      auto rechaza = [&](const QString& motivo) {
        ui::MessageBox(QStringLiteral("%1\nElemento %2 de la transferencia (código \"%3\", cantidad %4, costo %5). La "
                                      "importación se detuvo; los artículos anteriores quedaron en la compra.")
                           .arg(motivo)
                           .arg(i + 1)
                           .arg(codigo, textoCantidad, textoCosto),
                       kTitulo, ui::MB_OK | ui::MB_ICONERROR);
      };
      QString motivo = ErrorCantidadCompra(cantidad);
      if (motivo.isEmpty())
        motivo = ErrorCostoCompra(costo);
      if (!motivo.isEmpty()) {
        rechaza(motivo);
        break;
      }

      // A code or unit name longer than its column names nothing stored: the code is one of
      // no article of ours, the unit no unit (the engine would refuse either as a parameter).
      const QString nombreElemento = QStringLiteral("Elemento %1: código \"%2\"").arg(i + 1).arg(codigo);
      if (!rezFunc::CabeEnColumna(codigo, kLargoCodigoTransferencia)) {
        sinArticulo << nombreElemento;
        continue;
      }
      const bool unidadCabe = rezFunc::CabeEnColumna(unidad, kLargoNombreUnidad);

      db::TSql art(conn, QStringLiteral("SELECT c.articulo, a.Unidade FROM codigos c "
                                        "LEFT JOIN articulos a ON (c.articulo = a.Clave) "
                                        "WHERE c.codigo = :codigo AND c.tipo = 'P'"));
      art.p(QStringLiteral("codigo"), codigo);
      db::TZQuery& qa = art.Abre();
      if (qa.Eof()) {
        sinArticulo << nombreElemento;   // a code of no article of ours
        continue;
      }
      const int articulo = qa.Fields(0).AsInteger();
      const int unidadBase = qa.Fields(1).IsNull() ? 0 : qa.Fields(1).AsInteger();
      // The file names its unit; several units may bear one name, so the question is whether
      // the article's own base unit bears it, not which unit of that name comes first.
      const bool enUnidadBase =
          unidadCabe && unidadBase != 0 &&
          db::TSql(conn, QStringLiteral("SELECT u.Clave FROM unidades u WHERE u.Clave = :base AND u.Nombre = :unidad"))
              .p(QStringLiteral("base"), unidadBase)
              .p(QStringLiteral("unidad"), unidad)
              .Escalar()
              .isValid();

      const QVariant equivalencia =
          unidadCabe ? db::TSql(conn, QStringLiteral("SELECT e.codigo FROM equivalencias e "
                                                     "LEFT JOIN unidades u ON (u.clave = e.unidad_equi) "
                                                     "WHERE u.nombre = :unidad AND e.articulo = :articulo"))
                           .p(QStringLiteral("unidad"), unidad)
                           .p(QStringLiteral("articulo"), articulo)
                           .Escalar()
                     : QVariant();
      TTransferData d;
      if (equivalencia.isValid() && !equivalencia.toString().trimmed().isEmpty()) {
        d.Codigo = equivalencia.toString().trimmed();
        d.ErrorCode = 0;
      } else {
        d.Codigo = codigo;
        d.ErrorCode = enUnidadBase ? 0 : 1;
      }
      d.Cantidad = *cantidad;
      d.Costo = *costo;
      txtCodigo->setText(textoCantidad + QLatin1Char('*') + d.Codigo);
      const int lineas = compra->Count();
      try {
        FBuscaElemento = false;
        AgregaArticulo(&d);
        if (std::exchange(FBuscaElemento, false)) {
          // The description search a typed code gets, on the element's code; the article
          // chosen enters with the element's quantity and cost.
          ArticuloBusq::TfrmArticuloBusq picker(this);
          picker.sArticulo = codigo;
          picker.bGasto = EsGasto();
          picker.ShowModal();
          if (picker.bSelec && !picker.GetCodigo().trimmed().isEmpty()) {
            d.Codigo = picker.GetCodigo().trimmed();
            txtCodigo->setText(textoCantidad + QLatin1Char('*') + d.Codigo);
            AgregaArticulo(&d);
          }
        }
      } catch (const ERenglonRechazado& e) {
        // A line whose amount the purchase cannot hold.
        txtCodigo->clear();
        rechaza(QString::fromStdString(e.what()));
        break;
      }
      if (d.ErrorCode == 1 && compra->Count() > lineas)
        sinUnidad << nombreElemento + QStringLiteral(", unidad \"%1\"").arg(unidad);
    }
    // Called off (also while a question of the last element was open): nothing of the import
    // stays. Its rows go in its transaction, those a commit on the way stored too.
    cancelada = progreso.Cancelado();
    if (cancelada && CurrentCompra == compra)
      Areas->EliminaRenglonesDesde(*compra, lineasAntes);
    tr->Commit();
  } catch (...) {
    // Rolled back: the lines this import added since its last commit have no row, so they
    // leave the purchase.
    tr.reset();
    progreso.close();
    if (CurrentCompra == compra) {
      while (compra->Count() > lineasGuardadas)
        compra->Delete(compra->Count() - 1);
      compra->FocusedItem = compra->Count() > 0 ? compra->GetItem(compra->Count() - 1) : nullptr;
      txtCodigo->clear();
      MuestraLineas();
    }
    throw;
  }
  progreso.close();
  if (cancelada) {
    if (CurrentCompra == compra) {
      while (compra->Count() > lineasAntes)
        compra->Delete(compra->Count() - 1);
      compra->FocusedItem = compra->Count() > 0 ? compra->GetItem(compra->Count() - 1) : nullptr;
      txtCodigo->clear();
    }
    MuestraLineas();
    ui::MessageBox(QStringLiteral("Se canceló la importación; no se agregó ningún artículo de la transferencia."), kTitulo,
                   ui::MB_OK | ui::MB_ICONINFORMATION);
    CodigoFoco();
    return;
  }
  MuestraLineas();
  if (!sinArticulo.isEmpty() || !sinUnidad.isEmpty()) {
    QStringList partes;
    if (!sinArticulo.isEmpty())
      partes << QStringLiteral("No se importaron, porque su código no es de ningún artículo:\n") +
                    sinArticulo.join(QLatin1Char('\n'));
    if (!sinUnidad.isEmpty())
      partes << QStringLiteral("Se agregaron en la unidad base del artículo, porque su unidad no es una del artículo; "
                               "revise sus cantidades y costos:\n") +
                    sinUnidad.join(QLatin1Char('\n'));
    ui::MessageBox(partes.join(QStringLiteral("\n\n")), kTitulo, ui::MB_OK | ui::MB_ICONWARNING);
  }
  CodigoFoco();
}

} // namespace Compras
