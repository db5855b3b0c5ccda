// The resources of the stub and the uninstaller as the system reads them: the built-in header
// icon at every size the screen may ask for, and the manifest's DPI awareness.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "installer_builder.h"

namespace {

// Loads the module as a data file only, so resources can be read without running its code; the
// handle is null when loading fails.
struct Module {
  HMODULE handle;
  explicit Module(const std::string& path)
      : handle(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
  ~Module() {
    if (handle) FreeLibrary(handle);
  }
};

// Returns an empty string when finding, loading or locking fails, otherwise a copy of the resource
// bytes of the size SizeofResource reports.
std::string Resource(HMODULE module, LPCSTR type, LPCSTR name) {
  HRSRC found = FindResourceA(module, name, type);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  return data ? std::string(data, SizeofResource(module, found)) : std::string();
}

TEST(Resources, HeaderIconHasAnImageForEveryScreenResolution) {
  Module stub(StubPath());
  ASSERT_NE(stub.handle, nullptr);
  const std::string directory = Resource(stub.handle, RT_GROUP_ICON, MAKEINTRESOURCEA(1));
  ASSERT_FALSE(directory.empty());
  // 32 pixels at 96, 120, 144 and 192 DPI: each size the system picks has its own image.
  for (int size : {16, 32, 48, 64}) {
    SCOPED_TRACE(size);
    // The icon directory picks the image id the system would use for this size.
    const int id = LookupIconIdFromDirectoryEx(
        reinterpret_cast<PBYTE>(const_cast<char*>(directory.data())), TRUE, size, size,
        LR_DEFAULTCOLOR);
    ASSERT_NE(id, 0);
    HICON icon = static_cast<HICON>(LoadImageA(stub.handle, MAKEINTRESOURCEA(1), IMAGE_ICON, size,
                                               size, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    // The width comes from the color bitmap, or from the mask when there is no color part.
    // GetIconInfo hands out bitmaps the caller must delete, hence the DeleteObject calls.
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    // The chosen image id must exist as its own RT_ICON resource.
    const std::string image = Resource(stub.handle, RT_ICON, MAKEINTRESOURCEA(id));
    EXPECT_FALSE(image.empty());
  }
}

// Substring checks only: manifest 1 of both programs must contain a dpiAware element set to true
// and a supportedOS entry.
TEST(Resources, ProgramsDeclareThemselvesDpiAware) {
  for (const std::string& program : {StubPath(), UninstallerPath()}) {
    SCOPED_TRACE(program);
    Module module(program);
    ASSERT_NE(module.handle, nullptr);
    const std::string manifest = Resource(module.handle, RT_MANIFEST, MAKEINTRESOURCEA(1));
    EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
    EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
    EXPECT_NE(manifest.find("supportedOS"), std::string::npos);
  }
}

}  // namespace
