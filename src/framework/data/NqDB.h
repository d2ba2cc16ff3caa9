#pragma once
// What every back end shares: the abstract back-end dataset and query, the enumeration
// converters, the temporary tables' index definitions, FieldComponentCounter, and the library's
// schema model GlobalDatabaseSpec.
#include "framework/data/NqAbstractDataSet.h"
#include "framework/data/NqAbstractQuery.h"
#include "framework/data/NqDBConverters.h"
#include "framework/data/NqDBSpecs.h"
#include "framework/data/NqIndexDefs.h"
