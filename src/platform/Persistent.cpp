/*
 * Copies state between objects by double dispatch: Assign hands the work to the source's AssignTo,
 * whose default raises EConvertError naming both classes.
 */
#include "platform/Persistent.h"

#include "platform/Exceptions.h"

void TPersistent::Assign(TPersistent* source) {
  if (source)
    source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
  String sourceName = source ? source->ClassName() : String(u"nil");
  throw EConvertError(u"Cannot assign a %s to a %s", {sourceName, ClassName()});
}
