#pragma once
// Tokenizer for the search texts typed in the article searches. Parse turns
// a text into the words that each become one LIKE condition; it also checks
// the "word-number" pattern (ABC-123) and reports errors by code; MensajeError
// gives the text of each code, for the caller to show as it shows errors.
#include <QString>
#include <QStringList>

#include <array>

namespace Lexer {

enum TtkTokenKind {
  tkComma,
  tkComment,
  tkData,
  tkIdentifier,
  tkKey,
  tkNull,
  tkNumber,
  tkSpace,
  tkString,
  tkSymbol,
  tkUnknown,
  tk2Point,
  tkPseudoOp,
  tkAcc,
  tkError,
  tkRoba,
  tkDptr,
  tkRi,
  tkExactPhrase
};

class TSimpleLexer {
public:
  TSimpleLexer();
  virtual ~TSimpleLexer() = default;

  void Feed(const QString& S);
  void Next();

  QString GetToken() const;
  TtkTokenKind TokenID() const { return fTokenID; }
  int GetLineNo() const { return FLineNo; }
  int GetOffset() const { return fOffset; }

  bool IgnoreSpaces() const { return fIgnoreSpaces; }
  void SetIgnoreSpaces(bool value) { fIgnoreSpaces = value; }

  // Adds the words of the fed text to StringList; false when the whole text
  // was read, true with Error set when it stopped at an error.
  virtual bool Parse(QStringList& StringList, int& Error) = 0;

protected:
  using TProc = void (TSimpleLexer::*)();

  // Character at i; the text ends with a zero character, as the scanning
  // routines expect.
  char16_t Ch(int i) const;

  QString pSource;
  int fLineLen = 0;
  int Run = 0;
  int fTokenPos = 0;
  int FLineNo = 1;
  int fOffset = 1;
  int fRunOffset = 0;
  TtkTokenKind fTokenID = tkNull;
  std::array<TProc, 256> fProcTable{};
  bool fIgnoreSpaces = false;

private:
  void MakeMethodTables();
  void NullProc();
  void SpaceProc();
  void LineBreakProc();
  void CommaProc();
  void MinusProc();
  void PointProc();
  void NumberProc();
  void ExactPhraseProc();
  void IdentProc();
  void UnknownProc();
};

class TSimpleLexerArt : public TSimpleLexer {
public:
  bool Parse(QStringList& StringList, int& Error) override;

private:
  // Next, with a line break read as a space: the tokenizer leaves a break the kind of the
  // token before it, and a text pasted into a search box (a spreadsheet cell ends with a
  // break) would have its last word read twice or a break taken for a word.
  void Lee();
  // After a comma only a number (which the parse then reads) or a space may
  // follow; answers false for anything else.
  bool AfterComma();
  // After "word-" a number of the word's length must follow; answers the
  // error code, 0 when the pattern holds.
  int AfterSymbol(int wordLength);
};

// The words of a search text as TSimpleLexerArt parses them; Error is 0 when the whole text
// was read, else the code of the error it stopped at (the words before it are returned).
QStringList Palabras(const QString& Texto, int& Error);

// The message a search shows for an error code of Parse: 1 "La longitud de los rangos es
// diferente.", 2 "El numero de la derecha no puede ser mayor que el de la izq.",
// 3 "Caracteres no válidos.", 4 "Se esperaba un número.", any other "Error desconocido.".
QString MensajeError(int Error);

} // namespace Lexer
