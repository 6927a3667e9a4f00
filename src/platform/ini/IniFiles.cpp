#include "platform/ini/IniFiles.h"

#include "platform/ini/Cp1252.h"
#include "platform/os/Archivos.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

namespace ini {

EIniFileException::EIniFileException(const QString& message)
  : std::runtime_error(message.toStdString())
{
}

namespace {

// One lock for every INI file of the process: a write is read-edit-replace, and
// a reader must not see it half done.
QMutex& profileLock()
{
  static QMutex lock;
  return lock;
}

bool sameName(QStringView a, QStringView b)
{
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One line of the file, as views into the text it came from; untouched lines
// are written back exactly as they were.
struct Line {
  enum Kind { Other, Section, Key };
  Kind kind = Other;
  QStringView text;
  QStringView name;    // section or key name, trimmed
  QStringView value;   // key only: the text after the first "=", trimmed
};

Line parseLine(QStringView text)
{
  Line line;
  line.text = text;
  const QStringView t = text.trimmed();
  if (t.isEmpty() || t.startsWith(u';'))
    return line;
  if (t.startsWith(u'[')) {
    const qsizetype close = t.indexOf(u']');
    if (close > 0) {
      line.kind = Line::Section;
      line.name = t.mid(1, close - 1).trimmed();
    }
    return line;
  }
  const qsizetype eq = t.indexOf(u'=');
  // A line without "=" is a key with an empty value, as the profile API reads it.
  line.name = (eq < 0 ? t : t.left(eq)).trimmed();
  if (line.name.isEmpty())
    return line;
  line.kind = Line::Key;
  if (eq >= 0)
    line.value = t.mid(eq + 1).trimmed();
  return line;
}

bool hasLineBreak(const QString& text)
{
  return text.contains(u'\n') || text.contains(u'\r');
}

// A value that the reader, which trims blanks and drops one pair of surrounding quotes, would
// not give back as it is.
bool needsQuotes(const QString& value)
{
  if (value.isEmpty())
    return false;
  if (value.front().isSpace() || value.back().isSpace())
    return true;
  const QChar q = value.front();
  return value.size() >= 2 && (q == u'"' || q == u'\'') && value.back() == q;
}

QString escapeLines(const QString& text)
{
  QString out;
  out.reserve(text.size() + 8);
  for (QChar c : text) {
    if (c == u'\\')
      out += QStringLiteral("\\\\");
    else if (c == u'\r')
      out += QStringLiteral("\\r");
    else if (c == u'\n')
      out += QStringLiteral("\\n");
    else
      out += c;
  }
  return out;
}

QString unescapeLines(QStringView text)
{
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\\' && i + 1 < text.size()) {
      const QChar n = text[i + 1];
      if (n == u'\\' || n == u'r' || n == u'n') {
        out += n == u'\\' ? QChar(u'\\') : n == u'r' ? QChar(u'\r') : QChar(u'\n');
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// Lines of a text: CR LF, CR and LF each end one.
int lineCount(QStringView text)
{
  int lines = 1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n')
      ++lines;
    else if (text[i] == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n'))
      ++lines;
  }
  return lines;
}

// The key beside a value of several lines that says it was written so (and how many lines it
// has): a value written as it stands never has it.
QString linesKey(const QString& ident)
{
  return ident + QStringLiteral("Lineas");
}

void checkMappable(const QString& section, const QString& ident, const QString& value)
{
  const QString missing = unmappableCp1252(value);
  if (!missing.isEmpty())
    throw EIniFileException(QStringLiteral("[%1] %2: Windows-1252 has no \"%3\"").arg(section, ident, missing));
}

QString unquote(QStringView value)
{
  if (value.size() >= 2) {
    const QChar q = value.front();
    if ((q == u'"' || q == u'\'') && value.back() == q)
      return value.mid(1, value.size() - 2).toString();
  }
  return value.toString();
}

// The parsed file. Reads happen on every call, so parsing makes no copies:
// lines are views into the decoded text, and lines made by edits live in
// added_ (a deque, so the views into it stay valid).
class Profile {
public:
  Profile() = default;
  Profile(Profile&&) = default;
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  static Profile load(const QString& fileName)
  {
    Profile p;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
      return p;   // missing or unreadable: empty, like the profile API
    p.content_ = fromCp1252(f.readAll());
    const QStringView all(p.content_);
    p.lines_.reserve(all.count(u'\n') + 1);
    qsizetype from = 0;
    while (from < all.size()) {
      qsizetype nl = all.indexOf(u'\n', from);
      if (nl < 0)
        nl = all.size();
      QStringView text = all.mid(from, nl - from);
      if (text.endsWith(u'\r'))
        text.chop(1);
      p.lines_.push_back(parseLine(text));
      from = nl + 1;
    }
    return p;
  }

  // Index of the header of the first section of that name, or -1.
  int findSection(QStringView section) const
  {
    for (int i = 0; i < int(lines_.size()); ++i)
      if (lines_[i].kind == Line::Section && sameName(lines_[i].name, section))
        return i;
    return -1;
  }

  // One past the last line of the section whose header is at header.
  int sectionEnd(int header) const
  {
    int i = header + 1;
    while (i < int(lines_.size()) && lines_[i].kind != Line::Section)
      ++i;
    return i;
  }

  int findKey(int header, QStringView key) const
  {
    if (header < 0)
      return -1;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
      if (lines_[i].kind == Line::Key && sameName(lines_[i].name, key))
        return i;
    return -1;
  }

  const Line* findEntry(QStringView section, QStringView key) const
  {
    const int i = findKey(findSection(section), key);
    return i < 0 ? nullptr : &lines_[i];
  }

  // The key lines of the section, in file order.
  std::vector<const Line*> entries(QStringView section) const
  {
    std::vector<const Line*> out;
    const int header = findSection(section);
    if (header < 0)
      return out;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
      if (lines_[i].kind == Line::Key)
        out.push_back(&lines_[i]);
    return out;
  }

  QStringList sections() const
  {
    QStringList out;
    for (const Line& l : lines_)
      if (l.kind == Line::Section && !out.contains(l.name, Qt::CaseInsensitive))
        out.append(l.name.toString());
    return out;
  }

  void setValue(const QString& section, const QString& key, const QString& value)
  {
    const int header = findSection(section);
    if (header < 0) {
      lines_.push_back(makeLine(u'[' + section + u']'));
      lines_.push_back(makeLine(key + u'=' + value));
      return;
    }
    const int at = findKey(header, key);
    if (at >= 0) {
      lines_[at] = makeLine(lines_[at].name.toString() + u'=' + value);   // the first spelling stays
      return;
    }
    // After the section's last key, so comments and blank lines that lead
    // into the next section stay with it.
    int insertAt = header + 1;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
      if (lines_[i].kind == Line::Key)
        insertAt = i + 1;
    lines_.insert(lines_.begin() + insertAt, makeLine(key + u'=' + value));
  }

  bool removeKey(const QString& section, const QString& key)
  {
    const int header = findSection(section);
    if (header < 0)
      return false;
    bool changed = false;
    int end = sectionEnd(header);
    for (int i = header + 1; i < end;) {
      if (lines_[i].kind == Line::Key && sameName(lines_[i].name, key)) {
        lines_.erase(lines_.begin() + i);
        --end;
        changed = true;
      } else {
        ++i;
      }
    }
    return changed;
  }

  // Every section of that name goes, so none of its keys can resurface.
  bool removeSection(const QString& section)
  {
    bool changed = false;
    for (int header = findSection(section); header >= 0; header = findSection(section)) {
      lines_.erase(lines_.begin() + header, lines_.begin() + sectionEnd(header));
      changed = true;
    }
    return changed;
  }

  void save(const QString& fileName) const
  {
    QString text;
    text.reserve(content_.size() + 256);
    for (const Line& l : lines_) {
      text += l.text;
      text += QStringLiteral("\r\n");
    }
    // The file keeps passwords: readable and writable by its owner only (an existing file's
    // owner bits stay as they were). The new file is made so before a byte is in it, and the
    // rename keeps its mode; written in place, the file itself is.
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0)
      mode = st.st_mode & (S_IRUSR | S_IWUSR);
    QSaveFile f(fileName);
    f.setDirectWriteFallback(true);
    const QByteArray bytes = toCp1252(text);
    if (!f.open(QIODevice::WriteOnly) || ::fchmod(f.handle(), mode) != 0 || f.write(bytes) != bytes.size() ||
        !os::ConfirmaArchivo(f))
      throw EIniFileException(QStringLiteral("Unable to write to %1").arg(fileName));
  }

private:
  Line makeLine(QString text)
  {
    added_.push_back(std::move(text));
    return parseLine(added_.back());
  }

  QString content_;
  std::deque<QString> added_;
  std::vector<Line> lines_;
};

template <typename T, typename Parse>
T readTyped(const TIniFile& ini, const QString& section, const QString& ident, const T& def, Parse parse)
{
  const QString text = ini.ReadString(section, ident, QString());
  T value;
  return (!text.isEmpty() && parse(text, value)) ? value : def;
}

// Two-digit years in stored dates fall within fifty years of today.
int expandYear(int year)
{
  const int pivot = QDate::currentDate().year() - 50;
  year += pivot / 100 * 100;
  if (year < pivot)
    year += 100;
  return year;
}

bool parseDate(const QString& text, QDate& value)
{
  static const QRegularExpression re(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{1,4})$)"));
  const auto m = re.match(text.trimmed());
  if (!m.hasMatch())
    return false;
  int year = m.captured(3).toInt();
  if (m.capturedLength(3) <= 2)
    year = expandYear(year);
  const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
  if (!d.isValid() || year < 1)
    return false;
  value = d;
  return true;
}

bool parseTime(const QString& text, QTime& value)
{
  static const QRegularExpression re(
      QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?$)"));
  const auto m = re.match(text.trimmed());
  if (!m.hasMatch())
    return false;
  int ms = 0;
  if (m.capturedLength(4) > 0)
    ms = m.captured(4).leftJustified(3, u'0').toInt();
  const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
  if (!t.isValid())
    return false;
  value = t;
  return true;
}

bool parseDateTime(const QString& text, QDateTime& value)
{
  const QStringList parts = text.simplified().split(u' ');
  QDate d;
  QTime t(0, 0);
  if (parts.size() == 1) {
    if (!parseDate(parts[0], d)) {
      if (!parseTime(parts[0], t))
        return false;
      d = QDate(1899, 12, 30);   // a time alone sits on day zero of TDateTime
    }
  } else if (parts.size() != 2 || !parseDate(parts[0], d) || !parseTime(parts[1], t)) {
    return false;
  }
  value = QDateTime(d, t);
  return true;
}

QString formatDate(const QDate& d)
{
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString formatTime(const QTime& t)
{
  return t.isValid() ? t.toString(QStringLiteral("hh:mm:ss")) : QString();
}

} // namespace

bool parseIniInteger(const QString& text, int& value)
{
  QStringView s = QStringView(text).trimmed();
  bool negative = false;
  if (!s.isEmpty() && (s.front() == u'+' || s.front() == u'-')) {
    negative = s.front() == u'-';
    s = s.mid(1);
  }
  int base = 10;
  if (s.startsWith(u'$')) {
    base = 16;
    s = s.mid(1);
  } else if (s.size() > 2 && s.front() == u'0' && (s[1] == u'x' || s[1] == u'X')) {
    base = 16;
    s = s.mid(2);
  }
  if (s.isEmpty())
    return false;
  uint64_t acc = 0;
  for (QChar c : s) {
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c.unicode() - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c.unicode() - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c.unicode() - u'A' + 10;
    else
      return false;
    acc = acc * base + digit;
    if (acc > 0xFFFFFFFFull)
      return false;
  }
  if (base == 16) {
    // Hex is a 32-bit pattern: "$FFFFFFFF" is -1.
    const auto bits = static_cast<uint32_t>(acc);
    value = static_cast<int>(negative ? 0u - bits : bits);
    return true;
  }
  if (acc > (negative ? 2147483648ull : 2147483647ull))
    return false;
  value = static_cast<int>(negative ? -static_cast<int64_t>(acc) : static_cast<int64_t>(acc));
  return true;
}

bool parseIniFloat(const QString& text, double& value)
{
  QString s = text.trimmed();
  if (!s.contains(u'.'))
    s.replace(u',', u'.');
  static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
  if (!re.match(s).hasMatch())
    return false;
  bool ok = false;
  const double v = s.toDouble(&ok);
  if (!ok || !std::isfinite(v))
    return false;
  value = v;
  return true;
}

QString formatIniFloat(double value)
{
  if (std::isnan(value))
    return QStringLiteral("NAN");
  if (std::isinf(value))
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (value == 0)
    return QStringLiteral("0");
  // Fifteen significant digits, trailing zeros dropped; fixed notation while
  // the integer part fits in them and no more than four zeros follow the point
  // (0.0001 stays fixed, 0.00001 is 1E-5): the form config.ini stores floats in.
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  QString digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.')
      digits += QLatin1Char(*p);
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.endsWith(u'0'))
    digits.chop(1);

  QString out = value < 0 ? QStringLiteral("-") : QString();
  if (exponent < 15 && exponent >= -4) {
    if (exponent < 0) {
      out += QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    } else if (digits.size() <= exponent + 1) {
      out += digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
      out += digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    }
  } else {
    out += digits.left(1);
    if (digits.size() > 1)
      out += u'.' + digits.mid(1);
    out += u'E' + QString::number(exponent);
  }
  return out;
}

TIniFile::TIniFile(const QString& fileName)
  : fileName_(fileName)
{
}

QString TIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default) const
{
  QMutexLocker lock(&profileLock());
  const Profile p = Profile::load(fileName_);
  const Line* entry = p.findEntry(Section, Ident);
  return entry ? unquote(entry->value) : Default;
}

int TIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const
{
  return readTyped(*this, Section, Ident, Default, parseIniInteger);
}

bool TIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const
{
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString& Section, const QString& Ident, double Default) const
{
  return readTyped(*this, Section, Ident, Default, parseIniFloat);
}

QDate TIniFile::ReadDate(const QString& Section, const QString& Ident, const QDate& Default) const
{
  return readTyped(*this, Section, Ident, Default, parseDate);
}

QDateTime TIniFile::ReadDateTime(const QString& Section, const QString& Ident, const QDateTime& Default) const
{
  return readTyped(*this, Section, Ident, Default, parseDateTime);
}

QTime TIniFile::ReadTime(const QString& Section, const QString& Ident, const QTime& Default) const
{
  return readTyped(*this, Section, Ident, Default, parseTime);
}

void TIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
  QMutexLocker lock(&profileLock());
  Profile p = Profile::load(fileName_);
  p.setValue(Section, Ident, Value);
  p.save(fileName_);
}

void TIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value)
{
  WriteString(Section, Ident, QString::number(Value));
}

void TIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& Section, const QString& Ident, double Value)
{
  WriteString(Section, Ident, formatIniFloat(Value));
}

void TIniFile::WriteDate(const QString& Section, const QString& Ident, const QDate& Value)
{
  WriteString(Section, Ident, formatDate(Value));
}

void TIniFile::WriteDateTime(const QString& Section, const QString& Ident, const QDateTime& Value)
{
  QString text;
  if (Value.isValid()) {
    text = formatDate(Value.date());
    if (Value.time() != QTime(0, 0))
      text += u' ' + formatTime(Value.time());
  }
  WriteString(Section, Ident, text);
}

void TIniFile::WriteTime(const QString& Section, const QString& Ident, const QTime& Value)
{
  WriteString(Section, Ident, formatTime(Value));
}

void TIniFile::WriteText(const QString& Section, const QString& Ident, const QString& Value)
{
  if (hasLineBreak(Value))
    throw EIniFileException(QStringLiteral("[%1] %2: a line break cannot be stored in a one-line value").arg(Section, Ident));
  checkMappable(Section, Ident, Value);
  WriteString(Section, Ident, needsQuotes(Value) ? u'"' + Value + u'"' : Value);
}

void TIniFile::WriteMultiline(const QString& Section, const QString& Ident, const QString& Value)
{
  checkMappable(Section, Ident, Value);
  QMutexLocker lock(&profileLock());
  Profile p = Profile::load(fileName_);
  if (hasLineBreak(Value)) {
    p.setValue(Section, Ident, u'"' + escapeLines(Value) + u'"');
    p.setValue(Section, linesKey(Ident), QString::number(lineCount(Value)));
  } else {
    p.setValue(Section, Ident, needsQuotes(Value) ? u'"' + Value + u'"' : Value);
    p.removeKey(Section, linesKey(Ident));
  }
  p.save(fileName_);
}

