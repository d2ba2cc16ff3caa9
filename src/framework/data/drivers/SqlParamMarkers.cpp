/*
 * Copies the text between scanned markers and puts "?" in place of each, noting which logical
 * parameter it stands for: ":X, ?, :X" gives names {"X", ""} and markers {0, 1, 0}.
 */
#include "framework/data/drivers/SqlParamMarkers.h"

#include "platform/SqlParamScanner.h"

SqlParamMarkers ParseParamMarkers(StringView sql) {
  SqlParamMarkers out;
  out.nativeSql.reserve(sql.size());
  std::size_t copied = 0;
  for (const SqlMarker& marker : ScanSqlMarkers(sql)) {
    // `copied` stays where it is, so the "::" goes out with the next stretch of plain text.
    if (marker.kind == SqlMarkerKind::DoubleColon) continue;
    out.nativeSql.append(sql.substr(copied, marker.start - copied));
    out.nativeSql += u'?';
    copied = marker.start + marker.length;
    int logical = -1;
    if (marker.kind == SqlMarkerKind::Named) {
      for (std::size_t k = 0; k < out.names.size(); ++k) {
        if (!out.names[k].empty() && SameSqlParamName(out.names[k], marker.name)) {
          logical = static_cast<int>(k);
          break;
        }
      }
    }
    if (logical < 0) {
      logical = static_cast<int>(out.names.size());
      out.names.push_back(marker.name);
    }
    out.markers.push_back(logical);
  }
  out.nativeSql.append(sql.substr(copied));
  return out;
}
