#pragma once
// Cuts a SELECT statement (several joined by UNION) into its clauses, one node per SELECT, so a
// caller can change a clause and write the statement back. It works on characters and words:
// no full SQL grammar.
#include <memory>
#include <vector>

#include "platform/StringList.h"

// The select items of one SELECT, one trimmed text per item.
class TFieldList : public TStringList {
 public:
  DARUZ_CLASS_NAME(TFieldList)
  // The name the item at index yields ("" for an expression or a bare number).
  String FieldName(int index) const;
  // The table alias or table that qualifies the item at index, or "".
  String FieldOwner(int index) const;
  // Index of the first item whose FieldName equals fieldName ignoring case, -1 when none.
  int FieldIndex(StringView fieldName) const;
};

class TSqlNode : public TObject {
 public:
  DARUZ_CLASS_NAME(TSqlNode)
  TSqlNode();
  ~TSqlNode() override;

  // Clause texts, each beginning with its keyword as written; empty when absent.
  const String& Select() const { return fSelect; }
  void SetSelect(const String& s) { fSelect = s; }
  const String& From() const { return fFrom; }
  void SetFrom(const String& s) { fFrom = s; }
  const String& Where() const { return fWhere; }
  void SetWhere(const String& s) { fWhere = s; }
  const String& Group() const { return fGroup; }
  void SetGroup(const String& s) { fGroup = s; }
  const String& Plan() const { return fPlan; }
  void SetPlan(const String& s) { fPlan = s; }
  const String& Order() const { return fOrder; }
  void SetOrder(const String& s) { fOrder = s; }
  TFieldList* Fields() const { return fieldList_.get(); }
  // Declared for callers; parsing leaves it empty.
  TStringList* Parameters() const { return parameterList_.get(); }
  const String& MainTable() const { return fMainTable; }
  const String& MainTableAlias() const { return fMainTableAlias; }

  // Adds a condition: "WHERE f" on an empty clause, else " AND f" (no parentheses added).
  void AddFilter(const String& filter);

 private:
  friend class TSQLParser;
  std::unique_ptr<TFieldList> fieldList_;
  std::unique_ptr<TStringList> parameterList_;
  String fSelect, fFrom, fWhere, fGroup, fPlan, fOrder;
  String fMainTable, fMainTableAlias;
};

class TSQLParser : public TObject {
 public:
  DARUZ_CLASS_NAME(TSQLParser)
  // Appends the nodes of sql after those already held.
  void ParseSql(const String& sql);
  void Clear() { parts_.clear(); }
  int SqlCount() const { return static_cast<int>(parts_.size()); }
  // 0-based; out of range raises EListError.
  TSqlNode* GetSqlNode(int index) const;
  // The statement rebuilt from the nodes ("UNION" between them).
  String Sql() const;

 private:
  std::vector<std::unique_ptr<TSqlNode>> parts_;
};
