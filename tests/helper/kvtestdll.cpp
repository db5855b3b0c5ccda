// A library that regsvr32 can register and unregister, for products with a registered file:
// registering sets the value named by the library's own path under HKCU\Software\KvTestDll,
// unregistering deletes it.
#include <windows.h>

namespace {
HMODULE g_module = nullptr;
const char kKey[] = "Software\\KvTestDll";

bool OwnPath(char* path) {
  DWORD n = GetModuleFileNameA(g_module, path, MAX_PATH);
  return n > 0 && n < MAX_PATH;
}
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_module = module;
  return TRUE;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllRegisterServer() {
  char path[MAX_PATH];
  HKEY key;
  if (!OwnPath(path) || RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key) != ERROR_SUCCESS)
    return E_FAIL;
  static const char kData[] = "registered";
  LONG status = RegSetValueExA(key, path, 0, REG_SZ, reinterpret_cast<const BYTE*>(kData),
                               sizeof kData);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? S_OK : E_FAIL;
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllUnregisterServer() {
  char path[MAX_PATH];
  HKEY key;
  if (!OwnPath(path) || RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
    return E_FAIL;
  LONG status = RegDeleteValueA(key, path);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? S_OK : E_FAIL;
}
