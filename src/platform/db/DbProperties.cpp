/*
 * Publishes selected properties of datasets and fields under text names, each tied to a getter and
 * setter pair, so that they can be reached by name through the property registry.
 */
#include "platform/db/DbProperties.h"

#include <mutex>

#include "platform/PropertyRegistry.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

void RegisterDbProperties() {
  static std::once_flag once;
  // Concurrent first callers wait here until the registration has finished. If it throws, the flag
  // stays unset and the next call runs the whole block again.
  std::call_once(once, [] {
    // Comes first because both classes below name TComponent as their parent.
    RegisterComponentProperties();
    TPublishedClass<TDataSet>(u"TDataSet", u"TComponent")
        .Boolean(u"Active", &TDataSet::Active, &TDataSet::SetActive)
        .Boolean(u"AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields)
        .Text(u"Filter", &TDataSet::Filter, &TDataSet::SetFilter)
        .Boolean(u"Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered)
        .Register();
    // The enumeration names stand in the order of their enumerators: fkLookup is third here and
    // has value 2 in TFieldKind. A new kind needs its name at the same position.
    TPublishedClass<TField>(u"TField", u"TComponent")
        .Enumeration(u"Alignment", u"TAlignment", {u"taLeftJustify", u"taRightJustify", u"taCenter"}, &TField::Alignment,
                     &TField::SetAlignment)
        .Text(u"DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel)
        .Integer(u"DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth)
        .Text(u"EditMask", &TField::EditMask, &TField::SetEditMask)
        .Enumeration(u"FieldKind", u"TFieldKind",
                     {u"fkData", u"fkCalculated", u"fkLookup", u"fkInternalCalc", u"fkAggregate"}, &TField::FieldKind,
                     &TField::SetFieldKind)
        .Text(u"FieldName", &TField::FieldName, &TField::SetFieldName)
        .Integer(u"Index", &TField::Index, &TField::SetIndex)
        .Text(u"Origin", &TField::Origin, &TField::SetOrigin)
        .Boolean(u"ReadOnly", &TField::ReadOnly, &TField::SetReadOnly)
        .Boolean(u"Required", &TField::Required, &TField::SetRequired)
        .Boolean(u"Visible", &TField::Visible, &TField::SetVisible)
        .Register();
  });
}
