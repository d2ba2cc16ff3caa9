/*
 * Splits SELECT statements into clause texts and select items, and joins the clause texts back
 * into a statement. ParseSql walks the characters once, completes a token at each separator
 * outside quotes, lets SwitchFor decide whether it opens a clause, and stores the text gathered so
 * far in the current TSqlNode. FindMainTable then reads the finished FROM texts. Sql() uses only
 * the clause texts, so edits to the item list do not reach the statement.
 */
#include "framework/backend/VtSQLParser.h"

#include "platform/Exceptions.h"
#include "platform/Strings.h"

namespace {

// The dot, % and | are not separators, so "T.A" and "||" stay whole tokens; FieldName and
// FieldOwner rely on that.
bool IsSeparator(Char c) {
  switch (c) {
    case u'\n': case u'\r': case u' ': case u'!': case u'(': case u')': case u'*': case u'+':
    case u',': case u'-': case u'/': case u';': case u'<': case u'=': case u'>':
      return true;
    default:
      return false;
  }
}

bool IsOperator(Char c) {
  switch (c) {
    case u'!': case u'*': case u'+': case u'-': case u'/': case u'<': case u'=': case u'>':
      return true;
    default:
      return false;
  }
}

bool IsBreakOrBlank(Char c) { return c == u'\n' || c == u'\r' || c == u' '; }

// Words and separators one blank apart, operators glued ("<" then "=" give "<=").
void AppendPiece(String& text, StringView piece) {
  if (piece.empty()) return;
  if (text.empty()) {
    text = piece;
    return;
  }
  // Both ends must be operators to be glued: "A<=1" arrives as A, <, =, 1 and becomes "A <= 1".
  if (!(IsOperator(text.back()) && IsOperator(piece.front()))) text += u' ';
  text += piece;
}

enum class Clause { None, Select, From, Where, Group, Plan, Order };

// The clause a keyword switches to from the current one, or None when it does not switch.
Clause SwitchFor(Clause current, StringView token) {
  auto is = [&](StringView k) { return SameText(token, k); };
  // The cases fall through because the clauses in between may be absent: From accepts WHERE,
  // GROUP, PLAN and ORDER, Group only PLAN and ORDER. There is no way back, and a word such as
  // HAVING stays in the current clause's text.
  switch (current) {
    case Clause::None:
      return is(u"SELECT") ? Clause::Select : Clause::None;
    case Clause::Select:
      return is(u"FROM") ? Clause::From : Clause::None;
    case Clause::From:
      if (is(u"WHERE")) return Clause::Where;
      [[fallthrough]];
    case Clause::Where:
      if (is(u"GROUP")) return Clause::Group;
      [[fallthrough]];
    case Clause::Group:
      if (is(u"PLAN")) return Clause::Plan;
      [[fallthrough]];
    case Clause::Plan:
      if (is(u"ORDER")) return Clause::Order;
      return Clause::None;
    case Clause::Order:
      return Clause::None;
  }
  return Clause::None;
}

bool AllDigits(StringView s) {
  if (s.empty()) return false;
  for (Char c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

bool NameLike(StringView t) {
  if (t.empty()) return false;
  if (t.front() == u'\'' || t.front() == u'"' || t.front() == u'(') return false;
  if (t.back() == u')') return false;
  return !AllDigits(t);
}

// Tokens of a select item: quoted runs whole; separators other than blanks and line breaks
// are tokens of their own.
std::vector<String> ItemTokens(StringView item) {
  std::vector<String> tokens;
  String token;
  bool inSingle = false, inDouble = false;
  auto flush = [&] {
    if (!token.empty()) tokens.push_back(std::move(token));
    token.clear();
  };
  for (Char c : item) {
    // A quote of the other kind is plain text inside a run. A doubled quote, as in 'it''s', closes
    // and reopens the run within the same token.
    if (c == u'\'' && !inDouble) inSingle = !inSingle;
    else if (c == u'"' && !inSingle) inDouble = !inDouble;
    if (inSingle || inDouble || !IsSeparator(c)) {
      token += c;
      continue;
    }
    flush();
    if (!IsBreakOrBlank(c)) tokens.emplace_back(1, c);
  }
  flush();
  return tokens;
}

String PartBeforeDot(const String& token) {
  auto dot = token.find(u'.');
  if (dot == String::npos) return String();
  String part = token.substr(0, dot);
  return AllDigits(part) ? String() : part;
}

// Skips blanks, tabs and line breaks from pos, then reads up to the next separator.
String NextWord(const String& text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t' || text[pos] == u'\r' ||
                               text[pos] == u'\n'))
    ++pos;
  std::size_t start = pos;
  while (pos < text.size() && !IsSeparator(text[pos]) && text[pos] != u'\t') ++pos;
  return text.substr(start, pos - start);
}

void FindMainTable(TSqlNode& node, String& table, String& alias) {
  // Copy counts from 1, so this drops the four letters of FROM. A derived table, which starts with
  // a parenthesis, leaves both names empty.
  String text = Trim(Copy(node.From(), 5, 255));
  table.clear();
  alias.clear();
  if (text.empty() || text.front() == u'(') return;
  std::size_t pos = 0;
  table = NextWord(text, pos);
  if (pos >= text.size()) return;
  String word = NextWord(text, pos);
  if (SameText(word, u"as")) {
    alias = NextWord(text, pos);
    return;
  }
  // "FROM T LEFT JOIN U" has no alias, so a word that continues the clause must not be taken for
  // one. In "T , U" the word read before the comma is empty, and so is the alias.
  for (StringView join : {u"left", u"right", u"inner", u"join", u"outer", u"full", u"limit", u"rows"})
    if (SameText(word, join)) return;
  alias = word;
}

}  // namespace

