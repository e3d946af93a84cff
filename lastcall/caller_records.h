// The board's call log and node statistics records, as the board writes them.
#pragma once

#include "orvane/util/record.h"

namespace orv {

// LASTCALL.DAT: one 170-byte record per call, the newest last.
#define ORV_LAST_CALLER_FIELDS(X)       \
  X(Node, ByteField, 0)                 \
  X(UserName, TextField, 1, 31)         \
  X(Location, TextField, 32, 40)        \
  X(LoginTime, TextField, 72, 9)        \
  X(LogoutTime, TextField, 81, 6)       \
  X(BaudText, TextField, 97, 41)        \
  X(StarValue, Int32Field, 138)         \
  X(Downloaded, FlagField, 142)         \
  X(Uploaded, FlagField, 143)           \
  X(FlagW, FlagField, 144)              \
  X(ReadMsgs, FlagField, 145)           \
  X(WantedChat, FlagField, 146)         \
  X(ChatSysop, FlagField, 147)          \
  X(Unlisted, FlagField, 149)           \
  X(LostCarrier, FlagField, 152)        \
  X(FlagH, FlagField, 153)              \
  X(DownloadCount, Int16Field, 154)     \
  X(UploadCount, Int16Field, 156)       \
  X(DownloadBytes, Int32Field, 158)     \
  X(UploadBytes, Int32Field, 162)       \
  X(OnlineSeconds, Int32Field, 166)

// One field list feeds both the accessors and kFieldTable, so the two cannot drift apart. The text
// fields lie end to end at first: UserName takes 31 bytes from 1, so Location starts at 32. Bytes
// 87 to 96, 148, 150 and 151 belong to no field. OnlineSeconds fills 166 to 169, the end of the
// 170 bytes.
class LastCallerRecord : public RecordBytes<170> {
 public:
  ORV_LAST_CALLER_FIELDS(ORV_FIELD_ACCESSORS)
  static constexpr FieldInfo kFieldTable[] = {ORV_LAST_CALLER_FIELDS(ORV_FIELD_INFO)};
};

// BBS<n>.DAT: the statistics of node n in its first 350-byte record.
#define ORV_NODE_STATS_FIELDS(X)             \
  X(Calls, Int16Field, 10)                   \
  X(Downloads, Int16Field, 14)               \
  X(Uploads, Int16Field, 16)                 \
  X(DownloadBytes, Int32Field, 18)           \
  X(UploadBytes, Int32Field, 22)             \
  X(OnlineSeconds, Int32Field, 100)          \
  X(CallsYesterday, Int16Field, 104)         \
  X(RecordDownloadBytes, Int32Field, 114)    \
  X(RecordUploadBytes, Int32Field, 118)      \
  X(RecordCalls, Int16Field, 130)            \
  X(RecordDownloads, Int16Field, 136)        \
  X(RecordUploads, Int16Field, 138)          \
  X(RecordOnlineSeconds, Int32Field, 152)

// Built the same way from its own list. The fields cover only part of the record: Calls takes
// bytes 10 and 11, 12 and 13 have no name here, and the last field ends at byte 155 of 350. The
// size must stay 350 all the same, because ReadTotals opens the file with kSize and reads a whole
// record into Data().
class NodeStatsRecord : public RecordBytes<350> {
 public:
  ORV_NODE_STATS_FIELDS(ORV_FIELD_ACCESSORS)
  static constexpr FieldInfo kFieldTable[] = {ORV_NODE_STATS_FIELDS(ORV_FIELD_INFO)};
};

}  // namespace orv
