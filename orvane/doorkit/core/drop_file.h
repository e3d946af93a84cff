// DropFileRecord: the caller's data from ORVDOOR.<node> / QTDOOR.<node>
// (1453 bytes), read once and kept current in memory.
#pragma once

#include "orvane/util/record.h"

namespace orv {

// One row for each named field: name, field type, byte offset in the record and, for text, the
// bytes it takes. UserName, for example, fills bytes 0 to 30 and UserLocation starts at 31. The
// offsets are the file's own layout, because the record is read as raw bytes: moving a row's
// offset makes its field read other data. Gaps such as byte 211, and the bytes after 1119, have no
// name here but still belong to the record.
#define ORV_DROP_FILE_FIELDS(X)             \
  X(UserName, TextField, 0, 31)             \
  X(UserLocation, TextField, 31, 31)        \
  X(RealName, TextField, 62, 31)            \
  X(NetName, TextField, 93, 31)             \
  X(UserPassword, TextField, 124, 16)       \
  X(PhoneNumber, TextField, 140, 31)        \
  X(ComputerType, TextField, 171, 31)       \
  X(ConferenceAccess, TextField, 202, 4)    \
  X(ConferenceNumber, Int32Field, 206)      \
  X(PageLength, ByteField, 210)             \
  X(DownloadRatio, ByteField, 212)          \
  X(RatioType, ByteField, 213)              \
  X(SecurityLevel, ByteField, 214)          \
  X(TotalCalls, Int32Field, 215)            \
  X(UploadFiles, Int32Field, 227)           \
  X(DownloadFiles, Int32Field, 231)         \
  X(UploadBytes, DoubleField, 235)          \
  X(DownloadBytes, DoubleField, 243)        \
  X(DownloadUsed, Int32Field, 251)          \
  X(DownloadAllowance, Int32Field, 255)     \
  X(MessagesLeft, Int32Field, 259)          \
  X(MessagesRead, Int32Field, 263)          \
  X(CpsUp, Int32Field, 267)                 \
  X(CpsDown, Int32Field, 271)               \
  X(LastDateOn, TextField, 323, 45)         \
  X(SecondsLeft, Int32Field, 368)           \
  X(NodeRecordValueA, Int32Field, 384)      \
  X(ChatSeconds, Int32Field, 392)           \
  X(LongestChatSeconds, Int32Field, 396)    \
  X(LanguageNumber, ByteField, 400)         \
  X(ProtocolNumber, ByteField, 401)         \
  X(LockedOut, FlagField, 402)              \
  X(Hidden, FlagField, 403)                 \
  X(SentBy, TextField, 405, 100)            \
  X(FlagFBoard, FlagField, 506)             \
  X(Who1Flag, FlagField, 525)               \
  X(TimeLeftBase, TextField, 675, 9)        \
  X(OnlineBaudText, TextField, 684, 7)      \
  X(BaudText, TextField, 691, 42)           \
  X(SysopChatted, FlagField, 737)           \
  X(CarrierLost, FlagField, 740)            \
  X(FlagS, FlagField, 754)                  \
  X(FlagC, FlagField, 755)                  \
  X(StatusDisplayOn, FlagField, 756)        \
  X(CaptureOn, FlagField, 757)              \
  X(FlagF, FlagField, 758)                  \
  X(ChatRequested, FlagField, 760)          \
  X(GraphicsMode, TextField, 761, 4)        \
  X(LocalSession, FlagField, 765)           \
  X(NodeRecordValueB, Int32Field, 1114)     \
  X(DropNodeNumber, ByteField, 1118)        \
  X(NodeRecordByte, ByteField, 1119)

// LoadDropFile clears the shared record, then replaces it whole from a temporary one, so a failed
// read never leaves it half filled. The 1453 has to match the file's record length, since a file
// without one whole record is refused.
class DropFileRecord : public RecordBytes<1453> {
 public:
  // The list is expanded twice, here and in kFieldTable, so the accessors and the table cannot
  // drift apart; a new field needs only its row in the list. The table is static and takes no room
  // in the record.
  ORV_DROP_FILE_FIELDS(ORV_FIELD_ACCESSORS)
  static constexpr FieldInfo kFieldTable[] = {ORV_DROP_FILE_FIELDS(ORV_FIELD_INFO)};
};

}  // namespace orv
