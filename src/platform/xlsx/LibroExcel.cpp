/*
 * Builds a spreadsheet in memory through libxlsxwriter and turns its error codes into EError.
 * TLibro opens the workbook and prepares the number formats, AgregaHoja hands out sheets, and each
 * THoja writes its cells with the formats of its book. Guarda writes the file and frees the
 * workbook together with the worksheets the THoja objects point to, so all cells must be written
 * before it and no THoja may be used after it.
 */
#include "platform/xlsx/LibroExcel.h"

#include <xlsxwriter.h>

namespace xlsx {

namespace {

// The header keeps the library's handles as void*, so its users need not include xlsxwriter.h;
// these three give them back their types.
lxw_workbook* L(void* p) { return static_cast<lxw_workbook*>(p); }
lxw_worksheet* H(void* p) { return static_cast<lxw_worksheet*>(p); }
lxw_format* F(void* p) { return static_cast<lxw_format*>(p); }

void Verifica(lxw_error error, const char* que) {
  if (error != LXW_NO_ERROR)
    throw EError(std::string(que) + ": " + lxw_strerror(error));
}

} // namespace

TLibro::TLibro(const QString& archivo) : archivo_(archivo) {
  lxw_workbook_options opciones = {};
  // With constant_memory off, cells may be written in any order, at the price of holding the whole
  // book in memory until Guarda.
  opciones.constant_memory = LXW_FALSE;
  opciones.tmpdir = nullptr;
  libro_ = workbook_new_opt(archivo.toLocal8Bit().constData(), &opciones);
  if (!libro_) throw EError("No se pudo crear el archivo " + archivo.toStdString());
  // Formats belong to the workbook and are freed with it, so the three pointers are never released
  // on their own.
  lxw_format* importe = workbook_add_format(L(libro_));
  format_set_num_format(importe, "#,##0.00");
  formatoImporte_ = importe;
  lxw_format* fecha = workbook_add_format(L(libro_));
  format_set_num_format(fecha, "dd/mm/yyyy");
  formatoFecha_ = fecha;
  lxw_format* hora = workbook_add_format(L(libro_));
  format_set_num_format(hora, "hh:mm");
  formatoHora_ = hora;
}

TLibro::~TLibro() {
  // Never saved: the writer's memory goes, and with it the file that was never written.
  if (libro_) lxw_workbook_free(L(libro_));
}

THoja& TLibro::AgregaHoja(const QString& nombre) {
  if (!libro_) throw EError("el libro ya fue guardado");
  lxw_worksheet* h = workbook_add_worksheet(L(libro_), nombre.toUtf8().constData());
  if (!h) throw EError("No se pudo agregar la hoja " + nombre.toStdString());
  // Held by pointer so that the reference returned stays valid when the vector grows. THoja's
  // constructor is private, which rules out std::make_unique.
  hojas_.push_back(std::unique_ptr<THoja>(new THoja(*this, h)));
  return *hojas_.back();
}

void TLibro::Guarda() {
  // A second call does nothing, even when the first one threw.
  if (!libro_) return;
  lxw_workbook* libro = L(libro_);
  libro_ = nullptr;   // workbook_close frees it, whatever it answers
  Verifica(workbook_close(libro), ("No se pudo guardar el archivo " + archivo_.toStdString()).c_str());
}

void THoja::Texto(int fila, int columna, const QString& texto) {
  Verifica(worksheet_write_string(H(hoja_), lxw_row_t(fila), lxw_col_t(columna), texto.toUtf8().constData(), nullptr),
           "worksheet_write_string");
}

void THoja::Numero(int fila, int columna, double valor) {
  Verifica(worksheet_write_number(H(hoja_), lxw_row_t(fila), lxw_col_t(columna), valor, nullptr),
           "worksheet_write_number");
}

void THoja::Importe(int fila, int columna, money::Currency valor) {
  // The sheet keeps numbers as doubles; four decimals survive the conversion exactly enough
  // to read back the same text.
  Verifica(worksheet_write_number(H(hoja_), lxw_row_t(fila), lxw_col_t(columna), valor.toDouble(),
                                  F(libro_.formatoImporte_)),
           "worksheet_write_number");
}

// Writes a true spreadsheet date, a number that the format displays, not text. With soloHora only
// the fraction of the day is kept: 18:00 becomes 0.75. Seconds are stored although "hh:mm" does
// not show them.
void THoja::FechaHora(int fila, int columna, const QDateTime& valor, void* formato, bool soloHora) {
  // An invalid date leaves the cell unwritten and raises no error.
  if (!valor.isValid()) return;
  // Year 0 makes the cell a bare time of day.
  lxw_datetime dt = {soloHora ? 0 : valor.date().year(), soloHora ? 0 : valor.date().month(),
                     soloHora ? 0 : valor.date().day(), valor.time().hour(), valor.time().minute(),
                     double(valor.time().second())};
  Verifica(worksheet_write_datetime(H(hoja_), lxw_row_t(fila), lxw_col_t(columna), &dt, F(formato)),
           "worksheet_write_datetime");
}

void THoja::Fecha(int fila, int columna, const QDateTime& valor) { FechaHora(fila, columna, valor, libro_.formatoFecha_, false); }
void THoja::Hora(int fila, int columna, const QDateTime& valor) { FechaHora(fila, columna, valor, libro_.formatoHora_, true); }

} // namespace xlsx
