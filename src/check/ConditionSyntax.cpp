#include "ConditionSyntax.h"

#include <algorithm>
#include <cstring>

namespace {

enum class Token { kEnd, kOpen, kClose, kOperator, kNot, kLogical, kName, kSymbol, kInteger, kText, kBad };

struct Lexeme {
  Token token = Token::kEnd;
  std::string text;
};

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Wine's installer takes '-' and '#' inside a name too ("A-B"), and reads an integer as the
// digits and minus signs that follow a digit or a minus sign ("-3", and "3-" as 3).
bool IsNameCharacter(char c) { return IsLetter(c) || IsDigit(c) || c == '.' || c == '-' || c == '#'; }
bool IsIntegerCharacter(char c) { return IsDigit(c) || c == '-'; }

bool IsLogicalWord(const std::string& word);
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool SameWord(const std::string& word, const char* keyword) {
  if (word.size() != std::strlen(keyword)) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != keyword[i]) return false;
  }
  return true;
}

bool IsLogicalWord(const std::string& word) {
  return SameWord(word, "AND") || SameWord(word, "OR") || SameWord(word, "XOR") || SameWord(word, "EQV") ||
         SameWord(word, "IMP");
}

// The condition's words, left to right; a kBad lexeme carries why and ends the list.
std::vector<Lexeme> Lex(const std::string& text) {
  std::vector<Lexeme> lexemes;
  std::size_t at = 0;
  auto add = [&](Token token, std::size_t from) { lexemes.push_back({token, text.substr(from, at - from)}); };
  while (true) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size()) break;
    const std::size_t from = at;
    const char c = text[at];
    if (c == '(' || c == ')') {
      ++at;
      add(c == '(' ? Token::kOpen : Token::kClose, from);
    } else if (c == '"') {
      const std::size_t close = text.find('"', at + 1);
      if (close == std::string::npos) {
        lexemes.push_back({Token::kBad, "a text in quotes that does not end"});
        return lexemes;
      }
      at = close + 1;
      add(Token::kText, from);
    } else if (IsIntegerCharacter(c)) {
      // A word right after it is a word of its own: "-3and" is -3 AND.
      while (at < text.size() && IsIntegerCharacter(text[at])) ++at;
      add(Token::kInteger, from);
    } else if (IsLetter(c)) {
      while (at < text.size() && IsNameCharacter(text[at])) ++at;
      const std::string word = text.substr(from, at - from);
      if (SameWord(word, "NOT"))
        add(Token::kNot, from);
      else if (IsLogicalWord(word))
        add(Token::kLogical, from);
      else
        add(Token::kName, from);
    } else if (std::strchr("%$?&!", c)) {
      // The installer takes a blank between the mark and its name too ("& Feature").
      ++at;
      while (at < text.size() && IsBlank(text[at])) ++at;
      const std::size_t name = at;
      while (at < text.size() && IsNameCharacter(text[at])) ++at;
      const std::string word = text.substr(name, at - name);
      if (word.empty() || !IsLetter(word[0]) || SameWord(word, "NOT") || IsLogicalWord(word)) {
        lexemes.push_back({Token::kBad, std::string("'") + c + "' names no property, component or feature after it"});
        return lexemes;
      }
      add(Token::kSymbol, from);
    } else if (std::strchr("~=<>", c)) {
      if (c == '~') ++at;
      static const char* const kOperators[] = {"<>", "<=", ">=", "><", "<<", ">>", "=", "<", ">"};
      const char* found = nullptr;
      for (const char* op : kOperators)
        if (text.compare(at, std::strlen(op), op) == 0) {
          found = op;
          break;
        }
      if (!found) {
        lexemes.push_back({Token::kBad, "'~' stands before a comparison only (~= ~<> ~>< ...)"});
        return lexemes;
      }
      at += std::strlen(found);
      add(Token::kOperator, from);
    } else {
      lexemes.push_back({Token::kBad, std::string("'") + c + "' is no part of a condition"});
      return lexemes;
    }
  }
  lexemes.push_back({Token::kEnd, ""});
  return lexemes;
}

// Recursive descent over the lexemes; the first fault stops it.
class Parser {
 public:
  explicit Parser(const std::vector<Lexeme>& lexemes) : lexemes_(lexemes) {}

  ConditionSyntax Read() {
    ConditionSyntax syntax;
    if (Peek().token == Token::kBad) return Failed(Peek().text);
    if (Peek().token == Token::kEnd) {
      syntax.parses = true;
      return syntax;
    }
    if (!Expression()) return Failed(reason_);
    if (Peek().token != Token::kEnd) return Failed(Unexpected("after a whole condition"));
    syntax.parses = true;
    syntax.properties = names_;
    return syntax;
  }

 private:
  const Lexeme& Peek() const { return lexemes_[at_]; }
  void Next() {
    if (Peek().token != Token::kEnd && Peek().token != Token::kBad) ++at_;
  }
  ConditionSyntax Failed(const std::string& reason) const {
    ConditionSyntax syntax;
    syntax.reason = reason;
    return syntax;
  }
  std::string Unexpected(const char* where) const {
    if (Peek().token == Token::kBad) return Peek().text;
    if (Peek().token == Token::kEnd) return std::string("the condition ends ") + where;
    return "'" + Peek().text + "' " + where;
  }
  bool Fail(const char* where) {
    reason_ = Unexpected(where);
    return false;
  }

  // Terms joined by the logical words; which joins first does not change what parses.
  bool Expression() {
    if (!Negation()) return false;
    while (Peek().token == Token::kLogical) {
      Next();
      if (!Negation()) return false;
    }
    return true;
  }
  bool Negation() {
    if (Peek().token == Token::kNot) {
      Next();
      return Negation();
    }
    return Term();
  }
  bool Term() {
    if (Peek().token == Token::kOpen) {
      Next();
      if (!Expression()) return false;
      if (Peek().token != Token::kClose) return Fail("where ')' was to close '('");
      Next();
      return true;
    }
    if (!Value("where a value was expected")) return false;
    if (Peek().token != Token::kOperator) return true;
    Next();
    return Value("where a value was to follow the comparison");
  }
  bool Value(const char* where) {
    switch (Peek().token) {
      case Token::kName:
        if (std::find(names_.begin(), names_.end(), Peek().text) == names_.end()) names_.push_back(Peek().text);
        Next();
        return true;
      case Token::kSymbol:
      case Token::kInteger:
      case Token::kText:
        Next();
        return true;
      default:
        return Fail(where);
    }
  }

  const std::vector<Lexeme>& lexemes_;
  std::size_t at_ = 0;
  std::string reason_;
  std::vector<std::string> names_;
};

}  // namespace

ConditionSyntax ReadCondition(const std::string& condition) {
  const std::vector<Lexeme> lexemes = Lex(condition);
  return Parser(lexemes).Read();
}
