/*
 * String helpers that work on bytes, changing the case of ASCII letters only. The path helpers
 * share one rule: a leading quote is skipped, and both backslash and slash count as separators.
 */
#include "core/text.h"

int32_t ParseDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The unsigned sum wraps instead of overflowing: "4294967297" gives 1, and "-1" gives
  // 0xFFFFFFFF, returned as -1.
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

size_t CountChar(std::string_view text, char c) {
  size_t n = 0;
  for (char ch : text) n += ch == c;
  return n;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` is found at every position without advancing, so the text is returned as it
  // is.
  if (from.empty()) return std::string(text);
  std::string out;
  size_t pos = 0;
  // Each search resumes past the previous hit, so "aaa" with `from` "aa" replaces once, giving
  // `to` followed by "a".
  for (size_t hit; (hit = text.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
    out.append(text.substr(pos, hit - pos));
    out.append(to);
  }
  out.append(text.substr(pos));
  return out;
}

std::string TrimBlanksTabs(std::string_view text) {
  size_t b = text.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(" \t");
  // Both searches found a non-blank, so e is never below b: "  ab " gives b=2 and e=3.
  return std::string(text.substr(b, e - b + 1));
}

std::string FolderPart(std::string_view path) {
  // A quoted path ("C:\App\a.exe") gives its folder without the quote, and a "|" ends the path,
  // so a separator in a later field is never taken for the folder's end.
  if (!path.empty() && path[0] == '"') path.remove_prefix(1);
  path = path.substr(0, path.find('|'));
  size_t slash = path.find_last_of("\\/");
  // The folder keeps its trailing separator: "C:\App\a.exe" gives "C:\App\".
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FileNamePart(std::string_view path) {
  // The quotes of a quoted path are not part of the name, also when it has no folder.
  if (!path.empty() && path[0] == '"') path.remove_prefix(1);
  size_t slash = path.find_last_of("\\/");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // For "\"C:\App\a.exe\" %1" the part after the last backslash is cut at the quote, giving
  // "a.exe".
  return std::string(name.substr(0, name.find('"')));
}

std::string QuotedWhenBlank(std::string_view path) {
  // front() is reached only when a blank was found, so the path is never empty there.
  if (path.find_first_of(" \t") == std::string_view::npos || path.front() == '"')
    return std::string(path);
  return '"' + std::string(path) + '"';
}

std::string ExtensionOf(std::string_view path) {
  std::string name = FileNamePart(path);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}
