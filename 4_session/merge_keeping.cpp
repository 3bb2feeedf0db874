#include "4_session/merge_keeping.h"

#include <algorithm>
#include <unordered_map>

namespace {

// What finds an entry again: its state, context and msgid.
std::string Key(const MergeFields& e, bool obsolete) {
  std::string key;
  key.reserve(e.msgctxt.size() + e.msgid.size() + 4);
  key += obsolete ? 'o' : 'a';
  key += e.header ? 'h' : 'e';
  key += e.has_msgctxt ? 'c' : 'n';
  key += e.msgctxt;
  key += '\0';
  key += e.msgid;
  return key;
}

std::vector<std::string> Sorted(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  return items;
}

// Everything but the key, compared as gettext reads it: wrapping, the
// layout of the references and the order of the flags do not count.
bool SameContent(const MergeFields& a, const MergeFields& b) {
  return a.has_plural == b.has_plural && a.msgid_plural == b.msgid_plural &&
         a.msgstrs == b.msgstrs && a.translator_comments == b.translator_comments &&
         a.extracted_comments == b.extracted_comments && a.references == b.references &&
         a.has_previous_msgctxt == b.has_previous_msgctxt &&
         a.previous_msgctxt == b.previous_msgctxt && a.previous_msgid == b.previous_msgid &&
         a.has_previous_plural == b.has_previous_plural &&
         a.previous_msgid_plural == b.previous_msgid_plural &&
         (a.flags == b.flags || Sorted(a.flags) == Sorted(b.flags));
}

// A piece of the header that the merge keeps or replaces whole: a line of
// its own, or one field of its msgstr (the quoted lines up to one that ends
// in "\n"), so that a field only rewrapped is no change.
struct Unit {
  std::string key;         // what it reads as
  std::string_view whole;  // its lines, with their line ends
};

std::vector<Unit> Units(std::string_view text) {
  std::vector<Unit> units;
  bool open_field = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::size_t content_end = end;
    if (content_end > at && text[content_end - 1] == '\r') --content_end;
    std::string_view content = text.substr(at, content_end - at);
    const std::string_view whole = text.substr(at, next - at);
    at = next;
    const std::size_t first = content.find_first_not_of(" \t");
    const std::size_t last = content.find_last_not_of(" \t");
    const bool piece = first != std::string_view::npos && content[first] == '"' && last > first &&
                       content[last] == '"';
    if (!piece) {
      units.push_back({std::string(content), whole});
      open_field = false;
      continue;
    }
    const std::string_view text_of = content.substr(first + 1, last - first - 1);
    if (open_field) {
      units.back().key += text_of;
      units.back().whole =
          std::string_view(units.back().whole.data(), units.back().whole.size() + whole.size());
    } else {
      Unit field{std::string(1, '\x01'), whole};
      field.key += text_of;
      units.push_back(std::move(field));
    }
    open_field = !text_of.ends_with("\\n");
  }
  return units;
}

// The merged header with every line or field it shares with the old one
// taken from the old one: only what the merge changed differs.
void AppendHeader(std::string& out, std::string_view old_header, std::string_view merged_header,
                  std::string_view line_end) {
  const std::vector<Unit> a = Units(old_header), b = Units(merged_header);
  // A header is a few dozen lines: the textbook table serves.
  std::vector<std::vector<std::uint32_t>> common(a.size() + 1,
                                                 std::vector<std::uint32_t>(b.size() + 1));
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;)
      common[i][j] = a[i].key == b[j].key ? common[i + 1][j + 1] + 1
                                          : std::max(common[i + 1][j], common[i][j + 1]);
  std::size_t i = 0, j = 0;
  while (j < b.size()) {
    if (i < a.size() && a[i].key == b[j].key) {
      out += a[i++].whole;
      ++j;
    } else if (i < a.size() && common[i + 1][j] >= common[i][j + 1]) {
      ++i;  // a line the merge dropped
    } else {
      AppendWithLineEnds(out, b[j++].whole, line_end);
    }
  }
}

}  // namespace

