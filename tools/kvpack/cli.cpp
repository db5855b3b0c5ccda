// kvpack's command line: options, then one command.
#include "kvpack_internal.h"

namespace kvpack {
namespace {

PackLevel ParseLevel(const std::string& text, bool& ok) {
  ok = true;
  if (text == "fast") return PackLevel::Fast;
  if (text == "normal") return PackLevel::Normal;
  if (text == "max") return PackLevel::Max;
  ok = false;
  return PackLevel::Normal;
}

const char kHelp[] =
    "usage: kvpack COMMAND [options]\n"
    "  pack DIR -o FILE            standalone product package of a folder\n"
    "  build SETUPDIR --stub kestravon.exe -o Setup.exe [--product DIR] [--split]\n"
    "                              setup executable: the stub with the setup folder appended,\n"
    "                              the product folder as setup.pck inside it or, with --split,\n"
    "                              beside it as Setup.pkj\n"
    "        [--uninstaller uninstall.exe | --no-uninstaller]\n"
    "                              the product package gets the uninstaller (default:\n"
    "                              uninstall.exe beside the stub) and uninstall.lst, the\n"
    "                              list of its files, unless setup.ini sets [Task]\n"
    "                              NoUninstall or the product has its own uninstall.exe\n"
    "  list FILE                   entries of a package or setup executable\n"
    "  verify FILE                 decode every entry and check its checksum\n"
    "  extract FILE DIR            unpack a package or setup executable into DIR\n"
    "options:\n"
    "  -l, --level fast|normal|max compression effort (default normal)\n"
    "  -h, --help                  this text\n";

}  // namespace

int Run(const std::vector<std::string>& args, std::string& out, std::string& warnings,
        std::string& error) {
  std::vector<std::string> positional;
  std::string output, stub, product, uninstallerPath;
  bool split = false;
  bool noUninstaller = false;
  PackLevel level = PackLevel::Normal;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& target) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      target = args[++i];
      return true;
    };
    if (a == "-h" || a == "--help") {
      out += kHelp;
      return 0;
    } else if (a == "-o" || a == "--output") {
      if (!value(output)) return 2;
    } else if (a == "--stub") {
      if (!value(stub)) return 2;
    } else if (a == "--product") {
      if (!value(product)) return 2;
    } else if (a == "--split") {
      split = true;
    } else if (a == "--uninstaller") {
      if (!value(uninstallerPath)) return 2;
    } else if (a == "--no-uninstaller") {
      noUninstaller = true;
    } else if (a == "-l" || a == "--level") {
      std::string text;
      if (!value(text)) return 2;
      bool ok;
      level = ParseLevel(text, ok);
      if (!ok) {
        error = "level must be fast, normal or max, not " + text;
        return 2;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a + " (see kvpack --help)";
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.empty()) {
    error = "no command given (see kvpack --help)";
    return 2;
  }
  const std::string command = positional[0];
  auto need = [&](size_t count, bool wantsOutput) {
    if (positional.size() != count + 1 || (wantsOutput && output.empty())) {
      error = "wrong arguments for " + command + " (see kvpack --help)";
      return false;
    }
    return true;
  };
  if (command == "pack") {
    if (!need(1, true)) return 2;
    return CmdPack(Utf8Path(positional[1]), Utf8Path(output), level, out, error);
  }
  if (command == "build") {
    if (!need(1, true)) return 2;
    if (stub.empty()) {
      error = "build needs --stub kestravon.exe";
      return 2;
    }
    if (noUninstaller && !uninstallerPath.empty()) {
      error = "--uninstaller and --no-uninstaller exclude each other";
      return 2;
    }
    UninstallerChoice uninstaller;
    uninstaller.add = !noUninstaller;
    if (!uninstallerPath.empty()) uninstaller.path = Utf8Path(uninstallerPath);
    return CmdBuild(Utf8Path(positional[1]), Utf8Path(stub), Utf8Path(output),
                    product.empty() ? fs::path() : Utf8Path(product), split, uninstaller, level,
                    out, warnings, error);
  }
  if (command == "list") {
    if (!need(1, false)) return 2;
    return CmdList(Utf8Path(positional[1]), out, error);
  }
  if (command == "verify") {
    if (!need(1, false)) return 2;
    return CmdVerify(Utf8Path(positional[1]), out, error);
  }
  if (command == "extract") {
    if (!need(2, false)) return 2;
    return CmdExtract(Utf8Path(positional[1]), Utf8Path(positional[2]), out, error);
  }
  error = "unknown command " + command + " (see kvpack --help)";
  return 2;
}

}  // namespace kvpack
