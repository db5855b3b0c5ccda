#pragma once
// The script task: a VBScript or JScript file run inside the installer through the system's
// script control, with the installer's folders and the product GUID as constants in front.
#include <string>
#include <string_view>

// Creates the script engine once per process (COM is initialised for the thread). False when the
// script control is not available; script tasks then run nothing.
bool StartScriptEngine();
// Releases the engine and ends COM for the thread.
void StopScriptEngine();

// Runs the script file with the language of its extension ("vbs" VBScript, "js" JScript, in any
// case). False when the file cannot be read, the extension is another one or there is no engine;
// errors inside the script are the engine's business.
bool RunScriptTask(const std::string& path);

// The text handed to the engine: the four constant lines (JScript: "var" lines) (kvProgDir, kvSetupDir, kvStartMenuDir,
// kvGUID from g_run) for the lower-cased extension, then every line of the file ended by CR LF.
std::string BuildScriptText(std::string_view extension, std::string_view fileContent);