std::string FileLineEnd(std::string_view text) {
  const std::size_t lf = text.find('\n');
  return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

void AppendWithLineEnds(std::string& out, std::string_view text, std::string_view line_end) {
  if (line_end == "\n") return void(out.append(text));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      out += line_end;
    else
      out += text[i];
  }
}

std::string WithLineEnds(std::string_view text, std::string_view line_end) {
  std::string out;
  out.reserve(text.size() + (line_end == "\n" ? 0 : text.size() / 16));
  AppendWithLineEnds(out, text, line_end);
  return out;
}

KeptMerge KeepUnchanged(std::string_view old_text, const std::vector<MergeFields>& old_entries,
                        std::string_view merged, const std::vector<MergeFields>& merged_entries,
                        std::string_view line_end) {
  std::vector<std::string> old_keys;
  old_keys.reserve(old_entries.size());
  std::unordered_map<std::string_view, std::size_t> old_by_key;
  old_by_key.reserve(old_entries.size());
  for (std::size_t i = 0; i < old_entries.size(); ++i) {
    old_keys.push_back(Key(old_entries[i], old_entries[i].obsolete));
    old_by_key.emplace(old_keys.back(), i);
  }

  // For each merged entry, the old entry it was found as (or none), and
  // whether it stayed as it was.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> found(merged_entries.size(), kNone);
  std::vector<bool> same(merged_entries.size(), false);
  KeptMerge result;
  for (std::size_t i = 0; i < merged_entries.size(); ++i) {
    const MergeFields& m = merged_entries[i];
    const std::string key = Key(m, m.obsolete);
    if (auto it = old_by_key.find(std::string_view(key)); it != old_by_key.end()) {
      found[i] = it->second;
      same[i] = SameContent(m, old_entries[it->second]);
    }
    if (m.obsolete && !m.header && old_by_key.contains(std::string_view(Key(m, false))))
      ++result.newly_obsolete;
  }

  std::string& out = result.text;
  out.reserve(std::max(old_text.size(), merged.size()) + merged.size() / 8);
  auto ends_line = [&out] { return out.empty() || out.back() == '\n'; };
  if (merged_entries.empty()) {
    out = WithLineEnds(merged, line_end);
    return result;
  }
  // Before the first entry: the old text's when that entry stayed first.
  // An entry taken from the old text, or a header merged into the old one's
  // lines: the text around it may stay too.
  std::vector<bool> from_old(merged_entries.size());
  for (std::size_t i = 0; i < merged_entries.size(); ++i)
    from_old[i] = same[i] || (merged_entries[i].header && found[i] != kNone);
  if (from_old[0] && found[0] == 0)
    out.append(old_text.substr(0, old_entries[0].begin));
  else
    AppendWithLineEnds(out, merged.substr(0, merged_entries[0].begin), line_end);

  for (std::size_t i = 0; i < merged_entries.size(); ++i) {
    const MergeFields& m = merged_entries[i];
    if (same[i]) {
      const MergeFields& o = old_entries[found[i]];
      out.append(old_text.substr(o.begin, o.end - o.begin));
      ++result.kept;
    } else if (m.header && found[i] != kNone) {
      const MergeFields& o = old_entries[found[i]];
      AppendHeader(out, old_text.substr(o.begin, o.end - o.begin),
                   merged.substr(m.begin, m.end - m.begin), line_end);
      ++result.rewritten;
    } else {
      AppendWithLineEnds(out, merged.substr(m.begin, m.end - m.begin), line_end);
      ++result.rewritten;
    }
    const bool last = i + 1 == merged_entries.size();
    const bool old_neighbours =
        from_old[i] && (last ? found[i] + 1 == old_entries.size()
                             : from_old[i + 1] && found[i + 1] == found[i] + 1);
    if (old_neighbours) {
      const std::size_t from = old_entries[found[i]].end;
      const std::size_t to = last ? old_text.size() : old_entries[found[i] + 1].begin;
      out.append(old_text.substr(from, to - from));
    } else {
      if (!ends_line()) out += line_end;
      const std::size_t to = last ? merged.size() : merged_entries[i + 1].begin;
      AppendWithLineEnds(out, merged.substr(m.end, to - m.end), line_end);
    }
  }
  return result;
}
