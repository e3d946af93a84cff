// SystemConfig: the node configuration record (CONFIG.<node>, 10000 bytes).
#pragma once

#include "orvane/util/record.h"

namespace orv {

// One list drives both the accessors and kFieldTable, so a field added here appears in both. The
// numbers are the byte offset and, for texts, the bytes of room: BoardName takes 0 to 30 and
// SysopName starts at 31. Offsets are explicit, so the order of entries does not affect the
// layout, and stretches such as 430 to 600 have no name here.
#define ORV_SYSTEM_CONFIG_FIELDS(X)            \
  X(BoardName, TextField, 0, 31)               \
  X(SysopName, TextField, 31, 31)              \
  X(BoardLocation, TextField, 62, 51)          \
  X(SystemPath, TextField, 113, 61)            \
  X(HomePath, TextField, 174, 256)             \
  X(ConfAccessPath, TextField, 601, 122)       \
  X(LogPath, TextField, 723, 122)              \
  X(UartIrqOverride, ByteField, 845)           \
  X(UartVectorOverride, TextField, 846, 4)     \
  X(UartBaseOverride, TextField, 850, 6)       \
  X(CommType, ByteField, 856)                  \
  X(PortNumber, ByteField, 857)                \
  X(BaudRate, Int32Field, 858)                 \
  X(Parity, CharField, 862)                    \
  X(DataBits, ByteField, 863)                  \
  X(StopBits, ByteField, 864)                  \
  X(ModemHangupCommand, TextField, 938, 144)   \
  X(ModemOffHookCommand, TextField, 1082, 256) \
  X(SystemPassword1, TextField, 1458, 16)      \
  X(SystemPassword2, TextField, 1474, 16)      \
  X(NewUserPassword, TextField, 1490, 16)      \
  X(VipPassword, TextField, 1506, 16)          \
  X(AlertFlash, FlagField, 1532)               \
  X(AlertSound, FlagField, 1533)               \
  X(UseAltDropFile, FlagField, 1538)           \
  X(NodeCount, ByteField, 1539)                \
  X(BlankerOn, FlagField, 1541)                \
  X(BlankerDelay, Int16Field, 1542)            \
  X(StatusForeground, ByteField, 1546)         \
  X(StatusBackground, ByteField, 1547)         \
  X(StatusHighlight, ByteField, 1548)          \
  X(MonoScreen, FlagField, 1553)               \
  X(ConfNumberAsPosition, FlagField, 1556)     \
  X(LineMode25, FlagField, 5317)               \
  X(LineMode30, FlagField, 5318)               \
  X(LineMode34, FlagField, 5319)               \
  X(LineMode43, FlagField, 5320)               \
  X(LineMode50, FlagField, 5321)               \
  X(LineMode60, FlagField, 5322)               \
  X(AlertOn, FlagField, 5330)

// Adds no data of its own, just named views of the 10000 bytes in the base, which LoadSystemConfig
// fills straight from the file. A data member added here would not be part of the record on disk.
class SystemConfigRecord : public RecordBytes<10000> {
 public:
  ORV_SYSTEM_CONFIG_FIELDS(ORV_FIELD_ACCESSORS)

  // Text arrays, numbered from 1. Numbers outside the array give an empty
  // text and are never read or written.
  static constexpr int kMacroCount = 20;
  static constexpr int kProtocolCount = 20;  // up to the language paths
  static constexpr int kLanguageCount = 5;
  static constexpr FieldInfo kSysopMacros{"SysopMacros", FieldKind::kText, 2313, 66, kMacroCount, 66, 1};
  // Slot 1 starts one 31-byte step past 4028, at 4059, and slot 20 ends at 4678. A 21st would run
  // to 4709 and into LanguagePaths at 4704.
  static constexpr FieldInfo kProtocolNames{"ProtocolNames", FieldKind::kText, 4028 + 31, 31,
                                            kProtocolCount, 31, 1};
  static constexpr FieldInfo kLanguagePaths{"LanguagePaths", FieldKind::kText, 4704, 61,
                                            kLanguageCount, 61, 1};

  Text SysopMacro(int n) const { return ArrayText(kSysopMacros, n); }
  Text ProtocolName(int n) const { return ArrayText(kProtocolNames, n); }
  Text LanguagePath(int n) const { return ArrayText(kLanguagePaths, n); }
  void SetSysopMacro(int n, const Text& t) { SetArrayText(kSysopMacros, n, t); }
  void SetProtocolName(int n, const Text& t) { SetArrayText(kProtocolNames, n, t); }
  void SetLanguagePath(int n, const Text& t) { SetArrayText(kLanguagePaths, n, t); }

  Text ArrayText(const FieldInfo& f, int n) const {
    // LanguagePath(3) reads at 4704 + 2 * 61 = 4826; 0 and 6 fail this test and give an empty
    // text.
    if (n < f.first || n >= f.first + f.count) return {};
    return Get(TextField{f.offset + (n - f.first) * f.stride, f.room});
  }
  void SetArrayText(const FieldInfo& f, int n, const Text& t) {
    // Same bounds as the getter: without them a number past the end would write over whatever
    // bytes follow the array.
    if (n < f.first || n >= f.first + f.count) return;
    Set(TextField{f.offset + (n - f.first) * f.stride, f.room}, t);
  }

  // No comma stands after the macro, so ORV_FIELD_INFO has to end each entry with its own.
  static constexpr FieldInfo kFieldTable[] = {ORV_SYSTEM_CONFIG_FIELDS(ORV_FIELD_INFO) kSysopMacros,
                                              kProtocolNames, kLanguagePaths};
};

}  // namespace orv