QString TIniFile::ReadMultiline(const QString& Section, const QString& Ident, const QString& Default) const
{
  QMutexLocker lock(&profileLock());
  const Profile p = Profile::load(fileName_);
  const Line* entry = p.findEntry(Section, Ident);
  if (!entry)
    return Default;
  const QStringView v = entry->value;
  const Line* lines = p.findEntry(Section, linesKey(Ident));
  int count = 0;
  if (lines && v.size() >= 2 && v.front() == u'"' && v.back() == u'"' &&
      parseIniInteger(unquote(lines->value), count) && count > 1) {
    const QString text = unescapeLines(v.mid(1, v.size() - 2));
    if (lineCount(text) == count)
      return text;
  }
  return unquote(v);
}

bool TIniFile::SectionExists(const QString& Section) const
{
  QStringList keys;
  ReadSection(Section, keys);
  return !keys.isEmpty();
}

bool TIniFile::ValueExists(const QString& Section, const QString& Ident) const
{
  QStringList keys;
  ReadSection(Section, keys);
  return keys.contains(Ident, Qt::CaseInsensitive);
}

void TIniFile::ReadSection(const QString& Section, QStringList& Strings) const
{
  QMutexLocker lock(&profileLock());
  const Profile p = Profile::load(fileName_);
  Strings.clear();
  for (const Line* entry : p.entries(Section))
    Strings.append(entry->name.toString());
}

void TIniFile::ReadSections(QStringList& Strings) const
{
  QMutexLocker lock(&profileLock());
  Strings = Profile::load(fileName_).sections();
}

void TIniFile::ReadSectionValues(const QString& Section, QStringList& Strings) const
{
  QMutexLocker lock(&profileLock());
  const Profile p = Profile::load(fileName_);
  Strings.clear();
  // Each key with the value ReadString gives for it (the first of repeated keys).
  for (const Line* entry : p.entries(Section))
    Strings.append(entry->name.toString() + u'=' + unquote(p.findEntry(Section, entry->name)->value));
}

void TIniFile::EraseSection(const QString& Section)
{
  QMutexLocker lock(&profileLock());
  Profile p = Profile::load(fileName_);
  if (p.removeSection(Section))
    p.save(fileName_);
}

void TIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
  QMutexLocker lock(&profileLock());
  Profile p = Profile::load(fileName_);
  if (!p.removeKey(Section, Ident))
    return;
  try {
    p.save(fileName_);
  } catch (const EIniFileException&) {
    // DeleteKey reports nothing; its callers never check that a key went away.
  }
}

} // namespace ini
