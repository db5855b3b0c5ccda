#pragma once
// The licence and readme viewers: a file streamed into a read-only rich-text control.
#include <windows.h>

#include <string>

// Replaces the viewer's content with the file's: rich text when the file's extension, in upper
// case, is "RTF", plain text otherwise. A file that cannot be opened leaves the viewer as it is.
void LoadViewerFile(const std::string& path, HWND viewer);

// True when the viewer holds any text.
bool ViewerHasText(HWND viewer);
