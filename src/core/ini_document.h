#pragma once
// An INI document in memory: lines kept in file order, case-insensitive group and key lookup,
// first match wins, writes normalise the whole file. No file access here (see setup/ini_file.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One line of an INI file as the reader takes it: leading blanks and tabs are skipped; ";" starts
// a comment, "[" a group header (the name runs to the first "]" or the end of the line, untrimmed),
// anything else is a key line (key up to the first "=", trailing blanks removed; the value after
// it, leading blanks removed). A line of only blanks is empty.
struct IniLineView {
  enum class Kind : uint8_t { Empty, Group, Comment, Key };
  Kind kind = Kind::Empty;
  std::string_view name;   // group name, comment text or key
  std::string_view value;  // key value
  bool closed = false;     // a group header with its "]", or a key line with its "="
};
IniLineView ParseIniLine(std::string_view line);

class IniDocument {
 public:
  // Parses the file's bytes (a leading EF BB BF switches to UTF-8 mode). Resets selection.
  void Parse(std::string_view bytes);
  // Empties the document; reads then give defaults. `usable` is false for "no file open and no
  // remembered path", where reads give defaults and writes do nothing.
  void Clear(bool usable);

  bool SelectGroup(std::string_view group);  // true when the group exists or the name is empty
  std::string ReadString(std::string_view key, std::string_view def = {}) const;
  int32_t ReadNumber(std::string_view key, int32_t def) const;
  void WriteString(std::string_view key, std::string_view value);
  void WriteNumber(std::string_view key, int32_t value);

  bool Modified() const { return modified_; }
  bool Utf8() const { return utf8_; }
  // The whole file as it is saved: UTF-8 mark and CR LF, then every line with CR LF.
  std::string Serialize() const;

 private:
  enum class Kind : uint8_t { Group, Comment, Key };
  struct Node {
    Kind kind;
    std::string name;   // group name, comment text or key
    std::string value;  // key value (leading blanks and tabs already dropped)
  };
  // Text as the file holds it: UTF-8 encoded in UTF-8 mode, unchanged otherwise.
  std::string ToFileText(std::string_view text) const;
  int FindKey(std::string_view fileKey) const;  // node index or -1
  size_t SectionEnd() const;                    // index after the last node of the selected section

  std::vector<Node> nodes_;
  int current_ = -1;     // selected group header node; -1 for the leading section
  std::string pending_;  // group selected but not present yet (file text)
  bool hasPending_ = false;
  bool utf8_ = false;
  bool modified_ = false;
  bool usable_ = false;
};
