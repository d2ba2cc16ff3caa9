#include "framework/system/NqException.h"

// Out of line so the class's vtable and type information live in one object file.
String EExpected::ClassName() const { return u"EExpected"; }
