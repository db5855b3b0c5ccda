#include "setup/running_check.h"

#include <windows.h>

#include "core/interface_texts.h"
#include "core/text.h"
#include "platform/run_state.h"
#include "platform/running_programs.h"
#include "ui/message_box.h"

bool CheckProductRunning() {
  const SetupDescriptor& setup = g_run.setup;
  // With a mutex only the mutex counts: the product may share its program name with others.
  g_run.productRunning = setup.mutexString.empty() ? IsProcessNameRunning(setup.progExe)
                                                   : IsMutexPresent(setup.mutexString);
  if (!g_run.productRunning) return true;
  std::string message = ReplaceAll(Text("Requester", "RQ4_Msg"), "$Titel", setup.titel) + "\n" +
                        Text("Requester", "RQ4_Msg2");
  if (ShowMessage(Text("Requester", "RQ4_Titel"), message, kMessageOkCancelWarn) != IDCANCEL)
    return true;
  g_run.cancelled = true;
  return false;
}
