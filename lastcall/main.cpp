// The last-callers door: the kit comes up, the listing runs, the kit closes.
#include "doorkit/comm/uart_driver.h"
#include "doorkit/core/kit.h"
#include "doorkit/core/startup.h"
#include "lastcall/run_last_callers.h"
#include "platform/console.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  orv::SetCommandLine(argc, argv);
  orv::InstallHeapOverflowStop();
  orv::ConsoleStart();
  orv::UartReset();
  orv::DoorStartup();
  orv::RunLastCallers();
}
