/*
 * Turns field types and kinds into names, sorts out the blob types and raises the framework's
 * database errors. Both name lookups index a table by the enumerator's value, and both error
 * functions end in the same throw.
 */
#include "platform/db/DbTypes.h"

#include "platform/Component.h"
#include "platform/NumberFormat.h"
#include "platform/db/DbError.h"

String FieldTypeName(TFieldType type) {
  // Must follow the order of TFieldType exactly: ftInteger has value 3 and picks "Integer".
  static const char16_t* const kNames[] = {
      u"Unknown", u"String",  u"Smallint",   u"Integer", u"Word",      u"Boolean",  u"Float",
      u"Currency", u"BCD",    u"Date",       u"Time",    u"DateTime",  u"Bytes",    u"VarBytes",
      u"AutoInc", u"Blob",    u"Memo",       u"Graphic", u"FmtMemo",   u"FixedChar", u"WideString",
      u"Largeint", u"OraBlob", u"OraClob",   u"Variant", u"Guid",      u"TimeStamp", u"FMTBcd",
      u"FixedWideChar", u"WideMemo", u"Single"};
  auto i = static_cast<std::size_t>(type);
  // A negative value turns into a huge index in the unsigned cast, so this one test covers both
  // ends.
  return i < std::size(kNames) ? String(kNames[i]) : String(u"Unknown");
}

bool IsBlobType(TFieldType type) {
  // Listed one by one because ftFixedChar, ftWideString and ftLargeint lie between ftBlob and
  // ftOraClob, and ftWideMemo lies beyond them.
  switch (type) {
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftOraBlob:
    case TFieldType::ftOraClob:
    case TFieldType::ftWideMemo:
      return true;
    default:
      return false;
  }
}

String FieldKindName(TFieldKind kind) {
  static const char16_t* const kNames[] = {u"fkData", u"fkCalculated", u"fkLookup", u"fkInternalCalc",
                                           u"fkAggregate"};
  auto i = static_cast<std::size_t>(kind);
  return i < std::size(kNames) ? String(kNames[i]) : String(u"fkUnknown");
}

void DatabaseError(StringView message, const TComponent* component) {
  if (component && !component->Name().empty()) {
    String text = component->Name();
    text += u": ";
    text += message;
    throw EDatabaseError(std::move(text));
  }
  throw EDatabaseError(String(message));
}

void DatabaseErrorFmt(StringView format, std::initializer_list<FormatArg> args, const TComponent* component) {
  // Formats before the component name is put in front, so a percent sign in that name is never
  // read as a placeholder.
  DatabaseError(Format(format, args), component);
}
