#pragma once
#include <cstdint>

#include "base/FixedText.h"

// The kinds of failure that the module's own code raises; each maps to one message.
enum FailureKind : std::int32_t {
  FAIL_BINARY_EXTRACT = 0,
  FAIL_RETURN_NOT_PROPERTY = 1,
  FAIL_FILE_NOT_FOUND = 2,
  FAIL_NO_ENTRY_POINT = 3,
  FAIL_CORRUPTED_STACK = 4,
  FAIL_PROPERTY_GET = 5,
  FAIL_PROPERTY_SET = 6,
  FAIL_UNKNOWN_TYPE = 7,
  FAIL_UNKNOWN_SOURCE = 8,
  FAIL_UNKNOWN_TOKEN = 9,
  FAIL_OUT_NOT_PROPERTY = 10,
  FAIL_INVALID_FILE_KEY = 11,
  FAIL_FILE_KEY_LOCATION = 12,
  // What an in-script action was to read or load is not what start-up vouched for. It has
  // no message of its own: it shows message 2011 with the item.
  FAIL_HANDOVER_MISMATCH = 13,
  // An immediate action runs after clean-up in the session: message 2011 with the item.
  FAIL_AFTER_CLEANUP = 14,
};

// The one failure record of the module: raised by value, caught only by the dispatcher
// and start-up. The text names the item concerned and is cut to 259 characters.
struct CZelkException {
  CZelkException(std::int32_t failureKind, const char* itemText) : kind(failureKind), text(itemText) {}

  std::int32_t kind;
  ValueText text;
};

// Message ids of the string table.
constexpr unsigned kMessageCalleeProblem = 2011;  // any failure that is not a CZelkException
constexpr unsigned kMessageCaption = 2014;

// The message that shows a failure of the given kind; 2011 for a kind outside the table.
unsigned MessageIdForKind(std::int32_t kind);
