#pragma once
// What a data-aware control declares its text must look like (its Validation property). The
// framework's controls carry the set; the validation engine above them runs the exit checks.
#include "platform/db/DbTypes.h"

enum TValidateConstant {
  vcAutoDropDown,    // a blank edit drops its lookup down instead of being refused
  vcCNPJ,            // CPF/CNPJ check digits; stored without punctuation
  vcDate,            // a date from 1901 to 2099, stored "dd/mm/yyyy"
  vcExtra,           // blanks trimmed, inner runs reduced to one
  vcFull,            // as long as the field, blanks not counted
  vcLookup,          // the key must be found by the lookup control
  vcMoney,           // a number, reformatted with the control's decimals
  vcMonth,           // month and year, stored mmyyyy
  vcNumeric,         // key filter only
  vcPhone,           // key filter and masks only
  vcPositive,        // no negative number
  vcPrimary,         // a primary-key control
  vcRequired,        // no blank
  vcSpaces,          // every blank removed
  vcTime,            // a time, stored hh:mm:ss
  vcToday,           // a date not after today
  vcValue,           // zero counts as blank in a nullable edit
  vcYear,            // a year from 1901 to 2099, stored with four digits
  vcZeros,           // padded on the left with "0" to the field's size
  vcBackValidation,  // the checks run also when the focus moves backward
};
using TValidateConstants = TEnumSet<TValidateConstant>;
