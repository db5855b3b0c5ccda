// The reference in docs/ against the tables the installer and kvpack work from: every key of
// setup.ini with its type and default, the task types and their fields, the placeholders, every
// interface text with its default, the exit codes, and kvpack's commands and options.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/descriptor.h"
#include "core/interface_texts.h"
#include "core/placeholders.h"
#include "core/uninstall_exit_codes.h"
#include "core/user_task.h"
#include "kvpack_lib.h"
#include "setup/exit_codes.h"

namespace {

// Reads a file from docs/ under the source tree whole and as raw bytes; a missing file fails the
// check and gives an empty text.
std::string ReadDoc(const std::string& name) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/docs/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rows of the tables of a Markdown file by the heading above them; cells trimmed, "\|"
// read as "|", the header and separator rows left out.
std::map<std::string, std::vector<std::vector<std::string>>> Tables(const std::string& text) {
  std::map<std::string, std::vector<std::vector<std::string>>> tables;
  std::string heading;
  bool header = true;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line starting with "#" sets the heading to the text after its first space and makes the
    // next table row a header again.
    if (line.rfind("#", 0) == 0) {
      heading = line.substr(line.find(' ') + 1);
      header = true;
      continue;
    }
    // Any line that is not a table row ends the table, so a second table under the same heading
    // also has its header row skipped.
    if (line.rfind("|", 0) != 0) {
      header = true;
      continue;
    }
    if (line.rfind("|---", 0) == 0) continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> cells;
    std::string cell;
    // Cells start after the leading bar and each later bar closes one, so text after the last bar
    // is dropped; trimming removes spaces only, not tabs.
    for (size_t i = 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
        cell += '|';
        ++i;
      } else if (line[i] == '|') {
        const size_t first = cell.find_first_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
        cell.clear();
      } else {
        cell += line[i];
      }
    }
    // The rows of several tables under one heading are collected in one list.
    tables[heading].push_back(cells);
  }
  return tables;
}

std::string Code(const std::string& text) { return "`" + text + "`"; }

// The word the reference writes in its type column for each key type.
const char* TypeWord(KeyType type) {
  switch (type) {
    case KeyType::Text: return "text";
    case KeyType::Number: return "number";
    case KeyType::Flag: return "flag";
    case KeyType::Count: return "count";
    case KeyType::TaskLine: return "task line";
  }
  return "";
}

TEST(Docs, SetupIniHasEveryKeyWithItsTypeAndDefault) {
  const auto tables = Tables(ReadDoc("setup-ini.md"));
  std::set<std::string> documented, known;
  for (const auto& [heading, rows] : tables) {
    // Group tables have bracketed headings such as "[Info]"; the group is the text inside the
    // brackets, and each row holds the key in backticks, its type word, its default and at least
    // one more cell.
    if (heading.size() < 3 || heading[0] != '[') continue;
    const std::string group = heading.substr(1, heading.size() - 2);
    for (const auto& row : rows) {
      ASSERT_GE(row.size(), 4u) << heading;
      documented.insert(group + "/" + row[0] + "/" + row[1]);
    }
  }
  for (const DescriptorKey* k = DescriptorKeysBegin(); k != DescriptorKeysEnd(); ++k) {
    // Task-line keys are documented with a trailing N after the key name.
    const std::string key = k->type == KeyType::TaskLine ? std::string(k->key) + "N" : k->key;
    known.insert(std::string(k->group) + "/" + Code(key) + "/" + TypeWord(k->type));
    // at() throws when the reference has no heading for a group, and gtest reports that as a
    // failure.
    const auto& rows = tables.at("[" + std::string(k->group) + "]");
    for (const auto& row : rows) {
      if (row[0] != Code(key)) continue;
      // Number, flag and count keys compare their default as a decimal number. A text default is
      // shown in backticks, or as the word empty when it is empty. A key with no text default has
      // its default cell left unchecked.
      if (k->type == KeyType::Number || k->type == KeyType::Flag || k->type == KeyType::Count)
        EXPECT_EQ(row[2], std::to_string(k->numberDefault)) << key;
      else if (k->textDefault)
        EXPECT_EQ(row[2], *k->textDefault ? Code(k->textDefault) : "empty") << key;
    }
  }
  // Comparing the two sets catches keys the table lacks as well as keys, names or types the
  // reference lacks.
  EXPECT_EQ(documented, known);
}

