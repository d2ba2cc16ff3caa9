/*
 * Turns C++ source text into SQL that can be examined, working on tokens and not on a real parse.
 * One function cuts the source into tokens, dropping blanks and comments. The scan then walks that
 * list with one forward index, and each statement it finds consumes the tokens it covers. Operands
 * between literals are collected as token lists, tried first as a conditional of literals and then
 * as a known call, and otherwise recorded as unknown. Calls share only constant tables and the
 * compiled pattern.
 */
#include "SqlSourceTexts.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <regex>

namespace {

struct Token {
  enum Kind { kString, kChar, kOther } kind;
  std::string text;  // a literal's value, or the token as written
  // Byte position in the source, from which the scan counts line breaks to give a line number.
  std::size_t offset;
};

// The cast matters: isalnum is undefined for negative values, which bytes above 127 become where
// char is signed.
bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A string literal starting at i (after an optional encoding prefix): its value and its end.
bool ReadString(const std::string& s, std::size_t i, std::string& value, std::size_t& end) {
  std::size_t p = i;
  // The first match wins, so "u8" must come before "u"; otherwise the 8 would be left in front of
  // the quote and the literal missed.
  for (const char* prefix : {"u8", "u", "U", "L"}) {
    if (s.compare(p, std::strlen(prefix), prefix) == 0) {
      p += std::strlen(prefix);
      break;
    }
  }
  if (p < s.size() && s[p] == 'R' && p + 1 < s.size() && s[p + 1] == '"') {
    const std::size_t open = s.find('(', p + 2);
    if (open == std::string::npos) return false;
    // The delimiter is part of the terminator: R"x(a)"b)x" ends at )x", so its value is a)"b.
    const std::string close = ")" + s.substr(p + 2, open - p - 2) + "\"";
    const std::size_t stop = s.find(close, open + 1);
    if (stop == std::string::npos) return false;
    value = s.substr(open + 1, stop - open - 1);
    end = stop + close.size();
    return true;
  }
  if (p >= s.size() || s[p] != '"') return false;
  value.clear();
  for (++p; p < s.size() && s[p] != '"'; ++p) {
    if (s[p] != '\\') {
      value += s[p];
      continue;
    }
    // Stepping onto the escaped character here keeps an escaped quote from ending the loop.
    const char e = s[++p];
    switch (e) {
      case 'n': value += '\n'; break;
      case 'r': value += '\r'; break;
      case 't': value += '\t'; break;
      case '0': value += '\0'; break;
      default: value += e; break;
    }
  }
  end = p + 1;
  return true;
}

std::vector<Token> Tokenize(const std::string& s) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string::npos) break;
    } else if (s.compare(i, 2, "/*") == 0) {
      i = s.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (c == '\'') {
      std::size_t p = i + 1;
      while (p < s.size() && s[p] != '\'') p += s[p] == '\\' ? 2 : 1;
      tokens.push_back({Token::kChar, s.substr(i, p + 1 - i), i});
      i = p + 1;
    } else if (std::string value; (c == '"' || c == 'u' || c == 'U' || c == 'L' || c == 'R') &&
                                  [&] {
                                    std::size_t end;
                                    // An identifier such as "update" or "List" also gets here by
                                    // its first letter. It fails without touching i or the tokens,
                                    // so the identifier branch below takes it.
                                    if (!ReadString(s, i, value, end)) return false;
                                    tokens.push_back({Token::kString, value, i});
                                    i = end;
                                    return true;
                                  }()) {
    } else if (IdentifierChar(c)) {
      std::size_t p = i;
      while (p < s.size() && IdentifierChar(s[p])) ++p;
      tokens.push_back({Token::kOther, s.substr(i, p - i), i});
      i = p;
    } else {
      // Pairs stay whole because the scan gives their single characters a meaning: "+" joins
      // operands and ":" ends one, so "a += b" must not look like a join nor "a::b" be cut in two.
      const bool pair = s.compare(i, 2, "::") == 0 || s.compare(i, 2, "->") == 0 || s.compare(i, 2, "+=") == 0 ||
                        s.compare(i, 2, "==") == 0 || s.compare(i, 2, "<<") == 0;
      tokens.push_back({Token::kOther, s.substr(i, pair ? 2 : 1), i});
      i += pair ? 2 : 1;
    }
  }
  return tokens;
}

// The kind is checked too, so a literal whose value is "+" or "(" is never taken for punctuation.
bool Is(const Token& t, const char* text) { return t.kind == Token::kOther && t.text == text; }

// The first branch of an operand "(condition ? literals : literals)" whose branches are literals;
// false for any other operand.
bool FirstLiteralBranch(const std::vector<Token>& operand, std::string& text) {
  if (operand.size() < 5 || !Is(operand.front(), "(") || !Is(operand.back(), ")")) return false;
  std::size_t k = 1;
  int depth = 0;
  // Only a "?" outside inner brackets counts: in (f(a ? b : c) ? "x" : "y") the one inside f is
  // passed over.
  for (; k + 1 < operand.size(); ++k) {
    if (Is(operand[k], "(")) ++depth;
    if (Is(operand[k], ")")) --depth;
    if (depth == 0 && Is(operand[k], "?")) break;
  }
  text.clear();
  std::size_t m = k + 1;
  for (; m + 1 < operand.size() && operand[m].kind == Token::kString; ++m) text += operand[m].text;
  // The order of the tests matters. Without a "?", m equals operand.size(), and the first test
  // returns before operand[m] is read.
  if (m == k + 1 || !Is(operand[m], ":")) return false;
  for (++m; m + 1 < operand.size(); ++m)
    if (operand[m].kind != Token::kString) return false;
  return true;
}

