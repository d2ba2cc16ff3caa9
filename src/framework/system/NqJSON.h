#pragma once
// Small JSON document model, compact generator and forgiving parser.
//
// JSON text here is UTF-8 bytes carried one byte per character: each byte is the
// character that Windows-1252 assigns to it (GenerateText produces that form,
// ParseText expects it). For ASCII content it is plain JSON text.
//
// Ownership: a list or object owns its children, a member owns its value; freeing
// the root frees the whole document. Not thread-safe; one document per thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Types.h"
#include "platform/Variant.h"

enum TNqJSONtypes { jsBase, jsNumber, jsString, jsBoolean, jsNull, jsList, jsObject };

class TNqJSONbase {
 public:
  TNqJSONbase() = default;
  TNqJSONbase(const TNqJSONbase&) = delete;
  TNqJSONbase& operator=(const TNqJSONbase&) = delete;
  virtual ~TNqJSONbase();

  // Null in the base; the held value in the value classes.
  virtual Variant GetValue() const;
  // Ignored in the base; converts the Variant in the value classes (may raise its conversion error).
  virtual void SetValue(const Variant& value);
  // nil in the base and outside 0..Count-1.
  virtual TNqJSONbase* GetChild(int idx) const;
  // Ignored in the base and outside the range; else frees the old child and takes ownership of value.
  virtual void SetChild(int idx, std::unique_ptr<TNqJSONbase> value);
  virtual int GetCount() const;
  virtual TNqJSONtypes SelfType() const;
  // "jsBase", "jsNumber", ... for SelfType().
  String SelfTypeName() const;
};

// Name of a type member ("jsList" for jsList).
String JSONTypeName(TNqJSONtypes t);

class TNqJSONnumber : public TNqJSONbase {
 public:
  TNqJSONnumber() = default;
  explicit TNqJSONnumber(double value) : FValue(value) {}
  static std::unique_ptr<TNqJSONnumber> Generate(double value);

  Variant GetValue() const override;
  void SetValue(const Variant& value) override;
  TNqJSONtypes SelfType() const override { return jsNumber; }
  double Number() const { return FValue; }

 private:
  double FValue = 0;
};

class TNqJSONstring : public TNqJSONbase {
 public:
  TNqJSONstring() = default;
  explicit TNqJSONstring(String value) : FValue(std::move(value)) {}
  static std::unique_ptr<TNqJSONstring> Generate(const String& value);

  Variant GetValue() const override;
  void SetValue(const Variant& value) override;
  TNqJSONtypes SelfType() const override { return jsString; }
  const String& Text() const { return FValue; }

 private:
  String FValue;
};

class TNqJSONboolean : public TNqJSONbase {
 public:
  TNqJSONboolean() = default;
  explicit TNqJSONboolean(bool value) : FValue(value) {}
  static std::unique_ptr<TNqJSONboolean> Generate(bool value);

  Variant GetValue() const override;
  void SetValue(const Variant& value) override;
  TNqJSONtypes SelfType() const override { return jsBoolean; }
  bool Boolean() const { return FValue; }

 private:
  bool FValue = false;
};

class TNqJSONnull : public TNqJSONbase {
 public:
  static std::unique_ptr<TNqJSONnull> Generate();
  Variant GetValue() const override;
  TNqJSONtypes SelfType() const override { return jsNull; }
};

class TNqJSONObject;
class TNqJSONlist;

// Callback of ForEach: set Continue to false to stop the walk.
using TNqJSONFuncEnum =
    std::function<void(const String& ElName, TNqJSONbase* Elem, void* data, bool& Continue)>;

// Common base of lists and objects: an owned, ordered list of children.
class TNqJSONcustomlist : public TNqJSONbase {
 public:
  ~TNqJSONcustomlist() override;

  TNqJSONbase* GetChild(int idx) const override;
  void SetChild(int idx, std::unique_ptr<TNqJSONbase> value) override;
  int GetCount() const override;