TEST(Docs, SetupIniHasEveryTaskTypeWithItsFieldsAndEveryPlaceholder) {
  const auto tables = Tables(ReadDoc("setup-ini.md"));
  const auto& tasks = tables.at("User tasks");
  // There is one row per task type, in type order; cells from index 2 on hold the field names up
  // to the shape's field count and are empty beyond it.
  ASSERT_EQ(tasks.size(), size_t{kTaskTypeCount});
  for (int type = 0; type < kTaskTypeCount; ++type) {
    const TaskShape& shape = TaskShapeOf(type);
    const auto& row = tasks[type];
    ASSERT_EQ(row.size(), 8u);
    EXPECT_EQ(row[0], std::to_string(type));
    EXPECT_EQ(row[1], shape.action);
    for (int field = 2; field <= kTaskFieldCount; ++field)
      EXPECT_EQ(row[field], field <= shape.fieldCount ? shape.name[field] : "") << type << " " << field;
  }
  // The four fixed placeholders plus every folder placeholder must be listed, no more and no
  // fewer.
  std::set<std::string> documented, known = {Code(kInstallDirPlaceholder), Code(kProgDirPlaceholder),
                                             Code(kStartMenuDirPlaceholder), Code(kLanguageIdPlaceholder)};
  for (const auto& row : tables.at("Placeholders")) documented.insert(row[0]);
  for (size_t i = 0; i < FolderPlaceholderCount(); ++i) known.insert(Code(std::string(FolderPlaceholderName(i))));
  EXPECT_EQ(documented, known);
}

TEST(Docs, LanguageFilesHaveEveryTextWithItsDefault) {
  const auto tables = Tables(ReadDoc("language-files.md"));
  // With the title and version set to visible markers, a default that contains the title is
  // documented as formed text in backticks, and any other default as a quoted literal.
  ResetInterfaceTexts("<Titel>", "<Version>");
  std::set<std::string> documented, known;
  for (const auto& [heading, rows] : tables)
    if (heading.size() > 2 && heading[0] == '[')
      for (const auto& row : rows) documented.insert(heading.substr(1, heading.size() - 2) + "/" + row[0]);
  for (size_t i = 0; i < InterfaceTextCount(); ++i) {
    const std::string group(InterfaceTextGroup(i)), key(InterfaceTextKey(i));
    known.insert(group + "/" + Code(key));
    const std::string& value = InterfaceTextDefault(i);
    for (const auto& row : tables.at("[" + group + "]")) {
      if (row[0] != Code(key)) continue;
      const bool formed = value.find("<Titel>") != std::string::npos;
      EXPECT_EQ(row[1], formed ? "formed: " + Code(value) : "\"" + value + "\"") << group << "/" << key;
    }
  }
  EXPECT_EQ(documented, known);
  // The exact count makes any added or removed interface text show up here as well as in the
  // reference.
  EXPECT_EQ(known.size(), 76u);
  // Sets the texts back with the default title and an empty version, so tests that run later see
  // the usual texts.
  ResetInterfaceTexts("--- unkown ---", "");
}

TEST(Docs, CommandLinesListEveryExitCode) {
  const auto tables = Tables(ReadDoc("command-line.md"));
  const auto codes = [&](const std::string& heading) {
    std::vector<std::string> column;
    for (const auto& row : tables.at(heading)) column.push_back(row[0]);
    return column;
  };
  std::vector<std::string> installer, uninstaller;
  // Exit codes are consecutive, so every value from the first constant to the last must appear as
  // a row, in order.
  for (int code = kExitInstalled; code <= kExitFilesNotWritten; ++code) installer.push_back(std::to_string(code));
  for (int code = kUninstallRemoved; code <= kUninstallUnsafeSkipped; ++code)
    uninstaller.push_back(std::to_string(code));
  EXPECT_EQ(codes("Exit codes of the installer"), installer);
  EXPECT_EQ(codes("Exit codes of the uninstaller"), uninstaller);
}

// Every command and option of kvpack --help is in docs/kvpack.md.
TEST(Docs, KvpackHasEveryCommandAndOption) {
  std::string help, warnings, error;
  ASSERT_EQ(kvpack::Run({"--help"}, help, warnings, error), 0);
  const std::string doc = ReadDoc("kvpack.md");
  std::set<std::string> words;
  for (size_t i = 0; i < help.size();) {
    // Splits the help text at blanks, line ends and the punctuation of usage lines; each word that
    // starts with two dashes and has more after them is an option.
    const size_t end = help.find_first_of(" \n[]|,=:", i);
    const std::string word = help.substr(i, end == std::string::npos ? std::string::npos : end - i);
    if (word.rfind("--", 0) == 0 && word.size() > 2) words.insert(word);
    i = end == std::string::npos ? help.size() : end + 1;
  }
  for (const char* command : {"init", "check", "build", "pack", "list", "verify", "extract"})
    words.insert(std::string("kvpack ") + command);
  // At least 17: the seven commands added above plus at least ten options.
  EXPECT_GE(words.size(), 17u);
  for (const std::string& word : words) EXPECT_NE(doc.find(word), std::string::npos) << word;
  // The reference must also mention the SOURCE_DATE_EPOCH environment variable.
  EXPECT_NE(doc.find("SOURCE_DATE_EPOCH"), std::string::npos);
}

}  // namespace
