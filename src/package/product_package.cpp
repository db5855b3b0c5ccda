// The product package: where it lies, and its installation into the program directory with the
// progress of the installation page.
#include <windows.h>

#include "core/text.h"
#include "package/package.h"
#include "platform/files.h"
#include "platform/run_state.h"
#include "platform/test_seams.h"
#include "ui/login_window.h"
#include "ui/message_box.h"

namespace {
uint32_t g_progressPosition = 0;
uint32_t g_progressMaximum = 0;
InstallProgressHook g_progressHook = nullptr;
}  // namespace

std::string ProductPackagePath(const std::string& installerPath, const std::string& tempFolder,
                               bool split) {
  if (split) return SplitPackagePath(installerPath);
  return tempFolder + "setup.pck";
}

void SetInstallProgressHook(InstallProgressHook hook) { g_progressHook = hook; }

uint32_t InstallProgressPosition() { return g_progressPosition; }

void AdvanceInstallProgress() {
  if (g_package.current < g_package.entries.size())
    g_progressPosition += g_package.entries[g_package.current].size;
  if (g_progressHook) g_progressHook(g_progressPosition, g_progressMaximum);
}

void InstallProductPackage(bool showProgress) {
  // The installation directory is fixed when the installation starts; before that the
  // descriptor's proposal stands.
  std::string programDir = !g_run.installDir.empty() ? g_run.installDir : g_run.setup.programDir;
  if (!programDir.empty() && programDir.back() != '\\') programDir += '\\';
  if (!programDir.empty() && !FolderExists(programDir)) {
    WithAdministratorRetry([&] {
      if (SeamDeniesFolder(SeamFolder::kProgram)) return false;
      CreateFolderPath(programDir);
      return FolderExists(programDir);
    });
  }

  const bool split = g_run.setup.split != 0;
  const bool inPlace = !split && g_run.productPackage.size != 0;
  const std::string path =
      inPlace ? g_run.installerPath
              : ProductPackagePath(g_run.installerPath, g_run.tempFolder, split);
  const bool opened = OpenPackage(path, showProgress ? AdvanceInstallProgress : nullptr,
                                  inPlace ? g_run.productPackage : PackageRange{});
  if (showProgress) {
    g_progressPosition = 0;
    g_progressMaximum = g_package.totalSize;
    if (g_progressHook) g_progressHook(0, g_progressMaximum);
  }
  // Files kept by the no-copy list make the result false too; the counts tell failures apart.
  if (opened) ExtractPackage(programDir, g_run.setup.noCopyExt);
  ClosePackage();

  // The files already extracted stay and the run goes on, so that the uninstall record names them.
  const bool packageFailed = !opened || g_package.damagedEntries != 0;
  const bool writeFailed = opened && g_package.unwrittenFiles != 0;
  if (packageFailed) g_run.productPackageFailed = true;
  if (writeFailed) g_run.filesNotWritten = true;
  // The quiet run tells its deployment tool through the exit code, without a box to answer.
  if ((packageFailed || writeFailed) && !g_run.quiet) ShowCopyError();
}
