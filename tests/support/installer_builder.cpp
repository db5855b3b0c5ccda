#include "installer_builder.h"

#include <cstring>

#include "core/package_format.h"
#include "run_program.h"
#include "test_paths.h"
#include "win32_helpers.h"

namespace {

// Writes `content` at folder + relative path, creating the folders named on the way.
bool WriteTreeFile(const std::string& folder, const std::string& relative,
                   const std::string& content) {
  // Creates each parent folder in turn: for "a\b\c.txt" it makes folder+"a", then folder+"a\b";
  // failures are ignored because a folder may already exist, and the final write reports any real
  // problem.
  for (size_t slash = relative.find('\\'); slash != std::string::npos;
       slash = relative.find('\\', slash + 1))
    CreateDirectoryA((folder + relative.substr(0, slash)).c_str(), nullptr);
  return WriteFileText(folder + relative, content);
}

// Returns the first path that exists, or the first candidate when none does, so callers still get
// a path to run and to report.
std::string FirstExisting(std::initializer_list<std::string> candidates) {
  for (const std::string& path : candidates)
    if (FileExists(path)) return path;
  return *candidates.begin();
}

}  // namespace

std::string StubPath() { return BuildDir() + "kestravon.exe"; }

std::string SeamsStubPath() { return BuildDir() + "kestravon-seams.exe"; }

std::string UninstallerPath() { return BuildDir() + "uninstall.exe"; }

std::string KvpackPath() {
  return FirstExisting({BuildDir() + "kvpack.exe", BuildDir() + "tools\\kvpack\\kvpack.exe"});
}

std::string HelperProgramPath() { return BuildDir() + "kvhelper.exe"; }

std::string TestLibraryPath() { return BuildDir() + "kvtestdll.dll"; }

TestInstaller::TestInstaller(const std::string& name) : folder_(MakeTestFolder(name)) {}

void TestInstaller::AddSetupFile(const std::string& name, const std::string& content) {
  setupFiles_.emplace_back(name, content);
}

void TestInstaller::AddProductFile(const std::string& relativePath, const std::string& content) {
  productFiles_.emplace_back(relativePath, content);
}

void TestInstaller::AddSetupHelper(const std::string& name) {
  setupCopies_.emplace_back(name, HelperProgramPath());
}

void TestInstaller::AddProductHelper(const std::string& relativePath) {
  AddProductCopy(relativePath, HelperProgramPath());
}

void TestInstaller::AddProductCopy(const std::string& relativePath, const std::string& sourcePath) {
  productCopies_.emplace_back(relativePath, sourcePath);
}

void TestInstaller::SetEnvironment(const std::string& name, const std::string& value) {
  environment_.emplace_back(name, value);
}

bool TestInstaller::Build() {
  std::string setup = folder_ + "setup\\";
  std::string product = folder_ + "product\\";
  CreateDirectoryA(setup.c_str(), nullptr);
  CreateDirectoryA(product.c_str(), nullptr);
  CreateDirectoryA(TempDir().c_str(), nullptr);
  bool ok = WriteFileText(setup + "setup.ini", setupIni_);
  // The ok && chain stops writing after the first failure, so error_ names the folder but not the
  // file that failed.
  for (const auto& [name, content] : setupFiles_) ok = ok && WriteTreeFile(setup, name, content);
  for (const auto& [name, content] : productFiles_) ok = ok && WriteTreeFile(product, name, content);
  // For each copy, an empty file is written first only so WriteTreeFile creates the parent
  // folders; CopyFileA then overwrites it, which its FALSE argument allows.
  for (const auto& [folder, copies] : {std::pair{setup, setupCopies_}, {product, productCopies_}})
    for (const auto& [name, source] : copies)
      ok = ok && WriteTreeFile(folder, name, "") &&
           CopyFileA(source.c_str(), (folder + name).c_str(), FALSE);
  if (!ok) {
    error_ = "cannot write the setup or product folder below " + folder_;
    return false;
  }
  return BuildFrom(setup, product);
}

