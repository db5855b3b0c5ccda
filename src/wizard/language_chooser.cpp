#include "wizard/language_chooser.h"

// The chooser window comes with the wizard's window layer. Until then no entry is picked, which
// leaves the built-in English texts, as closing the chooser would.
std::string ShowLanguageChooser(std::string_view) { return {}; }
