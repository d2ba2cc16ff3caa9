#pragma once
// Root of the runtime's class hierarchy. Objects have identity: they are never copied.
#include "platform/Types.h"

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The system's class name ("TStringList", "TNqQuery", ...).
  virtual String ClassName() const { return u"TObject"; }
};

// Declares ClassName() inside a class body: DARUZ_CLASS_NAME(TFoo)
#define DARUZ_CLASS_NAME(Name) \
  String ClassName() const override { return u## #Name; }
