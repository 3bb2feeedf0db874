#include "catalog/plural_forms.h"

#include <algorithm>
#include <stdexcept>

#include "catalog/entry_lines.h"
#include "catalog/entry_state.h"
#include "check/msg_mod.h"
#include "platform/ascii_text.h"

namespace {

using AsciiText::StartsWithKeyword;
using AsciiText::TrimSpaces;

// Whether `line` ends in CR LF; the last line of the text, when it has no line
// end, takes the line end of the line before it.
bool EndsInCrLf(std::string_view text, const TextLine& line) {
  if (line.next > line.content_end) return line.next - line.content_end == 2;
  return line.start >= 2 && text[line.start - 2] == '\r';
}

enum class Keyword { kNone, kMsgctxt, kMsgid, kMsgidPlural, kMsgstr, kMsgstrForm };

// The keyword a trimmed line starts with, in any letter case as the reader
// takes keywords; `exact` tells whether it is written in lower case.
Keyword KeywordOf(std::string_view t, bool& exact) {
  const auto is = [&](std::string_view word) {
    if (!StartsWithKeyword(t, word)) return false;
    exact = t.substr(0, word.size()) == word;
    return true;
  };
  if (is("msgctxt")) return Keyword::kMsgctxt;
  if (is("msgid_plural")) return Keyword::kMsgidPlural;
  if (is("msgid")) return Keyword::kMsgid;
  if (is("msgstr[")) return Keyword::kMsgstrForm;
  if (is("msgstr")) return Keyword::kMsgstr;
  return Keyword::kNone;
}

// The reader's unquoting of a piece: the trimmed piece less its first and last
// character; a piece too short for that gives "" and `ok` false.
std::string_view Unquoted(std::string_view piece, bool& ok) {
  const std::string_view t = TrimSpaces(piece);
  if (t.size() < 2) {
    ok = false;
    return {};
  }
  return t.substr(1, t.size() - 2);
}

// Reads one entry line by line, keeping its plural forms and noting the first
// reason, if any, why saving cannot write it.
class EntryReader {
 public:
  EntryReader(std::string_view text, std::size_t begin, std::size_t end, DoubleByte charset)
      : text_(text), begin_(begin), end_(end), charset_(charset) {}

  PluralEntry Read(bool whole) {
    if (!whole) Keep("the reader could not take it as one whole entry");
    Stage stage = Stage::kComments;
    for (const TextLine& line : LinesOf(text_, begin_, end_)) {
      const std::string_view content = text_.substr(line.start, line.content_end - line.start);
      const std::string_view t = TrimSpaces(content);
      if (t.empty()) continue;
      if (t[0] == '#') {
        if (stage != Stage::kComments && stage != Stage::kForms && stage != Stage::kTail)
          Keep("a comment line stands among its keyword lines");
        if (stage == Stage::kForms) stage = Stage::kTail;
        // A quoted line after a comment belongs to no value: gettext refuses
        // it, and taking it into the form before would let saving overwrite
        // the comment between them.
        target_ = nullptr;
        form_ = nullptr;
        continue;
      }
      if (t[0] == '"') {
        Continue(t);
        continue;
      }
      if (stage == Stage::kTail) Keep("a line follows the comment after its last form");
      bool exact = false;
      const Keyword keyword = KeywordOf(t, exact);
      if (keyword != Keyword::kNone && !exact) Keep("a keyword is not in lower case");
      // Continuation lines of values that are never rewritten go nowhere.
      target_ = &ignored_;
      form_ = nullptr;
      switch (keyword) {
        case Keyword::kMsgctxt:
          if (stage != Stage::kComments) Keep("its msgctxt does not come first");
          stage = Stage::kContext;
          break;
        case Keyword::kMsgid:
          if (stage != Stage::kComments && stage != Stage::kContext) Keep("it has two msgids");
          stage = Stage::kMsgid;
          Start(entry_.msgid, t.substr(5));
          break;
        case Keyword::kMsgidPlural:
          if (stage != Stage::kMsgid) Keep("its msgid_plural does not follow its msgid");
          stage = Stage::kPlural;
          ++plurals_;
          Start(entry_.msgid_plural, t.substr(12));
          break;
        case Keyword::kMsgstrForm:
          if (stage != Stage::kPlural && stage != Stage::kForms)
            Keep(plurals_ ? "a form comes before its msgid_plural" : "it has no msgid_plural");
          stage = Stage::kForms;
          ReadForm(line, t);
          break;
        case Keyword::kMsgstr:
          Keep("it mixes msgstr with msgstr[i]");
          stage = Stage::kForms;
          break;
        case Keyword::kNone:
          Keep("it holds a line saving cannot place");
          break;
      }
    }
    if (plurals_ == 0) Keep("it has no msgid_plural");
    if (plurals_ > 1) Keep("it has two msgid_plural lines");
    if (entry_.read.empty()) Keep("it has no msgstr[0]");
    entry_.writable = entry_.kept_because.empty();
    return std::move(entry_);
  }

 private:
  enum class Stage { kComments, kContext, kMsgid, kPlural, kForms, kTail };

  void Keep(const std::string& why) {
    if (entry_.kept_because.empty()) entry_.kept_because = why;
  }

  // The first piece of a value: the rest of its keyword line.
  void Start(std::string& value, std::string_view rest) {
    target_ = &value;
    bool ok = true;
    value.assign(Unquoted(rest, ok));
    if (!ok) Keep("a quoted piece is too short");
  }

