#pragma once

#include "platform/com/MvError.h"

// Enumerations of the synchronisation, as its callers pass them.
enum SYNC_TASKS : int {
    ST_ICD9 = 0,
    ST_PROC_CODES = 1,
    ST_ENTITIES = 2,
    ST_MASTER_PROV = 3,
    ST_CH_SETTINGS = 4,
};

enum TASK_TYPE : int {
    TT_DOWNLOAD = 0,
    TT_UPDATE = 1,
};

enum APP_LANGUAGE : int {
    LNG_ENGLISH = 0,
    LNG_SPANISH = 1,
};

namespace nuvrel {

// "Error Sending Syncrhonization Request": the post failed or was refused.
constexpr int kErrSendRequest = kObjectErrorBase + 100;
// "Invalid Server Response": the reply is no XML.
constexpr int kErrInvalidResponse = kObjectErrorBase + 101;
// The reply file of an apply could not be had, neither given nor downloaded.
constexpr int kErrNoReplyFile = kObjectErrorBase + 102;
// The reply is XML but no list of rows ("Rows" holding "R" elements).
constexpr int kErrNotRows = kObjectErrorBase + 103;
// A reply row lacks an attribute, or a value does not convert.
constexpr int kErrInvalidUseOfNull = 94;
constexpr int kErrTypeMismatch = 13;

} // namespace nuvrel
