#pragma once
#include <optional>
#include <string>
#include <vector>

#include "desktop/Script.h"

namespace desktop {

// Reads and parses a script file; prints what is wrong (with the line number) and returns nullopt.
std::optional<std::vector<ScriptCommand>> loadScript(const std::string& path);

}  // namespace desktop
