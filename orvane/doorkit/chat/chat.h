// Sysop chats: line chat (F1, F2) and split chat (F3).
#pragma once

#include "orvane/doorkit/chat/line_chat.h"
#include "orvane/doorkit/chat/split_chat.h"
