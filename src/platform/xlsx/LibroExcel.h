#pragma once
// A spreadsheet file (.xlsx) written cell by cell, over libxlsxwriter:
//
//   xlsx::TLibro libro(fileName);
//   xlsx::THoja& hoja = libro.AgregaHoja("Ventas");
//   hoja.Texto(0, 0, "Caja");          // rows and columns count from 0
//   hoja.Numero(1, 0, 3);
//   hoja.Importe(1, 7, Currency(...)); // a number shown "#,##0.00"
//   libro.Guarda();                    // throws xlsx::EError when the file cannot be written
//
// A book that is never saved writes nothing.
#include "platform/money/Currency.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace xlsx {

class EError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TLibro;

class THoja {
public:
  void Texto(int fila, int columna, const QString& texto);
  void Numero(int fila, int columna, double valor);
  void Entero(int fila, int columna, qint64 valor) { Numero(fila, columna, double(valor)); }
  // Money as a number of the sheet (the exact value to four decimals), shown "#,##0.00".
  void Importe(int fila, int columna, money::Currency valor);
  // A date-time cell: FormatoFecha ("dd/mm/yyyy") or FormatoHora ("hh:mm") decides how it shows.
  void Fecha(int fila, int columna, const QDateTime& valor);
  void Hora(int fila, int columna, const QDateTime& valor);

private:
  friend class TLibro;
  THoja(TLibro& libro, void* hoja) : libro_(libro), hoja_(hoja) {}
  void FechaHora(int fila, int columna, const QDateTime& valor, void* formato, bool soloHora);
  TLibro& libro_;
  void* hoja_;
};

class TLibro {
public:
  explicit TLibro(const QString& archivo);
  ~TLibro();
  TLibro(const TLibro&) = delete;
  TLibro& operator=(const TLibro&) = delete;

  THoja& AgregaHoja(const QString& nombre);
  // Writes the file; afterwards the book takes no more cells.
  void Guarda();

private:
  friend class THoja;
  void* libro_ = nullptr;
  void* formatoImporte_ = nullptr;
  void* formatoFecha_ = nullptr;
  void* formatoHora_ = nullptr;
  std::vector<std::unique_ptr<THoja>> hojas_;
  QString archivo_;
};

} // namespace xlsx
