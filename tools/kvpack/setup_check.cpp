// kvpack check: setup.ini and the language files read line by line with the installer's own line
// rules and key tables (core/descriptor.h, core/interface_texts.h, core/user_task.h), so that
// every finding says what the installer will make of the line.
#include "setup_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "core/code_page.h"
#include "core/descriptor.h"
#include "core/ini_document.h"
#include "core/interface_texts.h"
#include "core/language_list.h"
#include "core/package_format.h"
#include "core/placeholders.h"
#include "core/text.h"
#include "core/user_task.h"
#include "kvpack_internal.h"

namespace kvpack {
namespace {

// Longer lines are reported once and not looked at further: no text, path or registry value of
// the installer can use that much, and a message quoting them would be useless.
constexpr size_t kLongLine = 4096;
// Names and values quoted in messages are cut after this many characters.
constexpr size_t kShownLength = 40;

// Upper-cases character by character through UpperAscii; the maps and sets below use the result as
// a case-blind key, so "info", "Info" and "INFO" meet in one entry.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

// A name or value of a file, fit for a message: UTF-8, control characters as \xNN, cut short.
std::string Shown(std::string_view text, bool utf8File) {
  // The cut works on bytes, before escaping, so a cut text shows at most forty bytes of the
  // original plus the "..." marker; escapes can make the shown text longer than that.
  const bool cut = text.size() > kShownLength;
  if (cut) {
    text = text.substr(0, kShownLength);
    // Do not cut a UTF-8 sequence in two.
    while (utf8File && !text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
      text.remove_suffix(1);
    // The loop above drops the trailing continuation bytes and this line drops the lead byte
    // before them, so the last character goes as a whole even when it was complete.
    if (utf8File && !text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0)
      text.remove_suffix(1);
  }
  std::string clean;
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Bytes below 0x20 and DEL become \xNN with two upper-case hex digits, so a tab (9) shows as
    // \x09 and a message stays on one line.
    if (b < 0x20 || b == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      clean += "\\x";
      clean += kHex[b >> 4];
      clean += kHex[b & 15];
    } else {
      clean += c;
    }
  }
  // A file without the UTF-8 mark holds Windows-1252 bytes, which are converted here after
  // escaping, so every message is UTF-8.
  std::string out = "\"" + (utf8File ? clean : Windows1252ToUtf8(clean));
  return out + (cut ? "...\"" : "\"");
}

// Edits (insert, delete, change, swap two neighbours) between two names, ignoring ASCII case.
size_t Distance(std::string_view a, std::string_view b) {
  // Names longer than 64 characters get SIZE_MAX, which no allowed distance in Nearest reaches, so
  // they never get a suggestion; this also keeps the table at most 65 by 65.
  if (a.size() > 64 || b.size() > 64) return SIZE_MAX;
  // d[i][j] is the edit count between the first i characters of a and the first j of b; row 0 and
  // column 0 count pure insertions or deletions.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = UpperAscii(a[i - 1]) == UpperAscii(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // A swap of two neighbours costs one edit, so "Tilte" and "Title" are 1 apart, not 2.
      if (i > 1 && j > 1 && UpperAscii(a[i - 1]) == UpperAscii(b[j - 2]) &&
          UpperAscii(a[i - 2]) == UpperAscii(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// The candidate nearest to `name`, when it is near enough to be a typing mistake.
std::optional<std::string> Nearest(std::string_view name, const std::vector<std::string>& candidates) {
  // The allowed distance is a third of the name's length, kept between 1 and 3: a 2-character name
  // allows 1, a 7-character name allows 2, and names of 9 or more characters allow 3.
  const size_t allowed = std::max<size_t>(1, std::min<size_t>(3, name.size() / 3));
  std::optional<std::string> best;
  // Starting one above the allowed distance rejects every farther candidate; the strict < keeps
  // the first of equally near candidates, in the order they are given.
  size_t bestDistance = allowed + 1;
  for (const std::string& candidate : candidates) {
    const size_t distance = Distance(name, candidate);
    if (distance < bestDistance) bestDistance = distance, best = candidate;
  }
  return best;
}

// The groups and keys a file may hold.
struct Schema {
  // A group's name and keys as the installer's tables spell them; suggestions show these
  // spellings.
  struct Group {
    std::string name;
    std::vector<std::string> keys;
  };
  std::vector<Group> groups;
  std::string taskGroup;  // the group whose keys Task1, Task2, ... are task lines
  std::string otherFile;  // what the groups of the other kind of file belong to
  // The group names of the other kind of file, so that a group put into the wrong file can be
  // named as such.
  std::vector<std::string> otherGroups;

  // Matches without regard to ASCII case, since a header may be spelled in any case; nullptr when
  // the schema has no such group.
  const Group* Find(std::string_view group) const {
    for (const Group& g : groups)
      if (EqualsNoCase(g.name, group)) return &g;
    return nullptr;
  }
  std::vector<std::string> GroupNames() const {
    std::vector<std::string> names;
    for (const Group& g : groups) names.push_back(g.name);
    return names;
  }
};

// Appends the key to the group of exactly this spelling, or to a new group at the end; a key that
// the group already holds is not added twice.
void AddKey(Schema& schema, std::string_view group, std::string_view key) {
  for (Schema::Group& g : schema.groups) {
    if (g.name != group) continue;
    if (std::find(g.keys.begin(), g.keys.end(), key) == g.keys.end()) g.keys.emplace_back(key);
    return;
  }
  schema.groups.push_back({std::string(group), {std::string(key)}});
}

// Each group of the interface text table once, in order of first appearance.
std::vector<std::string> LanguageGroups() {
  std::vector<std::string> groups;
  for (size_t i = 0; i < InterfaceTextCount(); ++i) {
    const std::string group(InterfaceTextGroup(i));
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
  return groups;
}

// Each entry of the descriptor key table becomes a group/key pair of the schema.
Schema DescriptorSchema() {
  Schema schema;
  for (const DescriptorKey* k = DescriptorKeysBegin(); k != DescriptorKeysEnd(); ++k) {
    // Task<n> keys are no fixed keys; the task group is remembered so that IniScanner::Key can
    // recognise them by number in that group alone.
    if (k->type == KeyType::TaskLine) {
      schema.taskGroup = k->group;
      AddKey(schema, k->group, std::string(k->key) + "1");  // for suggestions only
    } else {
      AddKey(schema, k->group, k->key);
    }
  }
  schema.otherFile = "a language file";
  schema.otherGroups = LanguageGroups();
  return schema;
}

// The keys of a language file come from the interface text table; setup.ini's group names are kept
// as otherGroups, so a setup.ini group found in a language file is named as belonging there.
Schema LanguageSchema() {
  Schema schema;
  for (size_t i = 0; i < InterfaceTextCount(); ++i)
    AddKey(schema, InterfaceTextGroup(i), InterfaceTextKey(i));
  schema.otherFile = "setup.ini";
  schema.otherGroups = DescriptorSchema().GroupNames();
  return schema;
}

class Reporter {
 public:
  Reporter(std::vector<Finding>& out, std::string file) : out_(out), file_(std::move(file)) {}
  void Error(size_t line, std::string text) { out_.push_back({file_, line, true, std::move(text)}); }
  void Warning(size_t line, std::string text) {
    out_.push_back({file_, line, false, std::move(text)});
  }

 private:
  std::vector<Finding>& out_;
  std::string file_;
};

// Where the read occurrence of each group and key stands.
struct KeyLine {
  // The line of the first occurrence; later occurrences are only reported as repeats.
  size_t line = 0;
  bool skipped = false;  // a line too long to look at: no further findings about it
};

// The result of reading one file: IniScanner fills it, and DescriptorCheck reads its document and
// line tables afterwards.
struct Scan {
  bool text = false;  // false: not a text file, nothing else said
  bool utf8 = false;
  // The whole file as IniDocument parses it; the installer's readers take their values from it.
  IniDocument document;
  std::map<std::string, size_t> groups;                 // upper-cased group -> header line
  std::map<std::pair<std::string, std::string>, KeyLine> keys;  // upper-cased group, key
  // Task keys are kept by number, apart from keys, because the number and not the spelling decides
  // which line the installer reads.
  std::map<int, KeyLine> tasks;                         // n of Task<n> -> its line
  // DescriptorCheck::Missing consults this, so a group or key already proposed by a finding is not
  // reported missing a second time.
  std::set<std::string> suggested;  // upper-cased "GROUP" and "GROUP/KEY" a finding proposed

  // Both names are upper-cased to match the stored keys; nullptr when the key never stood under a
  // known group.
  const KeyLine* Key(std::string_view group, std::string_view key) const {
    auto it = keys.find({Upper(group), Upper(key)});
    return it == keys.end() ? nullptr : &it->second;
  }
};

// A file is taken for text when it holds no NUL byte and few other control characters.
bool LooksLikeText(std::string_view bytes) {
  // A NUL byte anywhere rejects the file at once; other control characters, apart from tab, CR and
  // LF, may make up at most 1% of the bytes, so 10 in a 1000-byte file pass and 11 do not. An
  // empty file passes.
  if (bytes.find('\0') != std::string_view::npos) return false;
  size_t controls = 0;
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F) ++controls;
  }
  return controls * 100 <= bytes.size();
}


// Length of a well-formed UTF-8 sequence of two or more bytes starting at `at`, or 0.
size_t Utf8SequenceAt(std::string_view text, size_t at) {
  // The lead byte fixes the number of continuation bytes: C2 to DF take one, E0 to EF two, F0 to
  // F4 three; C0, C1, the bytes above F4 and the continuation bytes 80 to BF start no sequence.
  const unsigned char b = static_cast<unsigned char>(text[at]);
  const size_t need = (b >= 0xC2 && b <= 0xDF)   ? 1
                      : (b >= 0xE0 && b <= 0xEF) ? 2
                      : (b >= 0xF0 && b <= 0xF4) ? 3
                                                 : 0;
  // Too few bytes left for the whole sequence also gives 0, so a C3 as the last byte of the text
  // counts as no sequence.
  if (need == 0 || text.size() - at <= need) return 0;
  for (size_t i = 1; i <= need; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  return need + 1;
}

// Why the reader takes a value of a file with the UTF-8 mark as empty: the first character it
// cannot hold (beyond U+00FF) or bytes that are not UTF-8. Empty when it reads the value.
std::string UnreadableInUtf8(std::string_view value) {
  // Only the lead bytes C2 and C3 carry U+0080 to U+00FF, so only their sequences read: "é" (C3
  // A9) reads, "€" (E2 82 AC) is refused.
  for (size_t i = 0; i < value.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(value[i]);
    if (b < 0x80) continue;
    const size_t length = Utf8SequenceAt(value, i);
    if (length == 0) {
      // A sequence cut off by the end of the value is dropped, not refused.
      if (b >= 0xC2 && b <= 0xF4 && value.size() - i <= 3) return {};
      return "bytes that are not UTF-8";
    }
    if (b > 0xC3) return "\"" + std::string(value.substr(i, length)) + "\", a character beyond U+00FF";
    // Skips the continuation bytes of the accepted sequence.
    i += length - 1;
  }
  return {};
}

// Text without the UTF-8 mark that holds UTF-8 sequences: the installer shows every byte of them
// as a character of its own.
bool HoldsUtf8(std::string_view text) {
  // A byte of 0x80 or above that starts no well-formed sequence makes the text plain Windows-1252
  // and the result false; true needs at least one multibyte sequence and no stray byte.
  bool multibyte = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < 0x80) continue;
    const size_t length = Utf8SequenceAt(text, i);
    if (length == 0) return false;
    multibyte = true;
    i += length - 1;
  }
  return multibyte;
}

// These five byte values have no character in Windows-1252.
bool HoldsUndefinedWindows1252(std::string_view text) {
  return text.find_first_of("\x81\x8D\x8F\x90\x9D") != std::string_view::npos;
}

bool IsDecimal(std::string_view text) {
  // One leading sign is allowed, then at least one digit and nothing else: "-12" and "+0" pass,
  // while "+", "" and "1 " do not.
  const size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string_view::npos;
}

// n of a key Task<n>, as the installer forms the keys: decimal without leading zeros. `taskKey`
// tells whether the key has the form Task<digits> at all; n is 0 when the installer never reads it.
int TaskNumberOf(std::string_view key, bool& taskKey) {
  // True for "Task" in any case followed only by one or more digits, so "task12" counts, while
  // "Task" and "Task1a" do not.
  taskKey = key.size() > 4 && EqualsNoCase(key.substr(0, 4), "Task") &&
            key.substr(4).find_first_not_of("0123456789") == std::string_view::npos;
  // A leading zero, more than five digits or a value above 32767 gives 0: "Task07" and
  // "Task123456" are never read. With at most five digits std::stoi stays within int.
  if (!taskKey || key[4] == '0' || key.size() > 9) return 0;
  const int n = std::stoi(std::string(key.substr(4)));
  return n <= 32767 ? n : 0;
}

// Calls visit(number, line) for every line, numbered as editors number them: CR LF, CR and LF
// each end one line.
template <class Visit>
void ForEachLine(std::string_view bytes, Visit visit) {
  size_t number = 1;
  for (size_t i = 0; i < bytes.size(); ++number) {
    size_t end = bytes.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = bytes.size();
    visit(number, bytes.substr(i, end - i));
    i = end;
    if (i < bytes.size()) i += bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
  }
}

// Reads a file line by line as the installer does and reports what it cannot use: lines too long
// to use, groups and keys it does not know (with the nearest known name), repeated groups and
// keys, and text it will show wrongly.
class IniScanner {
 public:
  // Keeps references only, so the schema, the reporter and the scan must outlive the scanner.
  IniScanner(const Schema& schema, Reporter& report, Scan& scan)
      : schema_(schema), report_(report), scan_(scan) {}

  // Makes two passes over the lines: the first only collects the group headers, the second checks
  // each line. The encoding and misplaced-key summaries come last, once every line has been seen.
  void Run(std::string_view bytes, bool reportEmpty) {
    if (!LooksLikeText(bytes)) {
      report_.Error(0, "not a text file (it holds NUL bytes or control characters): the installer "
                       "finds no groups or keys in it");
      return;
    }
    // CheckSetup runs DescriptorCheck only when this is set; a file taken for binary leaves it
    // false and gets the one finding above.
    scan_.text = true;
    scan_.document.Parse(bytes);
    scan_.utf8 = scan_.document.Utf8();
    if (scan_.utf8) bytes.remove_prefix(3);
    // The group headers the file has anywhere, so that keys standing under the wrong group can
    // be told from keys whose own header is missing.
    ForEachLine(bytes, [&](size_t, std::string_view text) {
      const IniLineView line = ParseIniLine(text);
      if (line.kind == IniLineView::Kind::Group) headers_.insert(Upper(line.name));
    });
    if (reportEmpty && bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
      report_.Warning(0, "empty: every key keeps its default");
    ForEachLine(bytes, [&](size_t number, std::string_view text) { Line(number, text); });
    // All encoding findings become one warning at the first such line, with a count of the other
    // lines. Whether it speaks of UTF-8 or of undefined bytes depends only on that first line.
    if (encodingLines_ > 0) {
      std::string message =
          encodingUtf8_
              ? "UTF-8 text in a file without the UTF-8 byte-order mark: the installer shows "
                "every byte of it as a character of its own; save the file as UTF-8 with the "
                "mark, or in Windows-1252"
              : "bytes that Windows-1252 does not define (hexadecimal 81, 8D, 8F, 90 or 9D)";
      if (encodingLines_ > 1)
        message += " (and " + std::to_string(encodingLines_ - 1) + " more lines)";
      report_.Warning(encodingLine_, message);
    }
    // misplaced_ is ordered by group name. The wording depends on the file's headers: if it has
    // the group's header anywhere, the keys only stand above the first group; if not, the header
    // itself is missing.
    for (const auto& [group, keys] : misplaced_) {
      std::string names;
      for (const std::string& key : keys.second) names += (names.empty() ? "" : ", ") + key;
      const bool one = keys.second.size() == 1;
      if (headers_.count(Upper(group)))
        report_.Warning(keys.first, names + (one ? " stands" : " stand") +
                                        " before the first group and " + (one ? "is" : "are") +
                                        " never read; " + (one ? "it belongs" : "they belong") +
                                        " in [" + group + "]");
      else
        report_.Warning(keys.first, names + (one ? " belongs" : " belong") + " in [" + group +
                                        "], but the file has no [" + group +
                                        "] header: the installer ignores " + (one ? "it" : "them") +
                                        " where " + (one ? "it stands" : "they stand"));
    }
  }

 private:
  // BeforeFirstGroup means no header has been read yet. Known means the lines stand under a schema
  // group. Ignored means they stand under an unknown or repeated header, whose keys the installer
  // never reads, so they are not checked.
  enum class State { BeforeFirstGroup, Known, Ignored };

  // Quotes in the file's own encoding, as scan_.utf8 says.
  std::string Quote(std::string_view text) const { return Shown(text, scan_.utf8); }

  // Records "GROUP" or "GROUP/KEY", upper-cased; DescriptorCheck::WasSuggested forms the same
  // strings to look them up.
  void Suggested(std::string_view group, std::string_view key = {}) {
    scan_.suggested.insert(key.empty() ? Upper(group) : Upper(group) + "/" + Upper(key));
  }

  void Line(size_t number, std::string_view text) {
    // Holds for the current line only: an over-long line still moves the group state and counts
    // for repeats, but makes no further findings.
    quiet_ = text.size() > kLongLine;
    if (quiet_)
      report_.Warning(number, "line of " + std::to_string(text.size()) +
                                  " characters: longer than any text, path or registry value the "
                                  "installer can use; not checked further");
    // encodingLines_++ == 0 is true only for the first such line, so encodingLine_ and
    // encodingUtf8_ keep that line's values while the count grows; a file with the UTF-8 mark
    // skips this check.
    if (!quiet_ && !scan_.utf8 && (HoldsUtf8(text) || HoldsUndefinedWindows1252(text)) &&
        encodingLines_++ == 0) {
      encodingLine_ = number;
      encodingUtf8_ = HoldsUtf8(text);
    }
    const IniLineView line = ParseIniLine(text);
    if (line.kind == IniLineView::Kind::Group) Group(number, line);
    if (line.kind == IniLineView::Kind::Key) Key(number, line);
    // Only a file with the UTF-8 mark can hold unreadable values; the check runs for every key
    // line, whatever group it stands in.
    if (line.kind == IniLineView::Kind::Key && scan_.utf8 && !quiet_) {
      const std::string why = UnreadableInUtf8(line.value);
      if (!why.empty())
        report_.Error(number, "the value of " + Quote(line.name) + " holds " + why +
                                  ": the installer reads it as empty text (a file with the UTF-8 "
                                  "byte-order mark may hold only characters up to U+00FF)");
    }
  }

  void Group(size_t number, const IniLineView& line) {
    // Cleared first, so a repeated header also leaves the keys below it without a group.
    group_ = nullptr;
    if (!quiet_ && !line.closed)
      report_.Warning(number, "group header without \"]\": the name runs to the end of the line");
    const std::string upper = Upper(line.name);
    // Repeats are found by upper-cased name, so [info] after [Info] counts as one; the Ignored
    // state then skips the keys below it.
    if (const auto seen = scan_.groups.find(upper); seen != scan_.groups.end()) {
      state_ = State::Ignored;
      if (!quiet_)
        report_.Warning(number, "group " + Quote(line.name) + " again (first at line " +
                                    std::to_string(seen->second) +
                                    "): the installer reads only the first, and ignores the keys "
                                    "below this one");
      return;
    }
    // Every first header is recorded, known or not; Missing later looks up "INFO" here.
    scan_.groups[upper] = number;
    group_ = schema_.Find(line.name);
    state_ = group_ ? State::Known : State::Ignored;
    if (group_ || quiet_) return;
    // Quote gives "\"name\"": dropping its first character and turning the last quote into "]"
    // gives "[name]", or "[name...]" when cut, so "Setings" becomes "[Setings]".
    std::string message = "unknown group [" + Quote(line.name).substr(1);
    message.back() = ']';
    const std::string trimmed = TrimBlanksTabs(line.name);
    const Schema::Group* same = schema_.Find(trimmed);
    // At most one hint is added, tried in this order: blanks inside the brackets (" Info " trims
    // to a known group), then a near spelling, then a group of the other kind of file.
    if (same && trimmed != line.name) {
      message += ": blanks inside the brackets are part of the name, [" + same->name + "] is meant?";
      Suggested(same->name);
    } else if (auto nearest = Nearest(line.name, schema_.GroupNames())) {
      message += ", did you mean [" + *nearest + "]?";
      Suggested(*nearest);
    } else if (std::any_of(schema_.otherGroups.begin(), schema_.otherGroups.end(),
                           [&](const std::string& g) { return EqualsNoCase(g, line.name); })) {
      message += ": it belongs in " + schema_.otherFile;
    }
    report_.Warning(number, message + " (the installer ignores the group and its keys)");
  }

  // Returns the schema's own spelling of the key, found without regard to ASCII case, so messages
  // show the table's spelling.
  const std::string* KnownKey(const Schema::Group& group, std::string_view key) const {
    for (const std::string& k : group.keys)
      if (EqualsNoCase(k, key)) return &k;
    return nullptr;
  }

  void Key(size_t number, const IniLineView& line) {
    // Keys under an ignored group are not looked at; the finding about their group covers them.
    if (state_ == State::Ignored) return;
    const std::string_view key = line.name;
    bool taskKey = false;
    // Task keys are recognised only in the task group; elsewhere taskKey stays false and task
    // stays 0.
    const int task = group_ && EqualsNoCase(group_->name, schema_.taskGroup) ? TaskNumberOf(key, taskKey) : 0;
    const std::string* known = group_ ? KnownKey(*group_, key) : nullptr;
    // A key line that is not closed (the finding below calls this having no "=") and is neither a
    // known key nor a task key is reported as no key line at all.
    if (!line.closed && !taskKey && !known) {
      if (!quiet_)
        report_.Warning(number, "line " + Quote(key) +
                                    " is neither a key = value line, a [group] header nor a ; "
                                    "comment: the installer ignores it");
      return;
    }
    // Before the first header group_ is null, so every key line lands here. A key known to any
    // group joins that group's misplaced summary instead of being reported alone.
    if (state_ == State::BeforeFirstGroup) {
      if (quiet_) return;
      for (const Schema::Group& g : schema_.groups) {
        if (const std::string* k = KnownKey(g, key)) {
          Misplaced(number, g, *k);
          return;
        }
      }
      report_.Warning(number, "key " + Quote(key) + " stands before the first group and is never read");
      return;
    }
    // Task keys go by number and never enter scan_.keys.
    if (taskKey) {
      TaskKey(number, key, task);
      return;
    }
    if (known) {
      const auto id = std::make_pair(Upper(group_->name), Upper(key));
      // Repeats are found by upper-cased group and key; only the first line is recorded, marked
      // skipped when it was too long, and DescriptorCheck then leaves its value alone.
      if (const auto seen = scan_.keys.find(id); seen != scan_.keys.end()) {
        if (!quiet_)
          report_.Warning(number, *known + " again in [" + group_->name + "] (first at line " +
                                      std::to_string(seen->second.line) + "): only the first is read");
        return;
      }
      scan_.keys[id] = {number, quiet_};
      if (!quiet_ && !line.closed)
        report_.Warning(number, *known + " has no \"=\": it reads as empty");
      return;
    }
    // Reached only in the Known state, where group_ is set; UnknownKey relies on that.
    if (!quiet_) UnknownKey(number, key);
  }

  void TaskKey(size_t number, std::string_view key, int task) {
    // Covers the Task<digits> keys that the installer never forms, such as "Task0", "Task01" or
    // "Task99999".
    if (task == 0) {
      if (!quiet_)
        report_.Warning(number, "key " + Quote(key) +
                                    " is never read: task lines are Task1, Task2, ... numbered "
                                    "from 1 without leading zeros");
      return;
    }
    if (const auto seen = scan_.tasks.find(task); seen != scan_.tasks.end()) {
      if (!quiet_)
        report_.Warning(number, "Task" + std::to_string(task) + " again (first at line " +
                                    std::to_string(seen->second.line) + "): only the first is read");
      return;
    }
    // skipped mirrors quiet_, so Tasks checks no over-long task line.
    scan_.tasks[task] = {number, quiet_};
  }

  // A known key standing where the installer does not look for it: one finding for all the keys
  // of its group, since one missing header misplaces them all.
  void Misplaced(size_t number, const Schema::Group& group, const std::string& key) {
    // The first key of a group fixes the line the summary is reported at; later keys only join the
    // list.
    auto& entry = misplaced_[group.name];
    if (entry.second.empty()) entry.first = number;
    entry.second.push_back(key);
    Suggested(group.name);
    Suggested(group.name, key);
  }

  // The same name in another group, else the nearest name in this group, else the nearest
  // anywhere.
  void UnknownKey(size_t number, std::string_view key) {
    // The other groups are tried in schema order, and the first that knows the key decides. If
    // that group has no header anywhere in the file, the key joins its misplaced summary and no
    // unknown-key finding is made; otherwise the group and key are proposed.
    std::string proposal;
    for (const Schema::Group& g : schema_.groups) {
      const std::string* same = &g != group_ ? KnownKey(g, key) : nullptr;
      if (same && !headers_.count(Upper(g.name))) {
        Misplaced(number, g, *same);
        return;
      }
      if (same) {
        proposal = "[" + g.name + "] " + *same;
        Suggested(g.name, *same);
        break;
      }
    }
    if (proposal.empty()) {
      // Next comes the nearest key of the current group, then the nearest in each group in schema
      // order, and the first match wins; "Titl" in [Info] is 1 edit from "Titel", within the 1
      // allowed for four characters.
      if (auto nearest = Nearest(key, group_->keys)) {
        proposal = *nearest;
        Suggested(group_->name, *nearest);
      }
    }
    for (size_t i = 0; proposal.empty() && i < schema_.groups.size(); ++i) {
      if (auto nearest = Nearest(key, schema_.groups[i].keys)) {
        proposal = "[" + schema_.groups[i].name + "] " + *nearest;
        Suggested(schema_.groups[i].name, *nearest);
      }
    }
    // The message always names the group the key stands in; the proposal may name another group.
    std::string message = "unknown key " + Quote(key) + " in [" + group_->name + "]";
    if (!proposal.empty()) message += ", did you mean " + proposal + "?";
    report_.Warning(number, message + " (the installer ignores it)");
  }

  const Schema& schema_;
  Reporter& report_;
  Scan& scan_;
  // Every header of the file, collected by the first pass of Run.
  std::set<std::string> headers_;  // upper-cased
  // Group -> the line of its first misplaced key, and the keys.
  std::map<std::string, std::pair<size_t, std::vector<std::string>>> misplaced_;
  State state_ = State::BeforeFirstGroup;
  const Schema::Group* group_ = nullptr;
  bool quiet_ = false;
  // The line of the first encoding finding, and how many lines had one.
  size_t encodingLine_ = 0, encodingLines_ = 0;
  bool encodingUtf8_ = false;
};

// The files of a folder by their package names, looked up without regard to ASCII case as
// Windows looks them up.
class FolderIndex {
 public:
  // Walks the folder through CollectTree with the default TimeRule, since times do not matter
  // here. Folders are dropped and files are keyed by upper-cased package name, with backslashes; a
  // name CollectTree refuses fails the load with its reason.
  bool Load(const fs::path& root, std::string& error) {
    std::vector<SourceItem> items;
    if (!CollectTree(root, TimeRule{}, items, error)) return false;
    for (SourceItem& item : items)
      if (!item.folder) files_[Upper(item.name)] = {item.path, item.size};
    root_ = root;
    return true;
  }
  // A name as setup.ini writes it: backslashes or slashes, any case.
  const fs::path* Find(std::string_view name) const {
    // Both "./Docs/Read.txt" and ".\docs\read.txt" become DOCS\READ.TXT, since every leading ".\"
    // is removed.
    std::string key = Upper(name);
    std::replace(key.begin(), key.end(), '/', '\\');
    while (key.rfind(".\\", 0) == 0) key.erase(0, 2);
    const auto it = files_.find(key);
    return it == files_.end() ? nullptr : &it->second.first;
  }
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // Only upper-cases the name: unlike Find, it changes no slash and strips no ".\". It gives 0 for
  // an absent file, as for an empty one.
  uint64_t Size(std::string_view name) const {
    std::string key = Upper(name);
    const auto it = files_.find(key);
    return it == files_.end() ? 0 : it->second.second;
  }
  const fs::path& root() const { return root_; }

 private:
  std::map<std::string, std::pair<fs::path, uint64_t>> files_;
  fs::path root_;
};

// Counts "C:\x", "C:x", "\x" and "/x"; "x\y" and "%ProgDir%\x" do not count.
bool HasDriveOrRoot(std::string_view path) {
  return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

// The %Name% tokens of a value: text between two "%" made only of letters, digits and "_".
std::vector<std::string_view> PlaceholderTokens(std::string_view value) {
  std::vector<std::string_view> tokens;
  size_t i = value.find('%');
  while (i != std::string_view::npos) {
    const size_t j = value.find('%', i + 1);
    if (j == std::string_view::npos) break;
    const std::string_view inner = value.substr(i + 1, j - i - 1);
    const bool name = !inner.empty() && std::all_of(inner.begin(), inner.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (name) {
      tokens.push_back(value.substr(i, j - i + 1));
      // After a token the search restarts past its closing "%", so "%A%%B%" gives two tokens, each
      // with both percent signs.
      i = value.find('%', j + 1);
    } else {
      // When the text between two "%" is no name, the closing "%" is tried as the next opening
      // one: in "a%b c%Name%" the blank spoils the first pair, and "%Name%" is still found.
      i = j;
    }
  }
  return tokens;
}

// Compared whole with a token, percent signs included; bit is this placeholder's bit in the masks
// of placeholders that a value may hold.
struct PlaceholderName {
  std::string name;
  unsigned bit;
};

// All folder placeholders share the one bit kReplacesFolders, and the other four get a bit each,
// so a mask of kReplacesFolders allows the whole folder set at once.
std::vector<PlaceholderName> AllPlaceholders() {
  std::vector<PlaceholderName> names;
  for (size_t i = 0; i < FolderPlaceholderCount(); ++i)
    names.push_back({std::string(FolderPlaceholderName(i)), kReplacesFolders});
  names.push_back({kInstallDirPlaceholder, kReplacesInstallDir});
  names.push_back({kProgDirPlaceholder, kReplacesProgDir});
  names.push_back({kStartMenuDirPlaceholder, kReplacesStartMenuDir});
  names.push_back({kLanguageIdPlaceholder, kReplacesLanguageId});
  return names;
}

// The checks of setup.ini's values, of the files its keys name and of the language files.
class DescriptorCheck {
 public:
  // ini_ is bound to scan.document, so every value read comes from the same parse that IniScanner
  // made.
  DescriptorCheck(const CheckRequest& request, const FolderIndex& setup, const FolderIndex* product,
                  Scan& scan, Reporter& report, std::vector<Finding>& findings)
      : request_(request), setup_(setup), product_(product), scan_(scan), report_(report),
        findings_(findings), ini_(scan.document) {}

  // Checks only keys that stood under a known group and were not too long; task lines are left to
  // Tasks. Missing, Split and Tasks then look at the file as a whole.
  void Run() {
    for (const DescriptorKey* k = DescriptorKeysBegin(); k != DescriptorKeysEnd(); ++k) {
      const KeyLine* line = scan_.Key(k->group, k->key);
      if (!line || line->skipped) continue;
      if (k->type == KeyType::Number || k->type == KeyType::Flag || k->type == KeyType::Count)
        Number(*k, line->line);
      else if (k->type == KeyType::Text)
        Text(*k, line->line);
    }
    Missing();
    Split();
    Tasks();
  }

 private:
  // Values are quoted as Windows-1252 text and converted to UTF-8.
  std::string Quote(std::string_view text) const { return Shown(text, false); }
  // Forms the same strings as IniScanner::Suggested, so a key that a finding already proposed is
  // not reported missing again.
  bool WasSuggested(std::string_view group, std::string_view key = {}) const {
    return scan_.suggested.count(key.empty() ? Upper(group) : Upper(group) + "/" + Upper(key)) != 0;
  }
  // Gives 0 when the key does not appear, which turns a finding into one about the whole file.
  size_t LineOf(DescriptorKeyId id) const {
    const DescriptorKey& k = DescriptorKeyInfo(id);
    const KeyLine* line = scan_.Key(k.group, k.key);
    return line ? line->line : 0;
  }

  void Number(const DescriptorKey& k, size_t line) {
    const std::string value = ReadDescriptorText(ini_, k.id, "");
    const std::string name = std::string(k.key);
    // An empty value reads as 0, whatever the key's default; only keys whose default is not 0 get
    // the warning.
    if (value.empty()) {
      if (k.numberDefault != 0)
        report_.Warning(line, name + " is empty: the installer reads 0, not its default " +
                                  std::to_string(k.numberDefault));
      return;
    }
    // Parsed before the check so that the error can say what the installer makes of a value that
    // is no number.
    const int32_t number = ParseDecimal(value);
    if (!IsDecimal(value)) {
      report_.Error(line, name + " = " + Quote(value) + " is not a number: the installer reads it as " +
                              std::to_string(number));
      return;
    }
    // 256, for example, is not 0, but 256 & 0xFF is, so the flag is off.
    if (k.type == KeyType::Flag && number != 0 && (number & 0xFF) == 0)
      report_.Warning(line, name + " = " + value + " counts as 0: only the low 8 bits of the number are used");
    if (k.type == KeyType::Count && TaskCount(number) != number)
      report_.Warning(line, name + " = " + value + " is read as " + std::to_string(TaskCount(number)) +
                                ": only the low 16 bits of the number are used");
  }

  void Text(const DescriptorKey& k, size_t line) {
    const std::string value = ReadDescriptorText(ini_, k.id, "");
    const std::string name = std::string(k.key);
    switch (k.role) {
      case KeyRole::None: break;
      case KeyRole::LanguageList: Languages(value, line); break;
      case KeyRole::SetupProgram:
      case KeyRole::SetupScript: SetupFile(k, value, line); break;
      case KeyRole::ProductFile: ProductFile(name, value, line); break;
      case KeyRole::Guid: Guid(value, line); break;
      case KeyRole::ProgramFolder: ProgramFolder(name, value, line); break;
      case KeyRole::ExtensionList: Extensions(name, value, line); break;
    }
  }

  // Stops at the first failure: the name must stay inside the setup folder, the file must be there
  // (found without regard to case), and a script must end in .vbs or .js in any case.
  void SetupFile(const DescriptorKey& k, const std::string& value, size_t line) {
    if (value.empty()) return;
    const std::string name = k.key;
    if (!IsSafeEntryName(value)) {
      report_.Error(line, name + " = " + Quote(value) + " names no file of the setup folder (a drive, a root or \"..\")");
      return;
    }
    if (!setup_.Has(value)) {
      report_.Error(line, name + " = " + Quote(value) + " is not in the setup folder: " +
                              (k.id == kKeyBeforeSetup
                                   ? "the installer stops with \"The installation is damaged or some files are missing.\""
                                   : std::string("it never runs")));
      return;
    }
    if (k.role == KeyRole::SetupScript) {
      std::string extension = ExtensionOf(value);
      for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (extension != "vbs" && extension != "js")
        report_.Error(line, name + " = " + Quote(value) + " is neither a .vbs nor a .js file: the installer runs nothing");
    }
  }

  void ProductFile(const std::string& name, const std::string& value, size_t line) {
    if (value.empty()) return;
    // A drive or root is refused here before IsSafeTaskPath sees the value; whether the file
    // exists is checked only when a product folder was given.
    if (HasDriveOrRoot(value) || !IsSafeTaskPath(value)) {
      report_.Error(line, name + " = " + Quote(value) +
                              " must name a file below the program folder, relative to it (no drive, root or \"..\")");
      return;
    }
    if (product_ && !product_->Has(value))
      report_.Error(line, name + " = " + Quote(value) + " is not in the product folder " +
                              Quote(Show(product_->root())));
  }

  void Guid(const std::string& value, size_t line) {
    if (value.empty()) return;  // reported with the missing keys
    // Each X stands for a hexadecimal digit in either case and every other character must match,
    // so a valid value is exactly 38 characters long.
    static const char kForm[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    bool ok = value.size() == sizeof kForm - 1;
    for (size_t i = 0; ok && i < value.size(); ++i)
      ok = kForm[i] == 'X' ? std::isxdigit(static_cast<unsigned char>(value[i])) != 0 : value[i] == kForm[i];
    if (!ok)
      report_.Error(line, "GUID = " + Quote(value) + " is not of the form " + kForm +
                              " (kvpack init writes a fresh one)");
  }

  // Reports placeholders the installer does not replace in this value; `what` names the value.
  void Placeholders(const std::string& what, std::string_view value, unsigned replaced, size_t line) {
    // Built once, on the first call.
    static const std::vector<PlaceholderName> kAll = AllPlaceholders();
    for (std::string_view token : PlaceholderTokens(value)) {
      // Names must match exactly, percent signs and case included. For an unknown token, only the
      // names allowed in this value are offered, and Nearest ignores case, so a token that differs
      // only in case gets its placeholder proposed with the case hint.
      const auto exact = std::find_if(kAll.begin(), kAll.end(), [&](const PlaceholderName& p) { return p.name == token; });
      if (exact != kAll.end()) {
        if (!(replaced & exact->bit))
          report_.Error(line, what + ": " + std::string(token) + " is not replaced there");
        continue;
      }
      std::vector<std::string> names;
      for (const PlaceholderName& p : kAll)
        if (replaced & p.bit) names.push_back(p.name);
      std::string message = what + ": unknown placeholder " + Quote(token) + ", left as written";
      if (auto nearest = Nearest(token, names))
        message += "; did you mean " + *nearest + "? (placeholder names are case-sensitive)";
      report_.Error(line, message);
    }
  }

  void ProgramFolder(const std::string& name, const std::string& value, size_t line) {
    // A path with a drive or root and any "%" gets only this warning; otherwise two or more "%"
    // are checked against the folder placeholders.
    if (HasDriveOrRoot(value) && value.find('%') != std::string::npos) {
      report_.Warning(line, name + " = " + Quote(value) + ": placeholders in a path with a drive are not replaced");
      return;
    }
    if (CountChar(value, '%') >= 2) Placeholders(name, value, kReplacesFolders, line);
  }

  void Extensions(const std::string& name, const std::string& value, size_t line) {
    if (value.empty()) return;
    const size_t bars = CountChar(value, '|');
    // The installer looks at as many fields as there are "|", or at one when there is none.
    const size_t examined = bars == 0 ? 1 : bars;
    size_t start = 0;
    // start <= size lets the empty field after a trailing bar be visited; the loop ends after the
    // field that has no bar.
    for (size_t field = 1; start <= value.size(); ++field) {
      const size_t bar = value.find('|', start);
      const std::string_view extension =
          std::string_view(value).substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      // Fields beyond the examined ones are warned about only when not blank; the leading-dot
      // warning goes only to examined fields.
      if (field > examined && !TrimBlanksTabs(extension).empty()) {
        report_.Warning(line, name + ": " + Quote(extension) + " after the last \"|\" is not looked at; end every extension with \"|\"");
      } else if (!extension.empty() && extension[0] == '.') {
        report_.Warning(line, name + ": " + Quote(extension) + " is compared with the text after a file name's last dot, so it never matches; write it without the dot");
      }
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }

  void Languages(const std::string& value, size_t line) {
    if (value.empty()) return;
    std::vector<std::string> files;
    const size_t bars = CountChar(value, '|');
    // With no bar or one bar the value is a single entry, read through PickLanguageFile; text
    // after a single bar is never an entry.
    if (bars <= 1) {
      files.push_back(PickLanguageFile(value, 0).file);
      const std::string rest = bars == 1 ? TrimBlanksTabs(value.substr(value.find('|') + 1)) : "";
      if (!rest.empty())
        report_.Warning(line, "Language: with one \"|\" only the first entry counts, so " + Quote(rest) +
                                  " is never used; end every entry with \"|\"");
    } else {
      std::vector<std::string> withoutNumber;
      std::map<int32_t, std::string> numbers;
      // With two or more bars each entry needs "#" and a decimal number. Entries without one are
      // gathered into one error, and for a repeated number the later file replaces the earlier in
      // numbers.
      for (std::string_view entry : LanguageEntries(value)) {
        const std::string file(LanguageEntryFile(entry));
        files.push_back(file);
        const size_t hash = entry.find('#');
        const std::string number = hash == std::string_view::npos ? "" : TrimBlanksTabs(entry.substr(hash + 1));
        if (!IsDecimal(number)) {
          withoutNumber.push_back(file);
          continue;
        }
        const int32_t n = ParseDecimal(number);
        if (numbers.count(n))
          report_.Warning(line, "Language: " + Quote(numbers[n]) + " and " + Quote(file) +
                                    " have the same language number " + number + ": the last one wins");
        numbers[n] = file;
      }
      if (!withoutNumber.empty()) {
        std::string names;
        for (const std::string& f : withoutNumber) names += (names.empty() ? "" : ", ") + Quote(f);
        report_.Error(line, "Language: " + names + (withoutNumber.size() == 1 ? " has" : " have") +
                                " no \"#\" and language number (write English.lng#9|): the user's "
                                "language never picks " + (withoutNumber.size() == 1 ? "it" : "them") +
                                ", so the language chooser asks");
      }
      // With two or more bars value holds a "|", so rfind cannot fail here.
      const std::string rest = TrimBlanksTabs(value.substr(value.rfind('|') + 1));
      if (!rest.empty())
        report_.Warning(line, "Language: " + Quote(rest) + " after the last \"|\" is no entry; end every entry with \"|\"");
      if (files.size() > kMaxChooserEntries)
        report_.Warning(line, "Language: the language chooser offers only the first " +
                                  std::to_string(kMaxChooserEntries) + " of " + std::to_string(files.size()) + " entries");
    }
    // Each named file is checked once, case-blind, whichever branch above collected it; files that
    // exist are scanned as language files.
    std::set<std::string> seen;
    for (const std::string& file : files) {
      if (file.empty() || !seen.insert(Upper(file)).second) continue;
      if (!IsSafeEntryName(file)) {
        report_.Error(line, "Language: " + Quote(file) + " names no file of the setup folder (a drive, a root or \"..\")");
      } else if (const fs::path* path = setup_.Find(file)) {
        LanguageFile(*path);
      } else {
        report_.Error(line, "Language: the language file " + Quote(file) +
                                " is not in the setup folder: the installer shows its English texts");
      }
    }
  }

  void LanguageFile(const fs::path& path) {
    // Findings go under the language file's own name but into the same list, so CheckSetup's sort
    // keeps them together by file.
    Reporter report(findings_, Show(path));
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWhole(path, bytes, error)) {
      report.Error(0, error);
      return;
    }
    // Built once for all language files; each file gets a fresh Scan, so repeats are only counted
    // within a file.
    static const Schema kSchema = LanguageSchema();
    Scan scan;
    IniScanner(kSchema, report, scan)
        .Run(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true);
  }

  void Missing() {
    // scan_.groups is keyed by upper-cased names, hence "INFO".
    if (!scan_.groups.count("INFO")) {
      if (!WasSuggested("Info"))
        report_.Warning(0, "no [Info] group: the wizard shows the title \"--- unkown ---\", and the "
                           "product has no version and no GUID");
      return;
    }
    if (!scan_.Key("Info", "Titel") && !WasSuggested("Info", "Titel"))
      report_.Warning(scan_.groups.at("INFO"), "no Titel in [Info]: the wizard shows the title \"--- unkown ---\"");
    const size_t guidLine = LineOf(kKeyGuid);
    // Reported when the key is absent and was not already proposed, or present with an empty
    // value; that is why Guid passes over empty values. The line is the key's, else the [Info]
    // header's.
    if ((!guidLine && !WasSuggested("Info", "GUID")) || (guidLine && ReadDescriptorText(ini_, kKeyGuid).empty()))
      report_.Warning(guidLine ? guidLine : scan_.groups.at("INFO"),
                      "no GUID in [Info]: the choices made in the wizard are not kept for the next "
                      "installation, and the installed-programs entry is named after ProgLink");
  }

  void Split() {
    // Only the low 8 bits count, as in Number's flag check.
    const bool split = (ReadDescriptorNumber(ini_, kKeySplit) & 0xFF) != 0;
    if (split == request_.split) return;
    report_.Warning(LineOf(kKeySplit), std::string("[Settings] Split=") + (split ? "1" : "0") +
                                           " but the package is built " +
                                           (request_.split ? "with" : "without") + " --split");
  }

  void Tasks() {
    const size_t numberLine = LineOf(kKeyTaskNumber);
    // Tasks numbered above count are collected in ascending order, since the map is ordered, and
    // reported once at the line of the lowest of them.
    const int count = TaskCount(ReadDescriptorNumber(ini_, kKeyTaskNumber));
    std::vector<int> notRun;
    for (const auto& [n, line] : scan_.tasks)
      if (n > count) notRun.push_back(n);
    if (!notRun.empty()) {
      std::string names;
      for (int n : notRun) names += (names.empty() ? "Task" : ", Task") + std::to_string(n);
      const std::string why = numberLine ? "[UserTask] Number is " + std::to_string(count)
                                         : "[UserTask] has no Number";
      report_.Error(scan_.tasks.at(notRun.front()).line,
                    names + (notRun.size() == 1 ? " is" : " are") + " never run: " + why);
    }
    if (count > 0) {
      int missing = 0, first = 0;
      // missing++ == 0 records only the first gap: Number = 4 with Task1 and Task3 gives 2
      // missing, the first being Task2.
      for (int n = 1; n <= count; ++n)
        if (!scan_.tasks.count(n) && missing++ == 0) first = n;
      if (missing == 1)
        report_.Warning(numberLine, "Number = " + std::to_string(count) + ", but there is no Task" +
                                        std::to_string(first) + ": it is skipped");
      else if (missing > 1)
        report_.Warning(numberLine, "Number = " + std::to_string(count) + ", but " + std::to_string(missing) +
                                        " of Task1 to Task" + std::to_string(count) + " are missing (the first is Task" +
                                        std::to_string(first) + "): they are skipped");
    }
    // Only tasks within count that were not too long get the field checks.
    for (const auto& [n, line] : scan_.tasks)
      if (n <= count && !line.skipped) Task(n, line.line);
  }

  void Task(int n, size_t line) {
    // Read through the installer's own task reader, from the same document.
    const std::string value = ReadTaskLine(ini_, n);
    const std::string label = "Task" + std::to_string(n);
    if (value.empty()) {
      report_.Warning(line, label + " is empty: it is skipped");
      return;
    }
    const std::string typeText = TrimBlanksTabs(TaskField(value, 1));
    const int type = TaskNumber8(typeText);
    // The type is accepted only when it is a decimal number whose full value equals its 8-bit
    // reading and lies in 0 to kTaskTypeCount - 1. Otherwise the message says what the installer
    // reads instead, when that is a valid type.
    if (!IsDecimal(typeText) || ParseDecimal(typeText) != type || type < 0 || type >= kTaskTypeCount) {
      std::string message = label + ": the type " + Quote(typeText);
      message += IsDecimal(typeText) ? "" : " is not a number,";
      if (type >= 0 && type < kTaskTypeCount)
        message += " reads as " + std::to_string(type) + " (" + TaskShapeOf(type).action + ")";
      else
        message += " is no task type (0 to 10): the line does nothing";
      report_.Error(line, message);
      return;
    }
    const TaskShape& shape = TaskShapeOf(type);
    const std::string what = label + " (" + shape.action + ")";
    // Fields are counted as bars plus one, so an empty field after a final bar counts too.
    const int fields = static_cast<int>(CountChar(value, '|')) + 1;
    if (fields < shape.requiredCount) {
      std::string form = "type";
      // Lists the field names after "type" to show the form the task expects.
      for (int k = 2; k <= shape.fieldCount; ++k) form += std::string("|") + shape.name[k];
      report_.Error(line, what + ": the line has " + std::to_string(fields) + " fields, the task needs at least " +
                              std::to_string(shape.requiredCount) + " (" + form + ")");
      return;
    }
    if (fields > shape.fieldCount)
      report_.Warning(line, what + ": the line has " + std::to_string(fields) + " fields; the installer uses the first " +
                                std::to_string(shape.fieldCount));
    // Field 1 is the type. Fields 2 to fieldCount are checked in order, bit k of notEmpty marks
    // field k as required, and the first empty required field ends the checks of the line.
    for (int k = 2; k <= shape.fieldCount; ++k) {
      const std::string field(TaskField(value, k));
      const std::string named = what + ", " + shape.name[k];
      if (field.empty()) {
        if (shape.notEmpty & (1u << k)) {
          report_.Error(line, named + " (field " + std::to_string(k) + ") is empty: the task does nothing");
          return;
        }
        if (shape.kind[k] == TaskFieldKind::CopyFolder)
          report_.Warning(line, named + " is empty: the file is copied into the installer's working folder; name a folder such as %ProgDir%");
        continue;
      }
      TaskFieldCheck(shape.kind[k], named, field, value, line);
    }
  }

  void TaskFieldCheck(TaskFieldKind kind, const std::string& named, const std::string& field,
                      const std::string& value, size_t line) {
    using K = TaskFieldKind;
    // The mask of placeholders that the installer replaces in this kind of field.
    const unsigned replaced = TaskFieldPlaceholders(kind);
    switch (kind) {
      case K::Unused:
      case K::Text:
        break;
      case K::Number:
        // The message shows what the installer reads for a field that is no number, through
        // TaskNumber8.
        if (!IsDecimal(TrimBlanksTabs(field)))
          report_.Error(line, named + " " + Quote(field) + " is not a number: it reads as " + std::to_string(TaskNumber8(field)));
        break;
      case K::RootKey:
        if (!IsDecimal(TrimBlanksTabs(field)) || !IsPredefinedRootKey(TaskRootKey(field)))
          report_.Error(line, named + " " + Quote(field) +
                                  " is no registry root (2147483648 HKEY_CLASSES_ROOT, 2147483649 "
                                  "HKEY_CURRENT_USER, 2147483650 HKEY_LOCAL_MACHINE, 2147483651 "
                                  "HKEY_USERS, 2147483653 HKEY_CURRENT_CONFIG): nothing is written");
        break;
      case K::LinkName:
      case K::IniFile:
      case K::ProgramFile:
        // Link names, INI files and program files must stay inside their folder. A relative
        // program file is also looked up in the product folder when one was given.
        if (!IsSafeTaskPath(field)) {
          report_.Error(line, named + " " + Quote(field) + " steps out of its folder (\"..\") or is too long: the task does nothing");
        } else if (kind == K::ProgramFile && product_ && !HasDriveOrRoot(field) && !product_->Has(field)) {
          report_.Warning(line, named + " " + Quote(field) + " is not in the product folder");
        }
        break;
      case K::ProductPath: {
        // An icon file is not used with the icon index -1.
        if (named.find("icon file") != std::string::npos) {
          const std::string index(TaskField(value, named.find("associate") != std::string::npos ? 5 : 4));
          if (TaskNumber8(index) == -1) break;
        }
        // Exactly two "%" are taken as one placeholder; more than two make a plain path. One "%"
        // or none falls through to the drive check and the product-folder lookup.
        const size_t percents = CountChar(field, '%');
        if (percents == 2) {
          Placeholders(named, field, replaced, line);
        } else if (HasDriveOrRoot(field)) {
          report_.Error(line, named + " " + Quote(field) +
                                  " has a drive or a root, but the installer puts the program folder in front of it: "
                                  "write it relative to the program folder, or start it with a folder placeholder");
        } else if (percents > 2) {
          report_.Warning(line, named + " " + Quote(field) + " holds " + std::to_string(percents) +
                                    " \"%\": taken as a path below the program folder, with no placeholder replaced");
        } else if (product_ && !product_->Has(field)) {
          report_.Warning(line, named + " " + Quote(field) + " is not in the product folder");
        }
        break;
      }
      case K::SetupFile:
        if (!setup_.Has(field))
          report_.Error(line, named + " " + Quote(field) + " is not in the setup folder: nothing is copied");
        break;
      case K::CopyFolder:
      case K::SystemFolder:
        if (!IsSafeTaskPath(field))
          report_.Error(line, named + " " + Quote(field) + " steps out of its folder (\"..\") or is too long: the task does nothing");
        else
          Placeholders(named, field, replaced, line);
        break;
      case K::RegistryData:
      case K::IniValue:
        Placeholders(named, field, replaced, line);
        break;
      case K::SystemFileName: {
        // When field 2 names the ProgDir placeholder, the file must be in the product folder;
        // otherwise its file name part must be in the setup folder.
        const bool inProduct = std::string(TaskField(value, 2)).find(kProgDirPlaceholder) != std::string::npos;
        if (!IsSafeTaskPath(field))
          report_.Error(line, named + " " + Quote(field) + " steps out of its folder (\"..\") or is too long: the task does nothing");
        else if (!inProduct && !setup_.Has(FileNamePart(field)))
          report_.Error(line, named + " " + Quote(FileNamePart(field)) + " is not in the setup folder: nothing is installed");
        else if (inProduct && product_ && !product_->Has(field))
          report_.Warning(line, named + " " + Quote(field) + " is not in the product folder");
        break;
      }
      case K::Extension:
        // Empty fields never reach TaskFieldCheck, so field[0] exists.
        if (field.find_first_of("\\/") != std::string::npos)
          report_.Error(line, named + " " + Quote(field) + " holds a slash: nothing is registered");
        else if (field[0] == '.')
          report_.Warning(line, named + " " + Quote(field) + " is written without its dot: the installer registers \"." + field + "\"");
        break;
      case K::SkipQuestion:
        // Only the exact text "1" counts: " 1" or "01" does not.
        if (field != "1")
          report_.Warning(line, named + " " + Quote(field) + ": only 1 skips the question, so the user is asked");
        break;
    }
  }

  const CheckRequest& request_;
  const FolderIndex& setup_;
  const FolderIndex* product_;
  const Scan& scan_;
  Reporter& report_;
  std::vector<Finding>& findings_;
  IniDocument& ini_;  // the scanned file, read through the installer's own readers
};

// The files the installer looks for by name: licence and readme texts and the two images.
void FolderFiles(const FolderIndex& setup, Reporter& report) {
  struct Text {
    const char* name;
    const char* page;
  };
  // For each of the two texts the .rtf is preferred: when both files exist, only the .rtf's size
  // is checked, and an empty .txt beside it goes unreported.
  for (const Text& text : {Text{"licence", "licence"}, Text{"readme", "information"}}) {
    const std::string rtf = std::string(text.name) + ".rtf", txt = std::string(text.name) + ".txt";
    const std::string shown = setup.Has(rtf) ? rtf : txt;
    if (!setup.Has(rtf) && !setup.Has(txt)) {
      std::string message = std::string("no ") + txt + " or " + rtf + ": the wizard shows no " +
                            text.page + " page";
      if (text.name == std::string("licence") && (setup.Has("license.txt") || setup.Has("license.rtf")))
        message += " (the installer looks for the spelling \"licence\", not \"license\")";
      report.Warning(0, message);
    } else if (setup.Size(shown) == 0) {
      report.Warning(0, shown + " is empty: the wizard shows no " + text.page + " page");
    }
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (const fs::path* splash = setup.Find("splash.bmp")) {
    // 26 bytes cover the "BM" file header and the info header's width and height at offsets 18 and
    // 22.
    if (!ReadWhole(*splash, bytes, error) || bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') {
      report.Error(0, "splash.bmp is not a BMP image: the side image stays empty");
    } else {
      const uint32_t width = LoadLe32(bytes.data() + 18);
      const int32_t height = static_cast<int32_t>(LoadLe32(bytes.data() + 22));
      // A negative height marks a top-down image whose row count is its magnitude, taken unsigned
      // so that INT32_MIN does not overflow: -300 gives 300 rows.
      const uint32_t rows = height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
      if (width != 130 || rows != 300)
        report.Warning(0, "splash.bmp is " + std::to_string(width) + " x " + std::to_string(rows) +
                              " pixels; the side image shows 130 x 300");
    }
  } else {
    report.Warning(0, "no splash.bmp: the side image of the first and last pages stays empty");
  }
  if (const fs::path* icon = setup.Find("header.ico")) {
    // An icon file begins with reserved 0, type 1 and a non-zero image count; 22 bytes are the
    // 6-byte header and one 16-byte directory entry. A missing header.ico is not reported.
    if (!ReadWhole(*icon, bytes, error) || bytes.size() < 22 || LoadLe16(bytes.data()) != 0 ||
        LoadLe16(bytes.data() + 2) != 1 || LoadLe16(bytes.data() + 4) == 0)
      report.Error(0, "header.ico is not an icon file: the wizard keeps its built-in icon");
  }
}

}  // namespace

// Loads the folder indexes, scans setup.ini and checks its values when it is text, checks the
// named files of the setup folder, then sorts. Findings are collected in found and added to
// findings only on success.
bool CheckSetup(const CheckRequest& request, std::vector<Finding>& findings, std::string& error) {
  FolderIndex setup, product;
  if (!setup.Load(request.setupDir, error)) return false;
  // The product folder is optional; without it, every product-folder lookup is skipped.
  if (!request.productDir.empty() && !product.Load(request.productDir, error)) return false;
  const FolderIndex* productIndex = request.productDir.empty() ? nullptr : &product;

  std::vector<Finding> found;
  Reporter folder(found, Show(request.setupDir));
  if (const fs::path* path = setup.Find("setup.ini")) {
    Reporter report(found, Show(*path));
    std::vector<uint8_t> bytes;
    // A read failure of setup.ini fails the whole check, and the findings made so far are dropped
    // with found.
    if (!ReadWhole(*path, bytes, error)) return false;
    static const Schema kSchema = DescriptorSchema();
    Scan scan;
    IniScanner(kSchema, report, scan)
        .Run(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), true);
    // DescriptorCheck needs the parsed document, which exists only for a text file.
    if (scan.text) DescriptorCheck(request, setup, productIndex, scan, report, found).Run();
  } else {
    folder.Error(0, "no setup.ini: the installer uses every key's default and shows the title \"--- unkown ---\"");
  }
  FolderFiles(setup, folder);

  // By file in the order they were first named, then by line.
  std::map<std::string, size_t> order;
  for (const Finding& f : found) order.emplace(f.file, order.size());
  std::stable_sort(found.begin(), found.end(), [&](const Finding& a, const Finding& b) {
    return std::make_pair(order[a.file], a.line) < std::make_pair(order[b.file], b.line);
  });
  findings.insert(findings.end(), found.begin(), found.end());
  return true;
}

std::string FormatFinding(const Finding& finding) {
  std::string out = finding.file;
  if (finding.line) out += ":" + std::to_string(finding.line);
  out += finding.error ? ": error: " : ": warning: ";
  return out + finding.text + "\n";
}

// Warnings are not counted, only findings marked as errors.
size_t CountErrors(const std::vector<Finding>& findings) {
  return static_cast<size_t>(std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.error; }));
}

}  // namespace kvpack
