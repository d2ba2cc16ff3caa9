// ":NAME" markers become "?"; repeated names are one parameter bound to every marker.
#include <gtest/gtest.h>

#include <algorithm>

#include "SqlParamCases.h"
#include "framework/data/drivers/SqlParamMarkers.h"

namespace {

// The shared marker cases: the driver binds exactly the parameters ParseSQL creates.
TEST(SqlParamMarkers, FollowsTheSharedMarkerCases) {
  for (const SqlParamCase& c : SqlParamCases()) {
    SCOPED_TRACE(StringToUtf8(c.sql));
    SqlParamMarkers parsed = ParseParamMarkers(c.sql);
    EXPECT_EQ(parsed.nativeSql, c.marked);
    std::vector<String> named;
    // An empty name stands for a "?" marker. Such entries are only counted, while the named ones
    // keep their order for the comparison with the shared case.
    std::size_t positional = 0;
    for (const String& name : parsed.names) {
      if (name.empty())
        ++positional;
      else
        named.push_back(name);
    }
    EXPECT_EQ(named, c.params);
    EXPECT_EQ(positional, static_cast<std::size_t>(std::count(c.marks.begin(), c.marks.end(), String())));
    EXPECT_EQ(parsed.markers.size(), c.marks.size());
  }
}

TEST(SqlParamMarkers, EachMarkerPointsAtItsLogicalParameter) {
  struct Case {
    const char16_t* sql;
    std::vector<String> names;
    std::vector<int> markers;
  };
  // In the first case :V and :v share index 0 under the spelling seen first. In the second each
  // "?" gets an entry of its own, 0 and 3, while :AÇÃO points back at index 1, so accented letters
  // must match ignoring case too.
  const std::vector<Case> cases = {
      {u"update T set X = :V where Y = :v or Z = :W", {u"V", u"W"}, {0, 0, 1}},
      {u"select ?, :ação, :P, ?, :AÇÃO from T", {u"", u"ação", u"P", u""}, {0, 1, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.sql));
    SqlParamMarkers parsed = ParseParamMarkers(c.sql);
    EXPECT_EQ(parsed.names, c.names);
    EXPECT_EQ(parsed.markers, c.markers);
  }
}

}  // namespace
