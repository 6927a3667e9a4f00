#pragma once
// Raw printing: bytes sent untouched to a printer queue by its name (escape
// sequences for ticket printers and the cash-drawer pulse). The program talks
// to one process-wide IRawPrinter; by default it is CUPS ("lp -o raw"), and
// tests put a RecordingRawPrinter in its place.
#include <QByteArray>
#include <QList>
#include <QString>
#include <mutex>

namespace os {

class IRawPrinter {
public:
  virtual ~IRawPrinter() = default;
  // One print job holding exactly data. True when the queue accepted it all.
  virtual bool Print(const QString& printerName, const QString& documentName, const QByteArray& data) = 0;
};

// CUPS: "lp -d PRINTER -o raw -t DOCUMENT" with the bytes on its standard input.
class CupsRawPrinter : public IRawPrinter {
public:
  bool Print(const QString& printerName, const QString& documentName, const QByteArray& data) override;
};

// A byte sink that keeps every job; it can be told to refuse jobs, like a
// printer that does not exist.
class RecordingRawPrinter : public IRawPrinter {
public:
  struct Job {
    QString printerName;
    QString documentName;
    QByteArray data;
  };

  bool Print(const QString& printerName, const QString& documentName, const QByteArray& data) override;

  void setAccepting(bool accept);
  QList<Job> jobs() const;
  void clear();

private:
  mutable std::mutex mutex_;
  QList<Job> jobs_;
  bool accept_ = true;
};

// The printer every raw job goes to.
IRawPrinter& rawPrinter();
// Replaces it (nullptr restores CUPS); the caller keeps ownership.
void setRawPrinter(IRawPrinter* printer);

// Puts a printer in place for a scope and restores the previous one.
class RawPrinterOverride {
public:
  explicit RawPrinterOverride(IRawPrinter* printer);
  ~RawPrinterOverride();
  RawPrinterOverride(const RawPrinterOverride&) = delete;
  RawPrinterOverride& operator=(const RawPrinterOverride&) = delete;

private:
  IRawPrinter* previous_;
};

} // namespace os