bool TestInstaller::BuildFrom(const std::string& setup, const std::string& product) {
  // BuildFrom can also be called directly with prepared folders, so it creates the temporary
  // folder itself too.
  CreateDirectoryA(TempDir().c_str(), nullptr);
  exePath_ = folder_ + "TestSetup.exe";
  std::string log = folder_ + "kvpack.log";
  // Drops one trailing backslash, because a backslash right before the closing quote would be
  // parsed as an escaped quote on the command line.
  auto bare = [](const std::string& folder) {
    return folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
  };
  std::string command = "\"" + KvpackPath() + "\" build \"" + bare(setup) + "\" --stub \"" +
                        (stub_.empty() ? StubPath() : stub_) + "\" -o \"" + exePath_ + "\" --product \"" + bare(product) +
                        "\"" + (split_ ? " --split" : "");
  int code = RunWithOutputTo(command, log);
  // A zero exit code alone is not enough; the output file must exist as well.
  if (code != 0 || !FileExists(exePath_)) {
    error_ = "kvpack.exe failed (" + std::to_string(code) + "): " + ReadFileText(log);
    return false;
  }
  return true;
}

std::unique_ptr<InstallerProcess> TestInstaller::Start(const std::string& arguments) const {
  return std::make_unique<InstallerProcess>(exePath_, arguments, folder_, TempDir(), environment_);
}

std::string TestInstaller::SplitPackage() const { return SplitPackagePath(exePath_); }

InstallerRun TestInstaller::RunQuiet(const std::string& extraArguments,
                                     const std::vector<DialogAnswer>& answers,
                                     DWORD timeoutMs) const {
  // /Q always comes first, and any extra arguments follow after one blank.
  return Run(exePath_, extraArguments.empty() ? "/Q" : "/Q " + extraArguments, answers, timeoutMs);
}

InstallerRun TestInstaller::Run(const std::string& exePath, const std::string& arguments,
                                const std::vector<DialogAnswer>& answers, DWORD timeoutMs) const {
  std::string command = "\"" + exePath + "\"";
  if (!arguments.empty()) command += " " + arguments;
  return RunInstaller(command, folder_, TempDir(), environment_, answers, timeoutMs);
}

InstallerRun RunInstaller(const std::string& commandLine, const std::string& workFolder,
                          const std::string& tempFolder, const EnvironmentChanges& environment,
                          const std::vector<DialogAnswer>& answers, DWORD timeoutMs) {
  ProgramRunOptions options;
  options.commandLine = commandLine;
  options.workingFolder = workFolder;
  options.environment = environment;
  // TMP and TEMP are appended after the caller's changes, so the installer's temporary files go
  // into the test's temp folder.
  options.environment.emplace_back("TMP", tempFolder);
  options.environment.emplace_back("TEMP", tempFolder);
  options.answers = answers;
  options.timeoutMs = timeoutMs;
  return RunAnswering(options);
}

std::vector<IniLine> ReadIniLines(const std::string& path) {
  std::vector<IniLine> lines;
  std::string text = ReadFileText(path);
  std::string group;
  auto trim = [](std::string s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
  };
  size_t pos = 0;
  while (pos < text.size()) {
    // Both \r and \n end a line, so CRLF leaves an empty piece between them, which the empty check
    // below skips.
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // The group name runs up to the first ']'; without one, find returns npos and npos - 1 takes
      // the rest of the line.
      group = line.substr(1, line.find(']') - 1);
      continue;
    }
    size_t equals = line.find('=');
    // A line without '=' becomes a key with an empty value, since substr(0, npos) keeps the whole
    // line as the key.
    lines.push_back({group, trim(line.substr(0, equals)),
                     equals == std::string::npos ? std::string() : trim(line.substr(equals + 1))});
  }
  return lines;
}

std::string IniValue(const std::vector<IniLine>& lines, const std::string& group,
                     const std::string& key, const std::string& missing) {
  // Group and key match regardless of case, and the first matching line wins, so a later duplicate
  // key is never returned.
  for (const IniLine& line : lines)
    if (_stricmp(line.group.c_str(), group.c_str()) == 0 &&
        _stricmp(line.key.c_str(), key.c_str()) == 0)
      return line.value;
  return missing;
}
