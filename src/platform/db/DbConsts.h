/*
 * Holds the message texts for errors about fields, indexes, dataset state and filters, some
 * complete and some with placeholders to be filled by position. A caller must therefore pass as
 * many arguments as the text has placeholders, in the order they appear.
 */
#pragma once
// Messages of the dataset framework (the platform's texts). Format arguments are %s.
#include "platform/Types.h"

inline constexpr StringView SFieldNotFound = u"Field '%s' not found";
inline constexpr StringView SFieldNameMissing = u"Field name missing";
inline constexpr StringView SDuplicateFieldName = u"Duplicate field name '%s'";
inline constexpr StringView SParameterNotFound = u"Parameter '%s' not found";
inline constexpr StringView SIndexNotFound = u"Index '%s' not found";
inline constexpr StringView SDuplicateIndexName = u"Duplicate index name '%s'";
inline constexpr StringView SNoIndexActive = u"No index currently active";
// Takes four arguments: the refused value, the field name, the lowest and the highest allowed
// value. With 300, Age, 0 and 255 it reads "300 is not a valid value for field 'Age'. The allowed
// range is 0 to 255".
inline constexpr StringView SFieldRangeError = u"%s is not a valid value for field '%s'. The allowed range is %s to %s";
inline constexpr StringView SNotEditing = u"Dataset not in edit or insert mode";
inline constexpr StringView SDataSetClosed = u"Cannot perform this operation on a closed dataset";
inline constexpr StringView SDataSetOpen = u"Cannot perform this operation on an open dataset";
inline constexpr StringView SDataSetEmpty = u"Cannot perform this operation on an empty dataset";
// Concerns the dataset as a whole and takes no argument, whereas SFieldReadOnly names a single
// field.
inline constexpr StringView SDataSetReadOnly = u"Cannot modify a read-only dataset";
inline constexpr StringView SDataSetUnidirectional = u"Operation not allowed on a unidirectional dataset";
inline constexpr StringView SFieldReadOnly = u"Field '%s' cannot be modified";
inline constexpr StringView SFieldRequired = u"Field '%s' must have a value";
// The field name comes first, then the name of the type that was asked for.
inline constexpr StringView SFieldAccessError = u"Cannot access field '%s' as type %s";
// Three arguments: field name, expected type, actual type. Swapping the last two still formats,
// but reverses the meaning.
inline constexpr StringView SFieldTypeMismatch = u"Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr StringView SFieldValueError = u"Invalid value for field '%s'";
// The rejected text comes first and the field name second, the reverse of SFieldAccessError, which
// starts with the field.
inline constexpr StringView SInvalidBoolValue = u"'%s' is not a valid boolean value for field '%s'";
inline constexpr StringView SDataSetMissing = u"Field '%s' has no dataset";
inline constexpr StringView SLookupInfoError = u"Lookup information for field '%s' is incomplete";
inline constexpr StringView SRecordNotFound = u"Record not found";
inline constexpr StringView SKeyViolation = u"Key violation.";
inline constexpr StringView SNoFieldDefs = u"Field definitions missing";
inline constexpr StringView SCircularDataLink = u"Circular datalinks are not allowed";
inline constexpr StringView SInvalidFieldSize = u"Invalid field size";
inline constexpr StringView SUnknownFieldType = u"Field '%s' is of an unknown type";
// The argument ends the sentence after a colon, so it can be a longer piece of text.
inline constexpr StringView SFilterSyntax = u"Filter expression incorrectly formatted: %s";
inline constexpr StringView SFilterFieldNotFound = u"Field '%s' not found in filter expression";