  // The child at idx (for objects: the member's value) and its name (for lists: idx in decimal).
  virtual TNqJSONbase* ElementAt(int idx, String& name) const;
  // Appends and owns item; its index, or -1 for nil.
  virtual int AddChild(std::unique_ptr<TNqJSONbase> item);
  // Frees and removes the child at idx; nothing outside the range.
  virtual void DeleteChild(int idx);
  // Position of item by identity, -1 when absent.
  virtual int IndexOfChild(const TNqJSONbase* item) const;

  // Typed getters: a missing value gives 0, "", false or nil; a value of another kind raises
  // EInvalidCast. getInt truncates toward zero (EInvalidOp outside the 32-bit range).
  virtual int getInt(int idx) const;
  virtual String getString(int idx) const;
  virtual String getWideString(int idx) const;
  virtual double getDouble(int idx) const;
  virtual bool getBoolean(int idx) const;
  TNqJSONObject* getObject(int idx) const;

  // Calls fnCallBack for each non-nil element (up to the count taken at the start) until it
  // clears Continue. Nothing without a callback.
  void ForEach(const TNqJSONFuncEnum& fnCallBack, void* pUserData) const;

 protected:
  // The value that the typed getters read at idx (lists: the child; objects: FieldByIndex).
  virtual TNqJSONbase* ValueAt(int idx) const;

  std::vector<std::unique_ptr<TNqJSONbase>> fList;
};

class TNqJSONlist : public TNqJSONcustomlist {
 public:
  static std::unique_ptr<TNqJSONlist> Generate();

  // Each returns the new index; -1 for a nil obj.
  int Add(std::unique_ptr<TNqJSONbase> obj);
  int Add(std::nullptr_t) { return -1; }
  int Add(bool value);
  int Add(double nmb);
  int Add(int inmb);
  int Add(const String& s);
  int Add(const Char* s);
  // Appends a new object with the name index on; aname is not used.
  TNqJSONObject* AddObject(const String& aname);
  void Delete(int idx);
  int IndexOf(const TNqJSONbase* obj) const;

  TNqJSONtypes SelfType() const override { return jsList; }
};

// One member of an object: a name and its owned value. Its SelfType is jsBase.
class TNqJSONobjectmethod : public TNqJSONbase {
 public:
  TNqJSONobjectmethod(String name, std::unique_ptr<TNqJSONbase> value)
      : FValue(std::move(value)), FName(std::move(name)) {}
  static std::unique_ptr<TNqJSONobjectmethod> Generate(const String& aname,
                                                       std::unique_ptr<TNqJSONbase> aobj);

  TNqJSONbase* ObjValue() const { return FValue.get(); }
  const String& Name() const { return FName; }
  void SetName(const String& name) { FName = name; }
  // Puts value in place of the current value, which is handed back to the caller.
  std::unique_ptr<TNqJSONbase> ReplaceValue(std::unique_ptr<TNqJSONbase> value);

 private:
  std::unique_ptr<TNqJSONbase> FValue;
  String FName;
};

struct TNqBalNode {
  TNqBalNode* left;
  TNqBalNode* right;
  std::uint8_t level;
  std::int32_t key;  // member position
  String nm;         // member name
};

// Andersson (AA) balanced search tree from names (ordinal, case-sensitive) to positions.
class TNqBalTree {
 public:
  TNqBalTree();
  TNqBalTree(const TNqBalTree&) = delete;
  TNqBalTree& operator=(const TNqBalTree&) = delete;
  ~TNqBalTree();

  // True and a new node when ws is absent; false and no change otherwise.
  bool Insert(const String& ws, int x);
  // The key stored for ws, -1 when absent.
  int IndexOf(const String& ws) const;
  // True when ws was found and removed.
  bool Delete(const String& ws);
  // Frees every node but the sentinel.
  void Clear();
  // "Balanced tree root node level is %d".
  String counters() const;

 private:
  void Skew(TNqBalNode*& t);
  void Split(TNqBalNode*& t);
  bool InsertAt(TNqBalNode*& t, const String& ws, int x);
  bool DeleteAt(TNqBalNode*& t, const String& ws);
  void FreeTree(TNqBalNode* t);

  TNqBalNode* fdeleted = nullptr;
  TNqBalNode* flast = nullptr;
  TNqBalNode* fbottom = nullptr;
  TNqBalNode* froot = nullptr;
};

