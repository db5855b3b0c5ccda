#include "install/script_task.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include "core/text.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/run_state.h"

// The script control's interface, declared here by its slots since the SDK headers lack it.
// Only the slots up to AddCode are called; the order must match the type library exactly.
// It stays outside an anonymous namespace: there, the optimiser would see that no class of this
// program implements it and treat every call through it as unreachable.
const CLSID kScriptControlClass = {
    0x0E59F1D5, 0x1FBE, 0x11D0, {0x8F, 0xF2, 0x00, 0xA0, 0xD1, 0x00, 0x38, 0xBC}};
const IID kScriptControlInterface = {
    0x0E59F1D3, 0x1FBE, 0x11D0, {0x8F, 0xF2, 0x00, 0xA0, 0xD1, 0x00, 0x38, 0xBC}};

struct IScriptControl : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_Language(BSTR* language) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(BSTR language) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(int* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_State(int state) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SitehWnd(long window) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SitehWnd(long* window) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Timeout(long* milliseconds) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Timeout(long milliseconds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowUI(VARIANT_BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowUI(VARIANT_BOOL allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_UseSafeSubset(VARIANT_BOOL* safe) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UseSafeSubset(VARIANT_BOOL safe) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Modules(IDispatch** modules) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Error(IDispatch** error) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CodeObject(IDispatch** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Procedures(IDispatch** procedures) = 0;
  virtual HRESULT STDMETHODCALLTYPE AboutBox() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddObject(BSTR name, IDispatch* object,
                                              VARIANT_BOOL addMembers) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddCode(BSTR code) = 0;
};

namespace {

ComPtr<IScriptControl> g_engine;
bool g_comStarted = false;

// A COM string converted from 8-bit ANSI text, freed at the end of its scope.
class ComString {
 public:
  explicit ComString(std::string_view text) {
    int n = text.empty() ? 0
                         : MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                               nullptr, 0);
    value_ = SysAllocStringLen(nullptr, static_cast<UINT>(n));
    if (value_ && n > 0)
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), value_, n);
  }
  ~ComString() { SysFreeString(value_); }
  ComString(const ComString&) = delete;
  ComString& operator=(const ComString&) = delete;
  BSTR get() const { return value_; }

 private:
  BSTR value_ = nullptr;
};

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// String literals of each language. Windows paths hold no quotation marks, but the GUID is free
// text of the descriptor: a quotation mark in it must not end the literal early.
std::string VbLiteral(std::string_view value) {
  return '"' + ReplaceAll(value, "\"", "\"\"") + '"';
}
std::string JsLiteral(std::string_view value) {
  return '"' + ReplaceAll(ReplaceAll(value, "\\", "\\\\"), "\"", "\\\"") + '"';
}

bool ReadScriptFile(const std::string& path, std::string& content) {
  FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.Valid() && ReadWholeFile(file.Get(), content);
}

}  // namespace

bool StartScriptEngine() {
  if (g_engine) return true;
  if (!g_comStarted) g_comStarted = SUCCEEDED(CoInitialize(nullptr));
  if (FAILED(CoCreateInstance(kScriptControlClass, nullptr, CLSCTX_INPROC_SERVER,
                              kScriptControlInterface, g_engine.Receive()))) {
    g_engine.Reset();
    return false;
  }
  g_engine->Reset();
  ComString language("VBScript");
  g_engine->put_Language(language.get());
  return true;
}

void StopScriptEngine() {
  g_engine.Reset();  // before COM ends for the thread
  if (g_comStarted) CoUninitialize();
  g_comStarted = false;
}

std::string BuildScriptText(std::string_view extension, std::string_view fileContent) {
  const char* const names[] = {"kvProgDir", "kvSetupDir", "kvStartMenuDir", "kvGUID"};
  const std::string* const values[] = {&g_run.installDir, &g_run.tempFolder, &g_run.startMenuPath,
                                       &g_run.setup.guid};
  std::string ext = LowerAscii(std::string(extension));
  std::string text;
  for (int i = 0; i < 4; ++i) {
    if (ext == "vbs") {
      text += "Const " + std::string(names[i]) + " = " + VbLiteral(*values[i]) + "\r\n";
    } else if (ext == "js") {
      // "var", not "const": the script control's JScript engine rejects "const" as a syntax
      // error (0x800A03EA), which would stop the whole script. The two blanks after kvProgDir
      // are part of the established script header.
      text += "var " + std::string(names[i]) + (i == 0 ? "  = " : " = ") +
              JsLiteral(*values[i]) + ";\r\n";
    }
  }
  // A line ends at CR LF, a lone CR or a lone LF; a last line without an end still gets CR LF.
  size_t start = 0;
  for (size_t i = 0; i < fileContent.size(); ++i) {
    char c = fileContent[i];
    if (c != '\r' && c != '\n') continue;
    text.append(fileContent.substr(start, i - start)).append("\r\n");
    if (c == '\r' && i + 1 < fileContent.size() && fileContent[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < fileContent.size()) text.append(fileContent.substr(start)).append("\r\n");
  return text;
}

bool RunScriptTask(const std::string& path) {
  std::string content;
  if (!ReadScriptFile(path, content)) return false;
  std::string ext = LowerAscii(ExtensionOf(path));
  const char* language = ext == "vbs" ? "VBScript" : ext == "js" ? "JScript" : nullptr;
  if (!language || !g_engine) return false;

  std::string text = BuildScriptText(ext, content);
  ComString languageName(language);
  g_engine->put_Language(languageName.get());
  g_engine->put_Timeout(20000);
  ComString code(text);
  g_engine->AddCode(code.get());  // script errors are the engine's to show; the run goes on
  return true;
}
