// hello_door: the smallest door on the ORVANE door kit. It greets the caller
// by name, shows the board's HELLO display file when there is one, waits for
// a key and ends. Run it as a board runs any door: `hello_door NODE`.
#include "orvane/doorkit/comm/uart_driver.h"
#include "orvane/doorkit/console/input.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/doorkit/core/shutdown.h"
#include "orvane/doorkit/core/startup.h"
#include "orvane/doorkit/files/display_file.h"
#include "orvane/doorkit/output/pipeline.h"
#include "orvane/doorkit/supervision/supervision.h"
#include "orvane/platform/console/console.h"
#include "orvane/platform/dos/process.h"

int main(int argc, char** argv) {
  // The kit's start, as every door makes it: node, records, line, screen.
  orv::SetCommandLine(argc, argv);
  orv::InstallHeapOverflowStop();
  orv::ConsoleStart();
  orv::UartReset();
  orv::DoorStartup();

  // Codes are for the door's own texts; the caller's name goes out as text.
  orv::DoorWrite("@X0EHello, @X0F");
  orv::DoorWriteText(orv::Drop().UserName());
  orv::DoorWriteLn("@X0E, welcome to the door!@X07");

  // HELLO.ORV, .ANS or .ASC of the caller's language, when the board has one.
  orv::DisplayFile(orv::LanguageDirectory() + "\\HELLO");

  orv::PressKeyPrompt();
  orv::DoorClose();
  orv::Terminate(0);
}
