#pragma once
// Root of the runtime's class hierarchy. Objects have identity: they are never copied.
#include "platform/Types.h"

class TField;

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The system's class name ("TStringList", "TNqQuery", ...).
  virtual String ClassName() const { return u"TObject"; }
  // The object as a dataset field (platform/db/Field.h), nullptr for any other object: where a
  // handle may name any object, the check costs no search through the class hierarchy.
  virtual TField* AsDataField() noexcept { return nullptr; }
};

// Declares ClassName() inside a class body: DARUZ_CLASS_NAME(TFoo)
#define DARUZ_CLASS_NAME(Name) \
  String ClassName() const override { return u## #Name; }
