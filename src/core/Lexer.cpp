/*
 * Splits a search text into tokens through a table of routines indexed by character code, then
 * turns the tokens into words. Feed resets the scan; Next reads one token, leaving its limits in
 * fTokenPos and Run and its kind in fTokenID. Parse works with one token of lookahead through Lee:
 * it holds a word, reads what follows and decides from that. Palabras runs the sequence for
 * callers, and Feed must come before Parse.
 */
#include "core/Lexer.h"

namespace Lexer {

namespace {

bool IsSpaceChar(char16_t c)
{
  // Breaks (10 and 13) are left out because they have their own routine, and 0 because the loop in
  // SpaceProc must stop at the end of the text.
  return (c >= 1 && c <= 9) || c == 11 || c == 12 || (c >= 14 && c <= 32);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Letters of an identifier: plain ASCII letters, the underscore and the Ñ
// (Latin-1 209 and 241); accented vowels are not among them.
bool IsIdentStart(char16_t c)
{
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == 209 ||
         c == 241;
}

} // namespace

TSimpleLexer::TSimpleLexer() { MakeMethodTables(); }

void TSimpleLexer::MakeMethodTables()
{
  // Every slot gets a routine, so Next can call through the table for each code up to 255 without
  // testing for null.
  for (int c = 0; c < 256; ++c) {
    const auto ch = static_cast<char16_t>(c);
    if (c == 0)
      fProcTable[c] = &TSimpleLexer::NullProc;
    else if (c == 10 || c == 13)
      fProcTable[c] = &TSimpleLexer::LineBreakProc;
    else if (IsSpaceChar(ch))
      fProcTable[c] = &TSimpleLexer::SpaceProc;
    else if (c == ',')
      fProcTable[c] = &TSimpleLexer::CommaProc;
    else if (c == '-')
      fProcTable[c] = &TSimpleLexer::MinusProc;
    else if (c == '.')
      fProcTable[c] = &TSimpleLexer::PointProc;
    else if (IsDigit(ch))
      fProcTable[c] = &TSimpleLexer::NumberProc;
    else if (c == '<')
      fProcTable[c] = &TSimpleLexer::ExactPhraseProc;
    else if (IsIdentStart(ch))
      fProcTable[c] = &TSimpleLexer::IdentProc;
    else
      fProcTable[c] = &TSimpleLexer::UnknownProc;
  }
}

void TSimpleLexer::Feed(const QString& S)
{
  pSource = S;
  fLineLen = S.length();
  Run = 0;
  fTokenPos = 0;
  FLineNo = 1;
  fOffset = 1;
  fRunOffset = 0;
  // No token is current until the first Next. fIgnoreSpaces is not reset here.
  fTokenID = tkNull;
}

char16_t TSimpleLexer::Ch(int i) const
{
  return i >= 0 && i < fLineLen ? pSource.at(i).unicode() : char16_t(0);
}

void TSimpleLexer::Next()
{
  fTokenPos = Run;
  // Columns count from 1: in "ab", line feed, "cd", the break leaves fRunOffset at 3, so "cd" at
  // position 3 gets column 1.
  fOffset = Run - fRunOffset + 1;
  const char16_t c = Ch(Run);
  // Characters above 255 have no slot; this test keeps the index inside the table.
  if (c > 255)
    UnknownProc();
  else
    (this->*fProcTable[c])();
}

QString TSimpleLexer::GetToken() const { return pSource.mid(fTokenPos, Run - fTokenPos); }

// Run stays put, so further calls of Next at the end keep giving tkNull with an empty token.
void TSimpleLexer::NullProc() { fTokenID = tkNull; }

void TSimpleLexer::SpaceProc()
{
  fTokenID = tkSpace;
  while (IsSpaceChar(Ch(Run)))
    ++Run;
  // The space token is replaced by the one after it; the nested Next also moves fTokenPos.
  if (fIgnoreSpaces)
    Next();
}

// A line break is not a token of its own: it only moves the line count, and
// the kind of the previous token stays in place.
void TSimpleLexer::LineBreakProc()
{
  // A CR LF pair is one break, so the line count rises once.
  if (Ch(Run) == 13 && Ch(Run + 1) == 10)
    Run += 2;
  else
    ++Run;
  ++FLineNo;
  fOffset = 1;
  fRunOffset = Run;
}

void TSimpleLexer::CommaProc()
{
  fTokenID = tkComma;
  ++Run;
}

void TSimpleLexer::MinusProc()
{
  fTokenID = tkSymbol;
  ++Run;
}

void TSimpleLexer::PointProc()
{
  fTokenID = tkSymbol;
  ++Run;
  // Two dots make one symbol; a third dot starts another.
  if (Ch(Run) == u'.')
    ++Run;
}

void TSimpleLexer::NumberProc()
{
  fTokenID = tkNumber;
  ++Run;
  while (IsDigit(Ch(Run)) || Ch(Run) == u'.')
    ++Run;
}

void TSimpleLexer::ExactPhraseProc()
{
  fTokenID = tkExactPhrase;
  ++Run;
  // The closing > belongs to the token; an unclosed phrase stops before the break or at the end of
  // the text.
  for (char16_t c = Ch(Run); c != 0 && c != 10 && c != 13; c = Ch(Run)) {
    ++Run;
    if (c == u'>')
      break;
  }
}

void TSimpleLexer::IdentProc()
{
  fTokenID = tkIdentifier;
  ++Run;
  // Digits may continue an identifier but not start it: "A1" is one token, "1A" is a number and an
  // identifier.
  while (IsIdentStart(Ch(Run)) || IsDigit(Ch(Run)))
    ++Run;
}

void TSimpleLexer::UnknownProc()
{
  fTokenID = tkUnknown;
  ++Run;
}

void TSimpleLexerArt::Lee()
{
  Next();
  // A break is recognised by its first character, since its kind is stale. The end token is empty
  // (fTokenPos equals Run) and leaves the loop.
  while (fTokenPos < Run && (Ch(fTokenPos) == 10 || Ch(fTokenPos) == 13)) {
    fTokenID = tkSpace;
    if (!fIgnoreSpaces)
      break;
    Next();
  }
}

bool TSimpleLexerArt::AfterComma()
{
  if (fTokenID == tkNumber)
    return true; // the loop adds it
  if (fTokenID == tkSpace) {
    Lee();
    return true;
  }
  return false;
}

int TSimpleLexerArt::AfterSymbol(int wordLength)
{
  if (fTokenID != tkNumber)
    return 4;
  // Lengths are compared in characters: after "ABC-", "123" passes (3 and 3) and "12" answers 1.
  if (GetToken().length() != wordLength)
    return 1;
  Lee();
  if (fTokenID == tkComma) {
    Lee();
    if (!AfterComma())
      return 4;
  }
  return 0;
}

bool TSimpleLexerArt::Parse(QStringList& StringList, int& Error)
{
  Error = 0;
  Lee();
  while (fTokenID != tkNull) {
    switch (fTokenID) {
    case tkExactPhrase: {
      QString word = GetToken();
      if (word.startsWith(u'<'))
        word.remove(0, 1);
      if (word.endsWith(u'>'))
        word.chop(1);
      StringList.append(word);
      Lee();
      break;
    }
    case tkSymbol:
    case tkSpace:
      Lee();
      break;
    case tkNumber: {
      QString word = GetToken();
      Lee();
      // Only an identifier touching the number is joined; in "100 X" a space token comes between,
      // and two words result.
      if (fTokenID == tkIdentifier) { // 100X is one word
        word += GetToken();
        Lee();
      }
      StringList.append(word);
      break;
    }
    case tkIdentifier: {
      const QString W = GetToken();
      Lee();
      switch (fTokenID) {
      case tkNull:
        StringList.append(W);
        return false;
      case tkComma:
        StringList.append(W);
        Lee();
        if (!AfterComma()) {
          Error = 4;
          return true;
        }
        break;
      case tkSymbol: {
        StringList.append(W + GetToken());
        Lee();
        if (const int e = AfterSymbol(W.length())) {
          Error = e;
          return true;
        }
        break;
      }
      // Here the word is stored without the symbol. "ABC -123" passes the length check, but "ABC -
      // 123" gives error 4, because a space follows the symbol instead of a number.
      case tkSpace:
        StringList.append(W);
        Lee();
        if (fTokenID == tkNull)
          return false;
        if (fTokenID == tkComma) {
          Lee();
          if (!AfterComma()) {
            Error = 4;
            return true;
          }
        } else if (fTokenID == tkSymbol) {
          Lee();
          if (const int e = AfterSymbol(W.length())) {
            Error = e;
            return true;
          }
        }
        break;
      default:
        // The word is dropped and the token read is handled by the loop.
        break;
      }
      break;
    }
    default:
      // Reached by characters without a routine of their own, such as accented vowels, and by a
      // comma after a plain number: "5,6" stores "5" and stops here.
      Error = 4;
      return true;
    }
  }
  return false;
}

QStringList Palabras(const QString& Texto, int& Error) {
  TSimpleLexerArt lexer;
  lexer.Feed(Texto);
  QStringList palabras;
  if (!lexer.Parse(palabras, Error)) Error = 0;
  return palabras;
}

QString MensajeError(int Error) {
  switch (Error) {
  case 1: return QStringLiteral("La longitud de los rangos es diferente.");
  case 2: return QStringLiteral("El numero de la derecha no puede ser mayor que el de la izq.");
  case 3: return QStringLiteral("Caracteres no válidos.");
  case 4: return QStringLiteral("Se esperaba un número.");
  default: return QStringLiteral("Error desconocido.");
  }
}

} // namespace Lexer
