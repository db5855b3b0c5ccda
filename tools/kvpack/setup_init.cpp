// kvpack init: a starting setup folder that builds into a working installer as it is.
#include <cmath>
#include <cstdio>
#include <random>
#include <system_error>

#include "core/bytes.h"
#include "core/interface_texts.h"
#include "kvpack_internal.h"

namespace kvpack {

// CmdInit copies these bytes as they stand into header.ico, and the size marks the end of the
// copy.
extern const unsigned char kInitHeaderIcon[];
extern const size_t kInitHeaderIconSize;

namespace {

// A version 4 GUID in the registry form, {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
std::string FreshGuid() {
  // A new random_device is made on each call, and each of the 16 bytes keeps only the low 8 bits
  // of one draw.
  std::random_device device;
  uint8_t bytes[16];
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(device());
  // Setting the high nibble of byte 6 to 4 makes the first hex digit of the third group always
  // "4".
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4: random
  // Setting the top two bits of byte 8 to 10 makes the first digit of the fourth group one of 8,
  // 9, A or B.
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // the standard variant
  std::string text = "{";
  for (int i = 0; i < 16; ++i) {
    char hex[3];
    // A buffer of 3 holds the two uppercase digits and the terminator.
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    text += hex;
    // Dashes after bytes 3, 5, 7 and 9 give groups of 8-4-4-4-12 hex digits.
    if (i == 3 || i == 5 || i == 7 || i == 9) text += '-';
  }
  return text + "}";
}

std::string SetupIni() {
  const char* lines[] = {
      "; setup.ini: how the Kestravon installer installs your product.",
      "; Every group and key is described in docs/setup-ini.md (share/doc/kestravon/ where the",
      "; toolkit is installed). Lines starting with \";\" are comments.",
      ";   kvpack check SETUPDIR --product PRODUCTDIR     finds mistakes, with line numbers",
      ";   kvpack build SETUPDIR --product PRODUCTDIR -o Setup.exe",
      "",
      "[Info]",
      "; The product's name and version: the wizard's title and its pages show them.",
      "Titel=My Product",
      "Version=1.0",
      "; The product's own identifier: it names the settings kept for the next installation and",
      "; the entry in the installed programs. Keep it for every version of this product.",
      "GUID=@GUID@",
      "; Shown before the installation as the disk space the product needs.",
      "PrgSize=1 MB",
      "; The product's homepage, shown as a link in the wizard (empty: no link).",
      "Web=",
      "",
      "[Settings]",
      "; The language files of this folder, each entry file#language number| (9 English,",
      "; 7 German, 12 French, ...). With several, the user's language picks one.",
      "Language=English.lng#9|",
      "; The product's main program, relative to the program folder: shortcuts point to it.",
      "ProgExe=MyProduct.exe",
      "; The program folder proposed to the user. %ProgramFiles% stands for the Program Files",
      "; folder; a name without a drive or placeholder goes below it too.",
      "DefaultDir=%ProgramFiles%My Product",
      "; Extensions of files that an earlier installation's copies keep, e.g. ini|cfg|",
      "NoCopyExt=",
      "; 1: the product package lies beside the installer as Setup.pkj (build with --split).",
      "Split=0",
      "",
      "[StartMenue]",
      "; The start-menu folder proposed to the user, and the name of the product's shortcuts.",
      "DefaultDir=My Product",
      "ProgLink=My Product",
      "",
      "[Task]",
      "; 1: the desktop icon is proposed; 1: start-menu entries are made.",
      "Desktop=1",
      "StartMenu=1",
      "; 1: the wizard offers to start ProgExe at the end; 1: the installer asks for a restart.",
      "StartProg=0",
      "Reboot=0",
      "; 1: no uninstaller and no uninstall record.",
      "NoUninstall=0",
      "",
      "[UserTask]",
      "; More work for the installation: shortcuts, copies, registry and INI values, file",
      "; associations, as task lines Task1 to TaskN with Number=N. For example:",
      ";   Number=1",
      ";   Task1=1|Read me|readme.txt|0||",
      "Number=0",
  };
  std::string text;
  // Every line, the last one included, ends in CR LF.
  for (const char* line : lines) text += std::string(line) + "\r\n";
  // "@GUID@" occurs only once in the lines above, so `at` is never npos here.
  const size_t at = text.find("@GUID@");
  // 6 is the length of "@GUID@", so only the placeholder is replaced.
  return text.replace(at, 6, FreshGuid());
}

// Every interface text with its English default. The texts formed from the product's title and
// version are left as comments, so that they follow setup.ini.
std::string EnglishTexts() {
  // Marker strings are given as title and version so that the loop below can find where they land
  // in each default.
  ResetInterfaceTexts("\x01T", "\x01V");
  std::string text =
      "; English.lng: every text of the installer and the uninstaller, in English.\r\n"
      "; Each is described in docs/language-files.md. A key left out keeps its built-in English\r\n"
      "; text; a key with an empty value shows nothing. The texts in comments are formed from\r\n"
      "; [Info] Titel and Version of setup.ini: remove the \";\" to give a fixed text instead.\r\n"
      "; In [Page01] Titel and [Page05] Titel1 a \"|\" starts a new line.\r\n";
  std::string_view group;
  for (size_t i = 0; i < InterfaceTextCount(); ++i) {
    // A group header is written each time a text's group differs from the one before it.
    if (InterfaceTextGroup(i) != group) {
      group = InterfaceTextGroup(i);
      text += "\r\n[" + std::string(group) + "]\r\n";
    }
    const std::string& value = InterfaceTextDefault(i);
    std::string shown = value;
    // The loops run until no marker is left, so a marker that occurs several times is replaced
    // everywhere.
    for (size_t at; (at = shown.find("\x01T")) != std::string::npos;) shown.replace(at, 2, "<Titel>");
    for (size_t at; (at = shown.find("\x01V")) != std::string::npos;) shown.replace(at, 2, "<Version>");
    // Only a text that held a marker is commented out: for example, a default of "\x01T \x01V" is
    // written as "; Key=<Titel> <Version>", while a text without markers stays active.
    text += (shown != value ? "; " : "") + std::string(InterfaceTextKey(i)) + "=" + shown + "\r\n";
  }
  // The texts are reset again so that the marker strings do not stay in them after this call.
  ResetInterfaceTexts("--- unkown ---", "");
  return text;
}

const char kLicence[] =
    "Replace this text with your product's licence agreement.\r\n"
    "\r\n"
    "The wizard shows licence.txt (or licence.rtf, rich text, when that is present) on its\r\n"
    "licence page, and goes on only when the user accepts it. Delete the file to leave the\r\n"
    "page out.\r\n";

const char kReadme[] =
    "Replace this text with what users should know before they install: what the product\r\n"
    "does, what it needs, what is new in this version.\r\n"
    "\r\n"
    "The wizard shows readme.txt (or readme.rtf, rich text, when that is present) on its\r\n"
    "information page. Delete the file to leave the page out.\r\n";

// The side image of the first and last pages: 130 x 300 pixels, 24 bits, a sky at dusk above
// two hills.
std::vector<uint8_t> SplashBitmap() {
  // Each BMP row is padded to a multiple of 4 bytes: 130 * 3 = 390, so kRow is 392.
  constexpr int kWidth = 130, kHeight = 300, kRow = (kWidth * 3 + 3) / 4 * 4;
  std::vector<uint8_t> bmp;
  auto le16 = [&](uint32_t v) { bmp.push_back(static_cast<uint8_t>(v)), bmp.push_back(static_cast<uint8_t>(v >> 8)); };
  bmp.push_back('B'), bmp.push_back('M');
  // The file size is the 54 header bytes plus 392 * 300 pixel bytes, which is 117654.
  AppendLe32(bmp, 54 + kRow * kHeight);
  AppendLe32(bmp, 0);
  // Pixel data starts after the 14-byte file header and the 40-byte info header.
  AppendLe32(bmp, 54);
  AppendLe32(bmp, 40);
  AppendLe32(bmp, kWidth);
  // A positive height means the rows are stored bottom-up, which is why `y` is flipped below.
  AppendLe32(bmp, kHeight);
  le16(1), le16(24);
  // Compression 0 means the pixels are stored uncompressed; the palette counts after this are
  // zero, since a 24-bit image has no palette.
  AppendLe32(bmp, 0);
  AppendLe32(bmp, kRow * kHeight);
  AppendLe32(bmp, 2835), AppendLe32(bmp, 2835);  // 72 dots per inch
  AppendLe32(bmp, 0), AppendLe32(bmp, 0);
  for (int row = 0; row < kHeight; ++row) {
    const int y = kHeight - 1 - row;  // rows are stored bottom-up
    for (int x = 0; x < kWidth; ++x) {
      // `t` is 0 at the top row and 1 at the bottom, so the sky runs from (24, 48, 96) at the top
      // to (174, 138, 166) at the bottom.
      const double t = y / double(kHeight - 1);
      double r = 24 + 150 * t * t, g = 48 + 90 * t, b = 96 + 70 * t;  // dusk: deep blue to warm
      const double far = 220 + 14 * std::sin(x / 17.0) + 8 * std::sin(x / 5.3);
      const double near = 248 + 12 * std::sin(x / 23.0 + 2.0);
      // The near hill line lies lower in the image (236 to 260) than the far one (198 to 242), so
      // it is tested first and covers the far hill wherever both apply.
      if (y > near) r = 22, g = 52, b = 44;
      else if (y > far) r = 36, g = 78, b = 70;
      // BMP stores each pixel in blue, green, red order.
      bmp.push_back(static_cast<uint8_t>(b));
      bmp.push_back(static_cast<uint8_t>(g));
      bmp.push_back(static_cast<uint8_t>(r));
    }
    // Each row gets 2 zero bytes, filling 390 bytes up to 392.
    for (int pad = kWidth * 3; pad < kRow; ++pad) bmp.push_back(0);
  }
  return bmp;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

int CmdInit(const fs::path& dir, std::string& out, std::string& error) {
  // All six contents are built in memory before anything touches the disk.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
      {"setup.ini", Bytes(SetupIni())},
      {"English.lng", Bytes(EnglishTexts())},
      {"licence.txt", Bytes(kLicence)},
      {"readme.txt", Bytes(kReadme)},
      {"header.ico", std::vector<uint8_t>(kInitHeaderIcon, kInitHeaderIcon + kInitHeaderIconSize)},
      {"splash.bmp", SplashBitmap()},
  };
  std::error_code ec;
  // Every name is checked before the folder is made, so an existing file stops the command without
  // any file being overwritten.
  for (const auto& [name, data] : files)
    if (fs::exists(dir / name, ec))
      return Fail(error, dir / name, "exists already; kvpack init writes only into a new folder"), 1;
  // create_directories also succeeds when the folder already exists; only a real failure sets
  // `ec`.
  fs::create_directories(dir, ec);
  if (ec) return Fail(error, dir, "cannot make the folder: " + ec.message()), 1;
  for (const auto& [name, data] : files)
    if (!WriteWhole(dir / name, data, error)) return 1;
  out += "wrote a setup folder to " + Show(dir) +
         ": setup.ini (with a fresh GUID), English.lng, licence.txt, readme.txt, header.ico, "
         "splash.bmp\n"
         "next: edit setup.ini, then\n"
         "  kvpack check " + Show(dir) + " --product PRODUCTDIR\n"
         "  kvpack build " + Show(dir) + " --product PRODUCTDIR -o Setup.exe\n";
  // The result is 0 on success and 1 on any failure, with `error` describing the failure.
  return 0;
}

}  // namespace kvpack
