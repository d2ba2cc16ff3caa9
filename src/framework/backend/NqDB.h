#pragma once
// What every back end shares: the abstract back-end dataset and query, the enumeration
// converters, the temporary tables' index definitions, FieldComponentCounter, and the library's
// schema model GlobalDatabaseSpec.
#include "framework/backend/NqAbstractDataSet.h"
#include "framework/backend/NqAbstractQuery.h"
#include "framework/backend/NqDBConverters.h"
#include "framework/backend/NqDBSpecs.h"
#include "framework/backend/NqIndexDefs.h"