String TFieldList::FieldName(int index) const {
  std::vector<String> tokens = ItemTokens(At(index));
  if (tokens.empty() || !NameLike(tokens.back())) return String();
  const String& last = tokens.back();
  String name = last;
  auto dot = last.find(u'.');
  if (dot != String::npos) name = last.substr(dot + 1);
  // Catches decimals: 1.5 passes NameLike because of its dot and leaves "5" here.
  if (AllDigits(name)) return String();
  if (tokens.size() > 1) {
    // Looks at the token before the name, skipping an "as". In "A || B" that is an operator, so B
    // is a mere operand and the item has no name; in "A + B as C" it is B, so the name is C.
    std::size_t before = tokens.size() - 2;
    if (SameText(tokens[before], u"as")) {
      if (before == 0) return name;
      --before;
    }
    if (before != 0) {
      Char end = tokens[before].back();
      if (end == u'%' || end == u'*' || end == u'+' || end == u'-' || end == u'/' || end == u'|')
        return String();
    }
  }
  return name;
}

String TFieldList::FieldOwner(int index) const {
  std::vector<String> tokens = ItemTokens(At(index));
  if (tokens.empty()) return String();
  if (tokens.size() == 1) return PartBeforeDot(tokens[0]);
  std::size_t before = tokens.size() - 2;
  if (SameText(tokens[before], u"as")) {
    if (before == 0) return String();
    --before;
  }
  // Needs a single column before the optional alias: "T.A as B" gives T, while "T.A + T.B" stops
  // at the plus sign, index 1, and gives "".
  if (before == 0 && NameLike(tokens[0])) return PartBeforeDot(tokens[0]);
  return String();
}

int TFieldList::FieldIndex(StringView fieldName) const {
  for (int i = 0; i < Count(); ++i)
    if (AnsiSameText(FieldName(i), fieldName)) return i;
  return -1;
}

TSqlNode::TSqlNode()
    : fieldList_(std::make_unique<TFieldList>()), parameterList_(std::make_unique<TStringList>()) {}

TSqlNode::~TSqlNode() = default;

void TSqlNode::AddFilter(const String& filter) {
  if (fWhere.empty()) fWhere = u"WHERE";
  else fWhere += u" AND";
  fWhere += u' ';
  fWhere += filter;
}