// The value a run-time operand stands for, by the function that makes it; "" when unknown.
std::string OperandValue(const std::vector<Token>& operand) {
  // A call, its name maybe qualified: name ( ...
  std::string name;
  // Only leading names and "::" are walked, the last name before the bracket winning:
  // a::StrToSQL(x) gives StrToSQL, while p.StrToSQL(x) stops at the dot and stays unknown.
  for (std::size_t k = 0; k + 1 < operand.size(); ++k) {
    const Token& t = operand[k];
    if (t.kind != Token::kOther || !(IdentifierChar(t.text[0]) || t.text == "::")) break;
    if (Is(operand[k + 1], "(")) {
      name = t.text;
      break;
    }
  }
  static const char* const texts[] = {"StrToSQL", "QuotedStr", "AnsiQuotedStr"};
  static const char* const numbers[] = {"IntToSQL", "IntToStr", "FloatToSQL", "FloatToStr", "FormatFloat"};
  for (const char* f : texts)
    if (name == f) return "'0'";
  for (const char* f : numbers)
    if (name == f) return "0";
  if (name == "DateToSQL" || name == "DateTimeToSQL") return "'2024-01-01'";
  if (name == "CondicaoEmpresa") return "EMP_Codigo='01'";
  return "";
}

}  // namespace

std::vector<SqlSourceText> ScanSqlTexts(const std::string& file, const std::string& source) {
  // Something must follow the verb and a blank, so a lone "Delete" used as a caption is no
  // statement.
  static const std::regex verb(R"(^\s*(select|insert|update|delete|merge)\s+\S)", std::regex::icase);
  const std::vector<Token> tokens = Tokenize(source);
  std::vector<SqlSourceText> texts;
  std::size_t i = 0;
  while (i < tokens.size()) {
    // A literal after another literal or a "+" continues an expression, so it never opens a text
    // of its own.
    const bool head = tokens[i].kind == Token::kString &&
                      (i == 0 || (tokens[i - 1].kind != Token::kString && !Is(tokens[i - 1], "+")));
    // String(u"select ...") + ...: the closing bracket of the conversion does not end the text.
    const bool converted = head && i >= 2 && Is(tokens[i - 1], "(") && Is(tokens[i - 2], "String");
    if (!head || !std::regex_search(tokens[i].text, verb)) {
      ++i;
      continue;
    }
    SqlSourceText text;
    text.file = file;
    text.line = 1 + static_cast<int>(std::count(source.begin(), source.begin() + tokens[i].offset, '\n'));
    std::size_t j = i;
    while (j < tokens.size()) {
      if (tokens[j].kind == Token::kString) {
        text.sql += tokens[j].text;
        text.literal += tokens[j].text + " ";
        ++j;
        continue;
      }
      // The bracket is skipped at most once: after that, the tokens since i are no longer all
      // literals, and a later ")" ends the text.
      if (converted && Is(tokens[j], ")") && j + 1 < tokens.size() && Is(tokens[j + 1], "+") &&
          std::all_of(tokens.begin() + i, tokens.begin() + j, [](const Token& t) { return t.kind == Token::kString; }))
        ++j;
      if (!Is(tokens[j], "+") || j + 1 >= tokens.size()) break;
      ++j;
      if (tokens[j].kind == Token::kString) continue;
      // One operand: up to the next "+", ",", ";" or closing bracket outside brackets.
      std::vector<Token> operand;
      int depth = 0;
      for (; j < tokens.size(); ++j) {
        const Token& t = tokens[j];
        if (Is(t, "(") || Is(t, "[") || Is(t, "{")) {
          ++depth;
        } else if (Is(t, ")") || Is(t, "]") || Is(t, "}")) {
          // This bracket belongs to the enclosing call: in Run("select " + x) the operand is x,
          // and the ")" then ends the text.
          if (depth == 0) break;
          --depth;
        } else if (depth == 0 && (Is(t, "+") || Is(t, ",") || Is(t, ";") || Is(t, "?") || Is(t, ":"))) {
          break;
        }
        operand.push_back(t);
      }
      std::string branch;
      if (FirstLiteralBranch(operand, branch)) {
        text.sql += branch;
        text.literal += branch + " ";
        continue;
      }
      const std::string value = OperandValue(operand);
      if (value.empty()) {
        std::string written;
        for (const Token& t : operand) written += (written.empty() ? "" : " ") + t.text;
        text.unknownOperands.push_back(written);
        text.sql += " null ";
      } else {
        // Blanks keep the value apart from its neighbours: "where N = " + IntToStr(n) + "and"
        // becomes "where N =  0 and". The literal field gets nothing from the operand.
        text.sql += " " + value + " ";
      }
    }
    texts.push_back(std::move(text));
    // Resuming at the token that ended the text means literals inside its operands are not scanned
    // as statements themselves.
    i = j > i ? j : i + 1;
  }
  return texts;
}
