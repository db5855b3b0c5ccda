/*
 * Turns INI file bytes into a list of group, comment and key nodes and back again. Parse splits
 * the bytes into lines with ParseIniLine and keeps each non-empty line as a node. SelectGroup then
 * fixes the section that FindKey and SectionEnd scan, so reads and writes act on the group last
 * selected. Names and values are held as file text: in UTF-8 mode, set by a leading byte-order
 * mark, lookups and writes encode through ToFileText and reads decode back to Latin-1. Serialize
 * writes every node in one normalised form, so blank lines and the original spacing are not kept.
 */
#include "core/ini_document.h"

#include "core/text.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view DropLeadingBlanks(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string_view DropTrailingBlanks(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

// A UTF-8 continuation byte has the bit pattern 10xxxxxx.
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Latin-1 to UTF-8: every byte is one code point.
std::string EncodeUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char ch : latin1) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      // A byte from 0x80 up becomes a C2 or C3 lead carrying its top two bits, then a continuation
      // byte with its low six bits; e.g. 0xE9 becomes C3 A9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

// UTF-8 to Latin-1. A character the program side cannot hold, or a broken sequence, gives an
// empty result rather than a half-decoded value; a sequence cut off by the end of the value
// (a truncated line) is dropped.
std::string DecodeUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += utf8[i++];
      continue;
    }
    // Sequence length from the lead byte; C0 and C1 only start overlong forms.
    size_t need = (b >= 0xC2 && b <= 0xDF)   ? 1
                  : (b >= 0xE0 && b <= 0xEF) ? 2
                  : (b >= 0xF0 && b <= 0xF4) ? 3
                                             : 0;
    // A stray continuation byte, a C0 or C1 lead or a lead above F4 stops decoding with an empty
    // result.
    if (need == 0) return {};
    size_t have = 0;
    // Counts the continuation bytes after the lead, stopping at the end of the value or at the
    // first byte that is not a continuation.
    while (have < need && i + 1 + have < n &&
           IsContinuation(static_cast<unsigned char>(utf8[i + 1 + have])))
      ++have;
    if (have < need) {
      // When the shortage comes only from the end of the value, the text decoded so far is
      // returned without the cut sequence.
      if (i + 1 + have == n) break;  // incomplete at the very end
      return {};
    }
    if (need > 1 || b > 0xC3) return {};  // beyond U+00FF
    // Only two-byte sequences led by C2 or C3 reach here; e.g. C3 A9 gives (0x03 << 6) | 0x29 =
    // 0xE9.
    out += static_cast<char>(((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
    i += 2;
  }
  return out;
}

std::string FormatDecimal(int32_t value) {
  char digits[12];
  size_t n = 0;
  // Negating through uint32_t keeps INT32_MIN representable: 0u - 0x80000000 is 2147483648, ten
  // digits, within the 12-byte buffer.
  uint32_t v = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Digits come out lowest first and are emitted in reverse, so -45 stores '5', '4' and yields
  // "-45"; the do-while makes 0 give "0".
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  std::string out;
  if (value < 0) out += '-';
  while (n > 0) out += digits[--n];
  return out;
}

}  // namespace

IniLineView ParseIniLine(std::string_view text) {
  IniLineView line;
  text = DropLeadingBlanks(text);
  if (text.empty()) return line;
  if (text[0] == ';') {
    text.remove_prefix(1);
    // Only the one space after ";" is dropped, the one Serialize writes in "; ", so a comment
    // survives a load and save unchanged.
    if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
    line.kind = IniLineView::Kind::Comment;
    line.name = text;
  } else if (text[0] == '[') {
    text.remove_prefix(1);
    const size_t close = text.find(']');
    line.kind = IniLineView::Kind::Group;
    // Without "]" the substr with npos takes the rest of the line as the name, and closed stays
    // false.
    line.name = text.substr(0, close);
    line.closed = close != std::string_view::npos;
  } else {
    const size_t eq = text.find('=');
    line.kind = IniLineView::Kind::Key;
    // A line without "=" keeps its whole text, trailing blanks removed, as the key with an empty
    // value.
    line.name = DropTrailingBlanks(text.substr(0, eq));
    line.closed = eq != std::string_view::npos;
    if (line.closed) line.value = DropLeadingBlanks(text.substr(eq + 1));
  }
  return line;
}

void IniDocument::Clear(bool usable) {
  std::vector<Node>().swap(nodes_);  // give the memory back: documents can be megabytes
  current_ = -1;
  // Dropping the pending group keeps a later WriteString from creating a header left over from the
  // previous document.
  pending_.clear();
  hasPending_ = false;
  utf8_ = false;
  modified_ = false;
  usable_ = usable;
}

void IniDocument::Parse(std::string_view bytes) {
  Clear(true);
  // The three-byte mark is removed from the bytes and only recorded; Serialize writes it back.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    utf8_ = true;
    bytes.remove_prefix(3);
  }
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    // Runs of CR and LF separate lines, so empty lines leave no node.
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      ++i;
      continue;
    }
    // A line runs to the next CR or LF, or to the end of the bytes when the last line has no
    // break.
    size_t end = bytes.find_first_of("\r\n", i);
    if (end == std::string_view::npos) end = n;
    const IniLineView line = ParseIniLine(bytes.substr(i, end - i));
    i = end;
    switch (line.kind) {
      // A line of only blanks is an empty line too; as a key it would come back as " = ".
      case IniLineView::Kind::Empty: break;
      case IniLineView::Kind::Comment:
        nodes_.push_back(Node{Kind::Comment, std::string(line.name), {}});
        break;
      case IniLineView::Kind::Group:
        nodes_.push_back(Node{Kind::Group, std::string(line.name), {}});
        break;
      case IniLineView::Kind::Key:
        nodes_.push_back(Node{Kind::Key, std::string(line.name), std::string(line.value)});
        break;
    }
  }
}