// An object: members in insertion order, found by name through an optional name index.
class TNqJSONObject : public TNqJSONcustomlist {
 public:
  explicit TNqJSONObject(bool bUseHash = true) : FUseHash(bUseHash) {}
  static std::unique_ptr<TNqJSONObject> Generate(bool AUseHash = true);

  TNqJSONbase* ElementAt(int idx, String& name) const override;

  // Each returns the new member's index; -1 for a nil aobj. A name already indexed keeps
  // its first position.
  int Add(const String& aname, std::unique_ptr<TNqJSONbase> aobj);
  int Add(const String&, std::nullptr_t) { return -1; }
  int Add(const String& aname, bool value);
  int Add(const String& aname, double nmb);
  int Add(const String& aname, int inmb);
  int Add(const String& aname, const String& s);
  int Add(const String& aname, const Char* s);
  // Appends a new object with the name index on under aname.
  TNqJSONObject* AddObject(const String& aname);
  // Frees the member at idx and brings the name index up to date.
  void Delete(int idx);
  // First position of aname (exact case), -1 when none.
  int IndexOfName(const String& aname) const;
  // First position whose value is aobj, -1 when none.
  int IndexOfObject(const TNqJSONbase* aobj) const;

  // The value of the first member named nm, nil when none.
  TNqJSONbase* GetField(const String& nm) const;
  // Puts value in place of member nm's value and hands the previous value back; when the name
  // is absent nothing changes and value is freed.
  std::unique_ptr<TNqJSONbase> SetField(const String& nm, std::unique_ptr<TNqJSONbase> value);
  // The member's name at idx, "" outside the range.
  String NameOf(int idx) const;
  // Field of NameOf(idx) (so the first member of a repeated name); nil for an empty name.
  TNqJSONbase* GetFieldByIndex(int idx) const;
  std::unique_ptr<TNqJSONbase> SetFieldByIndex(int idx, std::unique_ptr<TNqJSONbase> value);
  TNqJSONbase* operator[](const String& nm) const { return GetField(nm); }

  using TNqJSONcustomlist::getBoolean;
  using TNqJSONcustomlist::getDouble;
  using TNqJSONcustomlist::getInt;
  using TNqJSONcustomlist::getObject;
  using TNqJSONcustomlist::getString;
  using TNqJSONcustomlist::getWideString;
  int getInt(const String& nm) const;
  String getString(const String& nm) const;
  String getWideString(const String& nm) const;
  double getDouble(const String& nm) const;
  bool getBoolean(const String& nm) const;
  int getInt(const Char* nm) const { return getInt(String(nm)); }
  String getString(const Char* nm) const { return getString(String(nm)); }
  String getWideString(const Char* nm) const { return getWideString(String(nm)); }
  double getDouble(const Char* nm) const { return getDouble(String(nm)); }
  bool getBoolean(const Char* nm) const { return getBoolean(String(nm)); }
  // Field nm as an object or list: nil when absent, EInvalidCast for another kind.
  TNqJSONObject* getObject(const String& nm) const;
  TNqJSONObject* getObject(const Char* nm) const { return getObject(String(nm)); }
  TNqJSONlist* getList(const String& nm) const;

  TNqBalTree& HashTable() { return ht; }
  bool UseHash() const { return FUseHash; }
  TNqJSONtypes SelfType() const override { return jsObject; }

 protected:
  TNqJSONbase* ValueAt(int idx) const override;

 private:
  const TNqJSONobjectmethod* MemberAt(int idx) const;
  void RebuildIndex();

  TNqBalTree ht;
  bool FUseHash;
};

class TNqJSON {
 public:
  // The document or nil: empty text, text that starts with no value, any error while parsing
  // and nesting deeper than MaxDepth give nil. Text after the first value is ignored. Never raises.
  static std::unique_ptr<TNqJSONbase> ParseText(StringView txt);
  // Compact JSON of obj ("" for nil).
  static String GenerateText(const TNqJSONbase* obj);

  // Lists and objects nested deeper than this are refused by the parser.
  static constexpr int MaxDepth = 512;
};
