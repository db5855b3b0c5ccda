#pragma once
// Paths of the source and build trees as Wine sees them (Z: drive), ending in a backslash.
#include <string>

std::string SourceDir();
std::string BuildDir();