std::string IniDocument::ToFileText(std::string_view text) const {
  // A line break inside a name or value would split the saved line and could forge group
  // headers or keys, so it is saved (and looked up) as a blank.
  std::string clean(text);
  for (char& c : clean)
    if (c == '\r' || c == '\n') c = ' ';
  // Converting here lets FindKey compare against the stored names directly, without decoding each
  // node.
  return utf8_ ? EncodeUtf8(clean) : clean;
}

bool IniDocument::SelectGroup(std::string_view group) {
  if (!usable_) return false;
  if (group.empty()) {
    current_ = -1;
    pending_.clear();
    hasPending_ = false;
    return true;
  }
  std::string name = ToFileText(group);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    // Group names compare case-insensitively and the first matching header wins, so later copies
    // of a repeated group are never selected.
    if (nodes_[i].kind == Kind::Group && EqualsNoCase(nodes_[i].name, name)) {
      current_ = static_cast<int>(i);
      pending_.clear();
      hasPending_ = false;
      return true;
    }
  }
  // An absent group is remembered rather than created: reads then give their defaults, and the
  // first write appends its header.
  pending_ = std::move(name);
  hasPending_ = true;
  return false;
}

int IniDocument::FindKey(std::string_view fileKey) const {
  // While a group is pending no key matches, so reads do not fall through to the previously
  // selected section.
  if (hasPending_) return -1;
  // With current_ at -1 the scan starts at node 0, among the keys before any group header; it
  // stops at the next header.
  for (size_t i = static_cast<size_t>(current_ + 1); i < nodes_.size(); ++i) {
    if (nodes_[i].kind == Kind::Group) break;
    if (nodes_[i].kind == Kind::Key && EqualsNoCase(nodes_[i].name, fileKey))
      return static_cast<int>(i);
  }
  return -1;
}

size_t IniDocument::SectionEnd() const {
  // The insertion point is the next group header, or the end of the nodes, so a new key joins the
  // end of its own section.
  size_t i = static_cast<size_t>(current_ + 1);
  while (i < nodes_.size() && nodes_[i].kind != Kind::Group) ++i;
  return i;
}

std::string IniDocument::ReadString(std::string_view key, std::string_view def) const {
  if (!usable_) return std::string(def);
  int at = FindKey(ToFileText(key));
  if (at < 0) return std::string(def);
  std::string_view value = DropLeadingBlanks(nodes_[at].value);
  if (!utf8_) return std::string(DropTrailingBlanks(value));
  // A value that does not decode gives an empty string, not the default; trailing blanks are
  // dropped after decoding.
  std::string decoded = DecodeUtf8(value);
  return std::string(DropTrailingBlanks(decoded));
}

int32_t IniDocument::ReadNumber(std::string_view key, int32_t def) const {
  if (!usable_) return def;
  int at = FindKey(ToFileText(key));
  // The stored value is parsed without UTF-8 decoding; ASCII digits are the same bytes in both
  // modes.
  return at < 0 ? def : ParseDecimal(nodes_[at].value);
}

void IniDocument::WriteString(std::string_view key, std::string_view value) {
  if (!usable_) return;
  if (hasPending_) {
    // The pending header goes at the very end of the file and becomes the selected section before
    // the key is placed.
    nodes_.push_back(Node{Kind::Group, std::move(pending_), {}});
    current_ = static_cast<int>(nodes_.size() - 1);
    pending_.clear();
    hasPending_ = false;
  }
  std::string fileKey = ToFileText(key);
  std::string fileValue = ToFileText(value);
  int at = FindKey(fileKey);
  if (at >= 0) {
    // Replacing the name as well keeps the casing of the latest write.
    nodes_[at].name = std::move(fileKey);
    nodes_[at].value = std::move(fileValue);
  } else {
    nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(SectionEnd()),
                  Node{Kind::Key, std::move(fileKey), std::move(fileValue)});
  }
  // Set on every write, even when the value is unchanged.
  modified_ = true;
}

void IniDocument::WriteNumber(std::string_view key, int32_t value) {
  WriteString(key, FormatDecimal(value));
}

std::string IniDocument::Serialize() const {
  // The estimate adds five bytes per node for the brackets or " = " plus CR LF, and five for the
  // mark line.
  size_t total = utf8_ ? 5 : 0;
  for (const Node& node : nodes_) total += node.name.size() + node.value.size() + 5;
  std::string out;
  out.reserve(total);
  if (utf8_) out += "\xEF\xBB\xBF\r\n";
  for (const Node& node : nodes_) {
    switch (node.kind) {
      case Kind::Group:
        out += '[';
        out += node.name;
        out += ']';
        break;
      case Kind::Comment:
        out += "; ";
        out += node.name;
        break;
      case Kind::Key:
        // A key line that had no "=" in the file comes back as "key = " with an empty value.
        out += node.name;
        out += " = ";
        out += node.value;
        break;
    }
    out += "\r\n";
  }
  return out;
}
