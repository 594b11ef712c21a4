#include <gmock/gmock.h>

#include "base/FailureMessage.h"
#include "base/ModuleState.h"
#include "base/ZelkException.h"
#include "support/RecordingWindowing.h"

namespace {

using testing::Eq;

struct KindCase {
  int kind;
  unsigned message;
};

TEST(FailureMessage, EveryKindMapsToItsMessage) {
  const KindCase cases[] = {
      {FAIL_BINARY_EXTRACT, 2000},   {FAIL_RETURN_NOT_PROPERTY, 2001}, {FAIL_FILE_NOT_FOUND, 2003},
      {FAIL_NO_ENTRY_POINT, 2004},   {FAIL_CORRUPTED_STACK, 2005},     {FAIL_PROPERTY_GET, 2006},
      {FAIL_PROPERTY_SET, 2007},     {FAIL_UNKNOWN_TYPE, 2002},        {FAIL_UNKNOWN_SOURCE, 2008},
      {FAIL_UNKNOWN_TOKEN, 2009},    {FAIL_OUT_NOT_PROPERTY, 2010},    {FAIL_INVALID_FILE_KEY, 2012},
      {FAIL_FILE_KEY_LOCATION, 2013}};
  for (const KindCase& c : cases) EXPECT_THAT(MessageIdForKind(c.kind), Eq(c.message)) << c.kind;
  EXPECT_THAT(MessageIdForKind(13), Eq(2011u));
  EXPECT_THAT(MessageIdForKind(-1), Eq(2011u));
}

struct TextCase {
  unsigned message;
  const char* item;
  const char* expected;
};

TEST(FailureMessage, StringTableHoldsEveryMessage) {
  const TextCase cases[] = {
      {2000, "Dll_.ini", "Failed to extract file 'Dll_.ini' from the binary table."},
      {2001, "R", "Return value 'R' is not a MSI property."},
      {2002, "string", "Unrecognizable data type 'string'."},
      {2003, "C:\\x.dll",
       "File 'C:\\x.dll' can not be found. Make sure the file is on target system or installed already."},
      {2004, "Add", "Can not find the entry point of function 'Add', make sure it is exported."},
      {2005, "Add",
       "The DLL call 'Add' caused a corrupted stack, make sure you have correct number of parameters "
       "and the function uses standard calling convention."},
      {2006, "P", "Failed to retrieve value of the property 'P' from the MSI package."},
      {2007, "P", "Failed to set the value of property 'P'."},
      {2008, "Foo", "Unknown source 'Foo'."},
      {2009, "IN", "Unrecogonizable token 'IN' in DLL_.ini file."},
      {2010, "5", "Argument '5' has an \"out\" direction, but it is not a property."},
      {2011, "", "The DLL being called encountered a problem. "},
      {2012, "K", "File key 'K' is invalid."},
      {2013, "K",
       "Can not find the location of the file under file key 'K', make sure the file is installed "
       "already."},
      {2014, "", "Varnel DLL Custom Action"},
  };
  for (const TextCase& c : cases)
    EXPECT_THAT(std::string(FormatFailureMessage(c.message, c.item).c_str()), Eq(c.expected)) << c.message;
}

TEST(FailureMessage, BoxIsAWarningWithOneButtonUnderTheCaption) {
  RecordingWindowing windowing;
  ShowFailureMessage(2008, "Foo");
  ASSERT_THAT(windowing.boxes.size(), Eq(1u));
  EXPECT_THAT(windowing.boxes[0].text, Eq("Unknown source 'Foo'."));
  EXPECT_THAT(windowing.boxes[0].caption, Eq("Varnel DLL Custom Action"));
  EXPECT_THAT(windowing.boxes[0].style, Eq(static_cast<UINT>(MB_OK | MB_ICONWARNING)));
  EXPECT_THAT(windowing.boxes[0].owner, Eq(nullptr));

  ShowFailureMessage(2008, "");
  EXPECT_THAT(windowing.boxes[1].text, Eq("Unknown source ''."));
}

TEST(FailureMessage, LongItemIsCutToTheRecordAndTheMessageBuffer) {
  std::string item(300, 'x');
  CZelkException failure(FAIL_UNKNOWN_SOURCE, item.c_str());
  EXPECT_THAT(failure.text.Length(), Eq(259u));
  LongText message = FormatFailureMessage(2005, failure.text.c_str());
  EXPECT_THAT(message.Length(), Eq(std::strlen(message.c_str())));
  EXPECT_THAT(std::string(message.c_str()).find(std::string(259, 'x')), testing::Ne(std::string::npos));
}

TEST(FailureMessage, SilentFlagSuppressesTheBox) {
  RecordingWindowing windowing;
  ResetSilentForTests();
  ReportFailure(2008, "Foo");
  SetSilent();
  ReportFailure(2008, "Foo");
  ResetSilentForTests();
  EXPECT_THAT(windowing.boxes.size(), Eq(1u));
}

}  // namespace
