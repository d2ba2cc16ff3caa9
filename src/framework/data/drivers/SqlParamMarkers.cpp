#include "framework/data/drivers/SqlParamMarkers.h"

#include "platform/Strings.h"

namespace {

bool IsNameChar(Char c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'$';
}

Char ClosingDelimiter(Char open) {
  switch (open) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return open;
  }
}

// Index just past the quoted run that starts at `i` with `quote` (a doubled quote stays inside).
std::size_t SkipQuoted(StringView sql, std::size_t i, Char quote) {
  for (++i; i < sql.size(); ++i) {
    if (sql[i] != quote) continue;
    if (i + 1 < sql.size() && sql[i + 1] == quote) {
      ++i;
      continue;
    }
    return i + 1;
  }
  return sql.size();
}

}  // namespace

SqlParamMarkers ParseParamMarkers(StringView sql) {
  SqlParamMarkers out;
  out.nativeSql.reserve(sql.size());
  auto addMarker = [&](int logical) {
    out.markers.push_back(logical);
    out.nativeSql += u'?';
  };
  std::size_t i = 0;
  const std::size_t n = sql.size();
  while (i < n) {
    Char c = sql[i];
    std::size_t end = i + 1;
    if ((c == u'q' || c == u'Q') && i + 2 < n && sql[i + 1] == u'\'' &&
        (i == 0 || !IsNameChar(sql[i - 1]))) {
      Char close = ClosingDelimiter(sql[i + 2]);
      end = n;
      for (std::size_t j = i + 3; j + 1 < n; ++j) {
        if (sql[j] == close && sql[j + 1] == u'\'') {
          end = j + 2;
          break;
        }
      }
    } else if (c == u'\'' || c == u'"') {
      end = SkipQuoted(sql, i, c);
    } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
      end = sql.find(u'\n', i);
      end = end == StringView::npos ? n : end;
    } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
      end = sql.find(u"*/", i + 2);
      end = end == StringView::npos ? n : end + 2;
    } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
      end = i + 2;
    } else if (c == u':' && i + 1 < n && IsNameChar(sql[i + 1])) {
      end = i + 1;
      while (end < n && IsNameChar(sql[end])) ++end;
      StringView name = sql.substr(i + 1, end - i - 1);
      int logical = -1;
      for (std::size_t k = 0; k < out.names.size(); ++k) {
        if (!out.names[k].empty() && SameText(out.names[k], name)) {
          logical = static_cast<int>(k);
          break;
        }
      }
      if (logical < 0) {
        logical = static_cast<int>(out.names.size());
        out.names.emplace_back(name);
      }
      addMarker(logical);
      i = end;
      continue;
    } else if (c == u'?') {
      out.names.emplace_back();
      addMarker(static_cast<int>(out.names.size()) - 1);
      i = end;
      continue;
    }
    out.nativeSql.append(sql.substr(i, end - i));
    i = end;
  }
  return out;
}
