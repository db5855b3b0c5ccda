// kvpack's command line: options, then one command.
#include <cstdlib>
#include <optional>

#include "kestravon_version.h"
#include "kvpack_internal.h"
#include "manifest_level.h"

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

// The text that -h and --help print. Its commands are the ones dispatched at the end of Run, and
// its options are the ones the loop in Run accepts.
const char kHelp[] =
    "usage: kvpack COMMAND [options]\n"
    "  init DIR                    a starting setup folder: commented setup.ini with a fresh GUID,\n"
    "                              English.lng with every text, licence.txt, readme.txt,\n"
    "                              header.ico and splash.bmp\n"
    "  check SETUPDIR [--product DIR] [--split]\n"
    "                              what the installer will make of the setup folder: unknown\n"
    "                              groups and keys, numbers, task lines, language files, files\n"
    "                              the keys name; \"file:line: error|warning: text\", exit code 1\n"
    "                              on errors\n"
    "  build SETUPDIR -o Setup.exe [--product DIR] [--split] [--stub kestravon.exe]\n"
    "                              setup executable: the stub with the setup folder appended,\n"
    "                              the product folder as setup.pck inside it or, with --split,\n"
    "                              beside it as Setup.pkj. Runs check first and prints its\n"
    "                              findings; --strict builds nothing when it finds errors.\n"
    "                              Without --stub: kestravon.exe beside kvpack, else in\n"
    "                              ../share/kestravon/ (the installed layout)\n"
    "        [--uninstaller uninstall.exe | --no-uninstaller]\n"
    "                              the product package gets the uninstaller (default:\n"
    "                              uninstall.exe beside the stub) and uninstall.lst, the\n"
    "                              list of its files, unless setup.ini sets [Task]\n"
    "                              NoUninstall or the product has its own uninstall.exe\n"
    "        [--elevation asInvoker|highestAvailable|requireAdministrator]\n"
    "                              the rights the installer asks Windows for (default: the\n"
    "                              stub's own, highestAvailable)\n"
    "  pack DIR -o FILE            standalone product package of a folder\n"
    "  list FILE                   entries of a package or setup executable\n"
    "  verify FILE                 decode every entry and check its checksum\n"
    "  extract FILE DIR            unpack a package or setup executable into DIR\n"
    "options:\n"
    "  -l, --level fast|normal|max compression effort (default normal)\n"
    "  --creation-time write|source\n"
    "                              creation time stored for each file and folder: its last-write\n"
    "                              time (default; the same on every host) or the creation time\n"
    "                              the host reports for the source file\n"
    "  -h, --help                  this text\n"
    "  --version                   kvpack's version, which is the stub's\n"
    "  An option's value may also follow it after \"=\" (--level=max).\n"
    "environment:\n"
    "  SOURCE_DATE_EPOCH           seconds since 1970-01-01 00:00 UTC: pack and build store\n"
    "                              every later time as this one (reproducible builds)\n"
    "documentation: docs/ in the sources, share/doc/kestravon/ where the toolkit is installed\n";

// The latest time a package may store, from SOURCE_DATE_EPOCH when it is set.
bool ReadSourceDateEpoch(TimeRule& times, std::string& error) {
  // When the variable is set, non-empty and parsed, only times.latest changes. In every other case
  // the TimeRule keeps whatever the command line gave it.
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  // An empty value counts as unset, so that a build script can switch it off.
  if (epoch && *epoch && !SourceDateEpochTime(epoch, times.latest)) {
    // The raw value is quoted back so that the user sees exactly what the parser rejected.
    error = std::string("SOURCE_DATE_EPOCH must be a number of seconds since 1970, not ") + epoch;
    return false;
  }
  // Unset or empty both count as success, so pack and build go on without a latest time.
  return true;
}

}  // namespace

