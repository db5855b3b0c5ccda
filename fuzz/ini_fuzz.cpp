// Parses arbitrary bytes as an INI file, reads and writes through the selection rules, and
// checks that a saved document parses back to the same saved form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/ini_document.h"

namespace {

// A name the file format can hold as it is: letters and digits only.
std::string PlainName(std::string_view from, const char* fallback) {
  std::string name;
  for (char c : from)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += c;
  return name.empty() ? fallback : name;
}

// Latin-1 text that happens to begin with the UTF-8 mark is read back as UTF-8; nothing else
// may change when a saved document is read and saved again. Returns false for that one case.
bool CheckStableSave(const IniDocument& doc) {
  std::string saved = doc.Serialize();
  if (!doc.Utf8() && saved.compare(0, 3, "\xEF\xBB\xBF") == 0) return false;
  IniDocument reparsed;
  reparsed.Parse(saved);
  if (reparsed.Serialize() != saved) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  IniDocument doc;
  doc.Parse(bytes);

  // Names taken from the input itself, so lookups hit groups and keys that exist.
  std::string_view probe = bytes.substr(0, bytes.size() < 16 ? bytes.size() : 16);
  const std::string_view groups[] = {"", probe, "Settings", probe.substr(probe.size() / 2)};
  for (std::string_view group : groups) {
    doc.SelectGroup(group);
    doc.ReadString(probe, "d");
    doc.ReadNumber(probe, 1);
    doc.ReadString("k");
  }
  CheckStableSave(doc);

  // Arbitrary text written under arbitrary names must not break the parser either.
  IniDocument wild = doc;
  wild.SelectGroup(probe);
  wild.WriteString(probe, bytes);
  wild.ReadString(probe);
  IniDocument scratch;
  scratch.Parse(wild.Serialize());
  scratch.ReadString(probe);

  const std::string group = PlainName(probe, "G");
  std::string_view value = bytes.substr(probe.size());
  // Blanks before a value are not kept by the format (line breaks are saved as blanks).
  while (!value.empty() &&
         (value[0] == ' ' || value[0] == '\t' || value[0] == '\r' || value[0] == '\n'))
    value.remove_prefix(1);
  doc.SelectGroup(group);
  doc.WriteString(PlainName(value.substr(0, 8), "key"), value);
  doc.WriteNumber("n", static_cast<int32_t>(size));
  doc.SelectGroup("");
  doc.WriteString("top", group);
  if (!doc.Modified()) std::abort();
  if (!CheckStableSave(doc)) return 0;

  IniDocument reparsed;
  reparsed.Parse(doc.Serialize());
  reparsed.SelectGroup(group);
  if (reparsed.ReadNumber("n", -1) != static_cast<int32_t>(size)) std::abort();
  return 0;
}
