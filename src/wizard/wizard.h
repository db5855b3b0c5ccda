#pragma once
// The wizard: five pages in one window, from the welcome page to the installation.
#include <string>

// Builds the wizard window with the caption (the product title, and its version after a blank).
// False when it cannot be built; the run then goes on with its end phase.
bool OpenWizard(const std::string& caption);

// Prepares the pages (the descriptor's second pass must have been read), runs the event loop
// until the user finishes, cancels or closes the window, and closes the window.
void RunWizard();
