#pragma once
// TPersistent: objects that can copy their state from another object with Assign.
#include "platform/Object.h"

class TPersistent : public TObject {
 public:
  DARUZ_CLASS_NAME(TPersistent)

  // Copies source's state into this object. The default asks source->AssignTo(this);
  // when neither side knows the other (or source is null) it raises EConvertError
  // "Cannot assign a <source class> to a <this class>" ("nil" for a null source).
  virtual void Assign(TPersistent* source);
  // The object that owns this one for naming purposes (nullptr by default).
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  // Copies this object's state into dest; the default raises the assign error.
  virtual void AssignTo(TPersistent* dest);
  [[noreturn]] void AssignError(const TPersistent* source) const;
};
