#pragma once
// Published properties of data sets and fields (see PropertyRegistry.h).

// Registers TDataSet (Active, AutoCalcFields, Filter, Filtered) and TField (Alignment,
// DisplayLabel, DisplayWidth, EditMask, FieldKind, FieldName, Index, Origin, ReadOnly, Required,
// Visible), and what they build on; once per process.
void RegisterDbProperties();
