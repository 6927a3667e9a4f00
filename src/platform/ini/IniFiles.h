#pragma once
// TIniFile with the Windows profile-API semantics the program was written
// against (GetPrivateProfileString / WritePrivateProfileString):
//  - nothing is cached: every Read opens the file and parses it as it is on
//    disk now, every Write reads, edits and rewrites it at once, so two
//    objects on the same file (or another process) always agree;
//  - section and key names match without regard to case; an existing line
//    keeps its spelling and place, new keys go after the section's last key,
//    new sections at the end; comments (";"), blank lines and everything else
//    stay as they were;
//  - a value is read trimmed of surrounding blanks, and one pair of matching
//    surrounding quotes (" or ') is dropped, as GetPrivateProfileString does;
//    values are written verbatim;
//  - the file is Windows-1252, written with CR LF; LF alone is accepted;
//  - a missing file reads as empty; writing creates the file but never its
//    folder: a failed write raises EIniFileException("Unable to write to <file>");
//  - a file written is readable and writable by its owner only (config.ini keeps
//    passwords): other users' bits go, the owner's stay as they were.
// Reads from several threads are safe; writes within this process are
// serialised by a process-wide lock (Windows serialises profile access too).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <stdexcept>

namespace ini {

class EIniFileException : public std::runtime_error {
public:
  explicit EIniFileException(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

class TIniFile {
public:
  explicit TIniFile(const QString& fileName);

  QString FileName() const { return fileName_; }

  // The Read functions give Default when the key is missing; the typed ones
  // also when the text does not convert (an empty value included).
  QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
  // Decimal, or hexadecimal with "$" or "0x" ("$FFFFFFFF" is -1, as a 32-bit Integer).
  int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
  // Any integer other than 0 is true; text that is not an integer gives Default.
  bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
  // "." is the decimal separator; "," is taken as one when there is no ".".
  double ReadFloat(const QString& Section, const QString& Ident, double Default) const;
  // "dd/mm/yyyy" (one-digit day and month and two-digit years accepted).
  QDate ReadDate(const QString& Section, const QString& Ident, const QDate& Default) const;
  // "dd/mm/yyyy hh:nn:ss", the date alone (midnight) or the time alone (30/12/1899).
  QDateTime ReadDateTime(const QString& Section, const QString& Ident, const QDateTime& Default) const;
  // "hh:nn:ss" or "hh:nn".
  QTime ReadTime(const QString& Section, const QString& Ident, const QTime& Default) const;

  void WriteString(const QString& Section, const QString& Ident, const QString& Value);
  void WriteInteger(const QString& Section, const QString& Ident, int Value);
  void WriteBool(const QString& Section, const QString& Ident, bool Value);   // "1" / "0"
  // Shortest text with up to 15 significant digits ("1.5", "100", "1E20", "1E-5").
  void WriteFloat(const QString& Section, const QString& Ident, double Value);
  void WriteDate(const QString& Section, const QString& Ident, const QDate& Value);           // "dd/mm/yyyy"
  // "dd/mm/yyyy hh:nn:ss"; exactly midnight is written as the date alone.
  void WriteDateTime(const QString& Section, const QString& Ident, const QDateTime& Value);
  void WriteTime(const QString& Section, const QString& Ident, const QTime& Value);           // "hh:nn:ss"

  // A one-line text that ReadString gives back exactly as it is here: written as it stands,
  // or in double quotes when blanks surround it or it is itself wrapped in matching quotes
  // (the pair ReadString drops). A line break (CR or LF) or a character Windows-1252 lacks
  // cannot be stored so: it raises EIniFileException and the file is left as it was.
  void WriteText(const QString& Section, const QString& Ident, const QString& Value);
  // A text of any number of lines, kept on the key's one line and read back by ReadMultiline.
  // A one-line text is written as WriteText writes it (ReadString reads it the same). A text
  // with line breaks is written in double quotes, with "\\" for a backslash, "\r" for CR and
  // "\n" for LF, and the key Ident + "Lineas" beside it holds its number of lines; a one-line
  // text removes that key. The file is rewritten once. A character Windows-1252 lacks raises
  // EIniFileException and the file is left as it was.
  void WriteMultiline(const QString& Section, const QString& Ident, const QString& Value);
  // The escapes are undone only in a value in double quotes whose Ident + "Lineas" key gives
  // the number of lines it then has. Any other value reads as ReadString gives it: one written
  // as it stands (by WriteString, or by another program) may be a text in quotes with "\n" in
  // it, and it stays that text.
  QString ReadMultiline(const QString& Section, const QString& Ident, const QString& Default) const;

  // A section exists when it holds at least one key (an empty "[X]" does not count).
  bool SectionExists(const QString& Section) const;
  bool ValueExists(const QString& Section, const QString& Ident) const;
  // Each clears Strings first. ReadSection: key names in file order;
  // ReadSections: section names (first spelling, each once);
  // ReadSectionValues: "key=value" lines with the values as ReadString gives them.
  void ReadSection(const QString& Section, QStringList& Strings) const;
  void ReadSections(QStringList& Strings) const;
  void ReadSectionValues(const QString& Section, QStringList& Strings) const;

  // Removes the section with every line in it (raises when the file cannot be written).
  void EraseSection(const QString& Section);
  // Removes the key; a missing key or file is not an error.
  void DeleteKey(const QString& Section, const QString& Ident);
  // Writes are immediate, so there is nothing to flush.
  void UpdateFile() {}

private:
  QString fileName_;
};

// The text forms used by the typed Read/Write functions, for code that keeps
// the same values elsewhere (exposed for the transfer files and tests).
bool parseIniInteger(const QString& text, int& value);
bool parseIniFloat(const QString& text, double& value);
QString formatIniFloat(double value);

} // namespace ini