// Parses all arguments in one pass, so options and operands may come in any order, and then
// dispatches on the first operand. It returns 0 for help or version, 2 for any usage error, and
// otherwise the command's own exit code. Options that a command does not use are accepted and
// ignored: for example, list with -o still runs.
int Run(const std::vector<std::string>& args, std::string& out, std::string& warnings,
        std::string& error) {
  std::vector<std::string> positional;
  std::string output, stub, product, uninstallerPath, elevation;
  bool split = false;
  bool strict = false;
  bool noUninstaller = false;
  PackLevel level = PackLevel::Normal;
  TimeRule times;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    // Set only for a "--" option written with "="; it is cleared once a value-taking option uses
    // it.
    std::optional<std::string> attached;  // the value of "--name=value"
    // Only long options split at the first "=": "--output=a=b" gives "--output" with value "a=b".
    // The short form "-l=max" is not split, so it falls through to the unknown-option error.
    if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
      attached = a.substr(a.find('=') + 1);
      a.resize(a.find('='));
    }
    // Takes the attached value first and clears it, so the check after the branches knows it was
    // used. Otherwise it takes the next argument and advances i, so the loop skips that argument.
    // The next argument is taken even if it starts with "-": "-o --split" sets the output to
    // "--split".
    auto value = [&](std::string& target) {
      if (attached) {
        target = *attached;
        attached.reset();
        return true;
      }
      // A value-taking option given as the last argument.
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      target = args[++i];
      return true;
    };
    // Help and version return at once, so anything after them is neither parsed nor checked. For
    // example, "--help=x" still prints the help.
    if (a == "-h" || a == "--help") {
      out += kHelp;
      return 0;
    } else if (a == "--version") {
      // KV_VERSION is joined to the literals at compile time, so it must expand to a string
      // literal.
      out += "kvpack " KV_VERSION " (Kestravon)\n";
      return 0;
    } else if (a == "--elevation") {
      if (!value(elevation)) return 2;
      // The level is checked here, so a misspelling fails before any file is read.
      if (!IsElevationLevel(elevation)) {
        error = "elevation must be asInvoker, highestAvailable or requireAdministrator, not " + elevation;
        return 2;
      }
    } else if (a == "-o" || a == "--output") {
      if (!value(output)) return 2;
    } else if (a == "--stub") {
      if (!value(stub)) return 2;
    } else if (a == "--product") {
      if (!value(product)) return 2;
    } else if (a == "--split") {
      split = true;
    } else if (a == "--strict") {
      strict = true;
    } else if (a == "--uninstaller") {
      if (!value(uninstallerPath)) return 2;
    } else if (a == "--no-uninstaller") {
      noUninstaller = true;
    } else if (a == "-l" || a == "--level") {
      std::string text;
      if (!value(text)) return 2;
      bool ok;
      // ParseLevel may return Normal as a fallback, so ok has to be tested before level is
      // trusted.
      level = ParseLevel(text, ok);
      if (!ok) {
        error = "level must be fast, normal or max, not " + text;
        return 2;
      }
    } else if (a == "--creation-time") {
      std::string text;
      if (!value(text)) return 2;
      if (text != "write" && text != "source") {
        error = "creation time must be write or source, not " + text;
        return 2;
      }
      // "write" stores each item's last-write time as its creation time, and "source" keeps the
      // host's creation time.
      times.creationFromLastWrite = text == "write";
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a + " (see kvpack --help)";
      return 2;
    } else {
      positional.push_back(a);
    }
    // A value still attached here was never consumed: the option was a flag, such as
    // "--split=yes".
    if (attached) {
      error = "option " + a + " takes no value";
      return 2;
    }
  }
  if (positional.empty()) {
    error = "no command given (see kvpack --help)";
    return 2;
  }
  // The command is the first operand wherever it appeared among the options; the remaining
  // operands are its arguments.
  const std::string command = positional[0];
  // count is the exact number of operands after the command. For example, extract needs 2, so
  // positional must hold 3. wantsOutput additionally requires a non-empty -o.
  auto need = [&](size_t count, bool wantsOutput) {
    if (positional.size() != count + 1 || (wantsOutput && output.empty())) {
      error = "wrong arguments for " + command + " (see kvpack --help)";
      return false;
    }
    return true;
  };
  if (command == "pack") {
    // SOURCE_DATE_EPOCH is read only for pack and build, and only after their arguments pass. A
    // bad value therefore never stops list, verify, extract, init or check.
    if (!need(1, true) || !ReadSourceDateEpoch(times, error)) return 2;
    return CmdPack(Utf8Path(positional[1]), Utf8Path(output), level, times, out, error);
  }
  if (command == "build") {
    if (!need(1, true) || !ReadSourceDateEpoch(times, error)) return 2;
    fs::path stubPath = Utf8Path(stub);
    if (stub.empty()) {
      // The stub is looked up from kvpack's own executable, and the path found is echoed so the
      // user sees which stub was used.
      if (!FindStub(OwnExecutable(), stubPath, error)) return 2;
      out += "stub: " + Show(stubPath) + "\n";
    }
    // This conflict is checked only for build; the other commands ignore both options.
    if (noUninstaller && !uninstallerPath.empty()) {
      error = "--uninstaller and --no-uninstaller exclude each other";
      return 2;
    }
    BuildRequest request;
    request.setupDir = Utf8Path(positional[1]);
    request.stub = stubPath;
    request.output = Utf8Path(output);
    if (!product.empty()) request.productDir = Utf8Path(product);
    request.split = split;
    request.strict = strict;
    request.elevation = elevation;
    // add is false only with --no-uninstaller. An empty path leaves the choice of uninstaller to
    // CmdBuild's default.
    request.uninstaller.add = !noUninstaller;
    if (!uninstallerPath.empty()) request.uninstaller.path = Utf8Path(uninstallerPath);
    request.level = level;
    request.times = times;
    return CmdBuild(request, out, warnings, error);
  }
  if (command == "init") {
    if (!need(1, false)) return 2;
    return CmdInit(Utf8Path(positional[1]), out, error);
  }
  if (command == "check") {
    if (!need(1, false)) return 2;
    // check gets the product folder and --split, but not the level, the times or the output path.
    return CmdCheck(Utf8Path(positional[1]), product.empty() ? fs::path() : Utf8Path(product), split,
                    out, error);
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
  // Reached only after every option parsed without error.
  error = "unknown command " + command + " (see kvpack --help)";
  return 2;
}

}  // namespace kvpack
