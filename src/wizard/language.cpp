#include "wizard/language.h"

#include <windows.h>

#include "core/interface_texts.h"
#include "core/language_list.h"
#include "platform/ini_file.h"
#include "platform/run_state.h"
#include "wizard/language_chooser.h"

int UserLanguageNumber() { return GetUserDefaultLangID() & 0x1FF; }

std::string ChooseLanguageFile(std::string_view list) {
  int number = UserLanguageNumber();
  LanguagePick pick = PickLanguageFile(list, number);
  if (pick.detected) g_run.languageNumber = number;
  // A quiet run asks no such question: it goes on as if the chooser had been closed.
  if (pick.needsChooser) return g_run.quiet ? std::string() : ShowLanguageChooser(list);
  return pick.file;
}

void LoadInterfaceTexts(const std::string& path) {
  ResetInterfaceTexts(g_run.setup.titel, g_run.setup.version);
  // An empty file name leaves only the folder: there is no file to read.
  if (path.empty() || path.back() == '\\' || path.back() == '/') return;
  OpenIniFile(path);
  ReadInterfaceTexts(CurrentIniDocument());
  CloseIniFile();
}

void LoadLanguage() {
  std::string name = ChooseLanguageFile(g_run.setup.language);
  LoadInterfaceTexts(g_run.tempFolder + name);
  g_run.languageFile = name;
}
