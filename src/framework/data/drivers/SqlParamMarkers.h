#pragma once
// Turns ":NAME" parameter markers into the native "?" markers.
#include <vector>

#include "platform/Types.h"

struct SqlParamMarkers {
  // The text with every marker replaced by "?".
  String nativeSql;
  // Logical parameters in order of first appearance: the name without the colon, or "" for a
  // bare "?" (each bare "?" is a parameter of its own).
  std::vector<String> names;
  // For each "?" of nativeSql in order, the index of its logical parameter in `names`.
  std::vector<int> markers;
};

// Markers are those of ScanSqlMarkers (the scanner the row-set parameters use too); a name used
// twice (SameSqlParamName) is one logical parameter bound to every occurrence. "::" goes to the
// server as it stands.
SqlParamMarkers ParseParamMarkers(StringView sql);
