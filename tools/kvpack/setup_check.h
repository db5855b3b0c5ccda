#pragma once
// kvpack check: what a setup folder holds, against what the installer reads from it. Findings in
// the form "file:line: error|warning: text" that editors understand.
#include <filesystem>
#include <string>
#include <vector>

namespace kvpack {

struct Finding {
  std::string file;  // the file (or folder) as the user named it
  size_t line = 0;   // 1-based; 0 for the file as a whole
  bool error = false;
  std::string text;
};

struct CheckRequest {
  std::filesystem::path setupDir;
  std::filesystem::path productDir;  // empty: the product's files are not looked at
  bool split = false;                // the product package goes beside the installer (--split)
};

// Looks at setup.ini, the language files it names, the files its keys name, the images and the
// licence and readme texts. False (with `error`) only when the setup folder cannot be read.
bool CheckSetup(const CheckRequest& request, std::vector<Finding>& findings, std::string& error);

// "file:line: error: text" (or "file: warning: text" for the file as a whole), with a line end.
std::string FormatFinding(const Finding& finding);
size_t CountErrors(const std::vector<Finding>& findings);

}  // namespace kvpack
