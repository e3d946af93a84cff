#include "orvane/doorkit/files/node_status.h"

#include "orvane/doorkit/core/door_options.h"
#include "orvane/doorkit/core/kit.h"
#include "orvane/platform/dos/dos_files.h"
#include "orvane/util/numbers.h"
#include "orvane/util/strings.h"

namespace orv {

void WriteNodeStatus(uint8_t status, const Text& activity) {
  // A local try-out stands for no node of a board: it leaves no file behind.
  if (Options().local) return;
  const DropFileRecord& drop = Drop();
  NodeStatusRecord record;
  record.Clear();
  record.SetUserName(drop.UserName());
  record.SetUserLocation(drop.UserLocation());
  record.SetNodeRecordValueB(drop.NodeRecordValueB());
  record.SetBaudRate(Config().BaudRate());
  record.SetWho1Flag(*drop.At(DropFileRecord::kWho1Flag.offset));
  record.SetStatus(status);
  record.SetActivity(activity);  // the field holds 20 characters
  record.SetSecondsLeft(drop.SecondsLeft());
  record.SetNodeRecordValueA(drop.NodeRecordValueA());
  record.SetConferenceNumber(drop.ConferenceNumber());
  record.SetNodeRecordByte(drop.NodeRecordByte());

  const Text name = StripTrailingBackslash(Config().HomePath()) + "\\NODE." +
                    IntToText(static_cast<int16_t>(Kit().NodeNumber), 0);
  // The node file is advisory: a failed write leaves the session running.
  // The record goes into a new file that then replaces the old one, so a
  // full disk leaves the board the old record rather than an empty file.
  // The new file is made only where nothing stands, so a link put at its
  // name is removed, never written through; one left by a killed door goes
  // the same way.
  const Text fresh = name + "$";
  EraseFile(fresh);
  RecordFile file;
  if (file.CreateNew(fresh, NodeStatusRecord::kSize) != kDosOk) return;
  const bool written = file.Write(record.Data()) == kDosOk && file.Close() == kDosOk;
  if (!written || RenameFile(fresh, name) != kDosOk) EraseFile(fresh);
}

}  // namespace orv