  // A quoted continuation line of the value being read.
  void Continue(std::string_view t) {
    if (target_ == nullptr) {
      Keep("a quoted line follows no keyword");
      return;
    }
    bool ok = true;
    *target_ += "\r\n";
    *target_ += Unquoted(t, ok);
    if (!ok) Keep("a quoted piece is too short");
    if (form_ != nullptr) {
      if (!MsgMod::IsCanonicalQuoted(t, charset_)) Keep(FormQuoting(form_->index));
      form_->value_end = static_cast<std::size_t>(t.data() - text_.data()) + t.size();
    }
  }

  static std::string FormQuoting(int index) {
    return "msgstr[" + std::to_string(index) + "] is not quoted the way saving writes it";
  }

  // A "msgstr[i] ..." line: its index, then its first piece.
  void ReadForm(const TextLine& line, std::string_view t) {
    std::size_t digits = 7;
    int index = 0;
    for (; digits < t.size() && t[digits] >= '0' && t[digits] <= '9'; ++digits)
      index = std::min(index * 10 + (t[digits] - '0'), kMaxFormIndex + 1);
    if (digits == 7 || digits >= t.size() || t[digits] != ']') {
      Keep("a msgstr[i] line has no plain index");
      return;
    }
    if (index > kMaxFormIndex) {
      Keep("a form index is above " + std::to_string(kMaxFormIndex));
      return;
    }
    if (index != static_cast<int>(entry_.read.size()))
      Keep("its forms are not numbered 0, 1, 2... in order");
    PluralFormSpan span;
    span.index = index;
    span.keyword_end = static_cast<std::size_t>(t.data() - text_.data()) + digits + 1;
    span.crlf = EndsInCrLf(text_, line);
    const std::string_view rest = t.substr(digits + 1);
    span.value_end = span.keyword_end + rest.size();
    // One space at least between the keyword and the quote, as saving writes.
    if (rest.empty() || rest[0] != ' ' || !MsgMod::IsCanonicalQuoted(TrimSpaces(rest), charset_))
      Keep(FormQuoting(index));
    entry_.read.push_back(std::move(span));
    form_ = &entry_.read.back();
    Start(form_->text, rest);
  }

  std::string_view text_;
  std::size_t begin_;
  std::size_t end_;
  DoubleByte charset_;
  PluralEntry entry_;
  std::string ignored_;
  std::string* target_ = nullptr;   // the value quoted lines go on
  PluralFormSpan* form_ = nullptr;  // the form being read, if any
  int plurals_ = 0;
};

}  // namespace

const std::string PluralForms::kEmpty;

PluralEntry ReadPluralEntry(std::string_view text, std::size_t begin, std::size_t end, bool whole,
                            DoubleByte charset) {
  PluralEntry entry = EntryReader(text, begin, end, charset).Read(whole);
  for (const PluralFormSpan& form : entry.read) {
    if (static_cast<std::size_t>(form.index) >= entry.forms.size())
      entry.forms.resize(static_cast<std::size_t>(form.index) + 1);
    entry.forms[static_cast<std::size_t>(form.index)] = form.text;
  }
  return entry;
}

void PluralForms::Read(std::string_view text, const std::vector<SlotSpan>& spans,
                       std::int32_t listed, std::string_view header, DoubleByte charset) {
  charset_ = charset;
  entries_.clear();
  present_.clear();
  int longest = 0;
  const std::size_t count = std::min(spans.size(), static_cast<std::size_t>(std::max(listed, 0)));
  for (std::size_t s = 0; s < count; ++s) {
    const SlotSpan& span = spans[s];
    if (!span.plural || span.entry_begin >= span.entry_end) continue;
    if (entries_.empty()) {
      entries_.resize(count);
      present_.assign(count, false);
    }
    entries_[s] = ReadPluralEntry(text, span.entry_begin, span.entry_end, span.whole, charset);
    present_[s] = true;
    longest = std::max(longest, static_cast<int>(entries_[s].forms.size()));
  }
  // The rule matters only to plural entries, and checking it takes a while.
  rule_ = entries_.empty() ? PluralRule() : ReadPluralRule(header, longest);
}

const PluralEntry* PluralForms::Entry(std::int32_t slot) const {
  if (slot < 0 || static_cast<std::size_t>(slot) >= present_.size() ||
      !present_[static_cast<std::size_t>(slot)])
    return nullptr;
  return &entries_[static_cast<std::size_t>(slot)];
}

int PluralForms::FormCount(std::int32_t slot) const {
  const PluralEntry* entry = Entry(slot);
  if (entry == nullptr) return 0;
  return std::max(rule_.forms, static_cast<int>(entry->forms.size()));
}

const std::string& PluralForms::Form(std::int32_t slot, int form) const {
  if (form < 0 || form >= FormCount(slot))
    throw std::out_of_range("no plural form " + std::to_string(form) + " in slot " +
                            std::to_string(slot));
  const std::vector<std::string>& forms = entries_[static_cast<std::size_t>(slot)].forms;
  return static_cast<std::size_t>(form) < forms.size() ? forms[static_cast<std::size_t>(form)]
                                                       : kEmpty;
}

void PluralForms::Store(std::int32_t slot, int form, const std::string& text) {
  (void)Form(slot, form);
  std::vector<std::string>& forms = entries_[static_cast<std::size_t>(slot)].forms;
  if (static_cast<std::size_t>(form) >= forms.size())
    forms.resize(static_cast<std::size_t>(form) + 1);
  forms[static_cast<std::size_t>(form)] = text;
}

bool PluralForms::AllFormsHoldText(std::int32_t slot) const {
  const int count = FormCount(slot);
  if (count == 0) return false;
  for (int form = 0; form < count; ++form)
    if (IsUntranslated(Form(slot, form))) return false;
  return true;
}
