#pragma once
// The execution level that a Windows program's manifest asks for (asInvoker, highestAvailable,
// requireAdministrator), read and rewritten in place in the program's bytes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvpack {

bool IsElevationLevel(std::string_view level);

// The program's own manifest (resource type 24, id 1), found through its resource directory.
bool ReadManifest(std::span<const uint8_t> image, std::string& manifest, std::string& reason);
// The value of requestedExecutionLevel's level attribute; empty when there is none.
std::string ManifestLevel(std::string_view manifest);

// Writes `level` over the manifest's level, using the blanks after the old value, so that no
// size or position in the file changes. False with a reason when the image has no manifest with
// a level, or too little room for this one.
bool SetElevationLevel(std::vector<uint8_t>& image, std::string_view level, std::string& reason);

}  // namespace kvpack
