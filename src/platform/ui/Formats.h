#pragma once
// Number and date formatting with the pattern language of the stored formats and
// report templates ("#,##0.00", "dd/mm/yyyy hh:nn:ss") and the
// es-MX conventions ("," thousands, "." decimals, "$", Spanish names), whatever
// the locale of the machine we run on.
#include "platform/money/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

namespace ui {

// The fixed format settings of the program.
inline constexpr QChar kDecimalSeparator = u'.';
inline constexpr QChar kThousandSeparator = u',';
inline constexpr QChar kDateSeparator = u'/';
inline constexpr QChar kTimeSeparator = u':';
QString CurrencyString();          // "$"
QString ShortDateFormat();         // "dd/mm/yyyy"
QString LongTimeFormat();          // "hh:nn:ss"

// Spanish names, lower case as es-MX writes them: month 1..12, day of week 1..7
// with 1 = Sunday (domingo).
QString LongMonthName(int month);  // "enero"
QString ShortMonthName(int month); // "ene"
QString LongDayName(int day);      // "domingo"
QString ShortDayName(int day);     // "dom"

// Number patterns: "0" digit or zero, "#" digit or nothing, "." decimal point,
// "," thousands grouping, '...' / "..." literal text, anything else literal;
// up to three sections "positive;negative;zero" (an empty or missing section
// falls back to the first, which then shows a leading "-" for negatives).
// Rounds half away from zero at the shown decimals. An empty pattern gives the
// general form (FloatToStr / CurrToStr). Exponent forms (E+00) are not supported.
//
// FormatFloat reads the double at 15 significant digits first (how doubles are
// shown everywhere else), so 1.005 and 2.675 round up like the decimals they stand for.
QString FormatFloat(const QString& pattern, double value);
// Exact: works on the ten-thousandths, never through a double.
QString FormatCurr(const QString& pattern, money::Currency value);

// Shortest general form at 15 significant digits: 500, 1500.5, 0.0001, 1E-5, 1E15.
QString FloatToStr(double value);
// Up to four decimals, trailing zeros dropped: 12.5, -0.0001, 3.
QString CurrToStr(money::Currency value);

// Date patterns: d dd ddd dddd ddddd (short date) dddddd (long date), m mm mmm mmmm,
// yy yyyy, h hh, n nn, s ss, z zzz, am/pm a/p ampm (and their upper case, which
// switch h to the 12-hour clock), c (date and, when not midnight, time), t tt,
// "/" and ":" as the date and time separators, '...' / "..." literal text.
// "m" or "mm" right after an h/hh token means minutes ("hh:mm:ss").
// An invalid date-time gives an empty text.
QString FormatDateTime(const QString& pattern, const QDateTime& value);
QString FormatDateTime(const QString& pattern, const QDate& value);   // at midnight
QString FormatDateTime(const QString& pattern, const QTime& value);   // date part unused

// Values for SQL text, without the surrounding quotes (the caller adds them).
QString SqlDate(const QDate& date);                 // "mm/dd/yyyy"
QString SqlTimestamp(const QDateTime& dateTime);    // "mm/dd/yyyy hh:nn:ss"
QString SqlTime(const QTime& time);                 // "hh:nn:ss"
// "." as decimal separator, no grouping, no exponent: 1234.5, -0.25, 0.00001.
QString SqlNumber(double value);
QString SqlNumber(money::Currency value);           // same as CurrToStr

// Reading numbers typed the es-MX way: "1,234.50" or "1234.5", blanks around,
// optional sign. Thousands commas must group by three ("12,5" does not read).
// Float text may carry an exponent ("1.5E3"); money text may not.
std::optional<double> TryStrToFloat(const QString& text);
std::optional<money::Currency> TryStrToCurr(const QString& text);
double StrToFloatDef(const QString& text, double def);
money::Currency StrToCurrDef(const QString& text, money::Currency def);

} // namespace ui
