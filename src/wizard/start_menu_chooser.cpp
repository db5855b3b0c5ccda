#include "wizard/start_menu_chooser.h"

// The chooser window is not built yet: as when it cannot be opened, no folder is chosen.
std::string ChooseStartMenuFolder(const std::string&) { return {}; }