void TSQLParser::ParseSql(const String& sql) {
  parts_.push_back(std::make_unique<TSqlNode>());
  TSqlNode* node = parts_.back().get();
  Clause clause = Clause::None;
  String clauseText, token, item;
  int depth = 0;
  bool inSingle = false, inDouble = false;

  // Captures node by reference, so after a UNION it writes to the new node. The nodes are held by
  // pointer, so growing parts_ does not move them.
  auto store = [&](Clause c) {
    switch (c) {
      case Clause::None: break;
      case Clause::Select: node->fSelect = clauseText; break;
      case Clause::From: node->fFrom = clauseText; break;
      case Clause::Where: node->fWhere = clauseText; break;
      case Clause::Group: node->fGroup = clauseText; break;
      case Clause::Plan: node->fPlan = clauseText; break;
      case Clause::Order: node->fOrder = clauseText; break;
    }
  };

  const std::size_t n = sql.size();
  for (std::size_t i = 0; i < n; ++i) {
    Char c = sql[i];
    if (c == u'\'' && !inDouble) inSingle = !inSingle;
    else if (c == u'"' && !inSingle) inDouble = !inDouble;

    bool separator = false;  // the character completing the token is a separator
    if (inSingle || inDouble || !IsSeparator(c)) {
      token += c;
      // The last character completes its token even with no separator after it.
      if (i + 1 < n) continue;
    } else {
      separator = true;
    }

    // Keywords switch clauses only outside parentheses, so a subselect stays within the clause
    // that holds it. The depth changes after this test, so the word before a closing parenthesis
    // still counts as inner.
    if (depth == 0) {
      if (SameText(token, u"ALL")) {
        token.clear();
      } else if (SameText(token, u"UNION")) {
        store(clause);
        parts_.push_back(std::make_unique<TSqlNode>());
        node = parts_.back().get();
        clause = Clause::None;
        token.clear();
        clauseText.clear();
        item.clear();
      } else {
        Clause next = SwitchFor(clause, token);
        if (next != Clause::None) {
          if (next != Clause::Select) {
            store(clause);
            clauseText.clear();
          }
          clause = next;
        }
      }
    }

    // Runs after the switch, so a keyword begins the text of the clause it opens.
    AppendPiece(clauseText, token);
    if (separator && !IsBreakOrBlank(c)) AppendPiece(clauseText, String(1, c));

    if (separator && c == u'(') ++depth;
    if (separator && c == u')') --depth;

    if (clause == Clause::Select) {
      // The opening SELECT is not part of the first item; a nested one follows a parenthesis, so
      // item is no longer empty and keeps it.
      if (!(item.empty() && SameText(token, u"SELECT"))) item += token;
      if (separator) {
        if (c == u',') {
          node->fieldList_->Add(Trim(item));
          item.clear();
        } else if (c != u'\n' && c != u'\r') {
          item += c;
        }
      }
    } else if (clause == Clause::From && SameText(token, u"FROM")) {
      node->fieldList_->Add(Trim(item));
      item.clear();
    }

    // Storing after every token means the end of the text needs no closing step.
    store(clause);
    token.clear();
  }

  // Covers nodes from earlier calls too, so their main table is worked out again from whatever
  // SetFrom left there.
  for (auto& part : parts_) FindMainTable(*part, part->fMainTable, part->fMainTableAlias);
}

TSqlNode* TSQLParser::GetSqlNode(int index) const {
  if (index < 0 || index >= SqlCount()) throw EListError(u"List index out of bounds (%d)", {index});
  return parts_[index].get();
}

String TSQLParser::Sql() const {
  String result;
  auto join = [&](const String& piece) {
    if (piece.empty()) return;
    if (!result.empty()) result += u' ';
    result += piece;
  };
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (i > 0) join(u"UNION");
    const TSqlNode& node = *parts_[i];
    // The fixed order puts a WHERE created by AddFilter between FROM and GROUP.
    for (const String* piece : {&node.fSelect, &node.fFrom, &node.fWhere, &node.fGroup,
                                &node.fPlan, &node.fOrder})
      join(*piece);
  }
  return result;
}
