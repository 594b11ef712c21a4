// Functions of the end-to-end module that take structures: they check, at the width they
// are built for, that every field arrived where the C compiler puts it with the value the
// package gave it, and write known values into every field type. Each call journals what it
// found (as the module's other functions do), so that actions of the script show it too.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#define E2E_EXPORT extern "C" __declspec(dllexport)

namespace {

// The layout [Everything] of the structs package, field for field.
struct Everything {
  std::uint32_t size;
  std::int8_t i8;
  std::uint8_t u8;
  std::int16_t i16;
  std::uint16_t u16;
  std::int32_t i32;
  std::uint32_t u32;
  std::int64_t i64;
  std::uint64_t u64;
  void* ptr;
  GUID guid;
  char text[6];
  wchar_t wide[4];
  std::uint8_t bytes[3];
  const char* str;
  const wchar_t* wstr;
};

const GUID kGuid = {0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};

void StructJournal(const char* function, const std::string& details) {
  char journal[MAX_PATH + 1] = "";
  if (!GetEnvironmentVariableA("ZELK_E2E_JOURNAL", journal, sizeof journal)) return;
  char modulePath[MAX_PATH + 1] = "";
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&StructJournal), &module);
  GetModuleFileNameA(module, modulePath, sizeof modulePath);
  std::string line = std::string(function) + "\t" + modulePath + "\t" + details + "\n";
  HANDLE file = CreateFileA(journal, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

// Each field that is not what the package gave names itself.
std::string Mismatches(const Everything* s, std::uintptr_t expectedPtr) {
  std::string wrong;
  auto expect = [&wrong](bool ok, const char* field) {
    if (!ok) wrong += std::string(wrong.empty() ? "" : " ") + field;
  };
  expect(s->size == sizeof(Everything), "size");
  expect(s->i8 == -2, "i8");
  expect(s->u8 == 0xFE, "u8");
  expect(s->i16 == -300, "i16");
  expect(s->u16 == 65000, "u16");
  expect(s->i32 == -70000, "i32");
  expect(s->u32 == 4000000000u, "u32");
  expect(s->i64 == -5000000000LL, "i64");
  expect(s->u64 == UINT64_MAX, "u64");
  expect(reinterpret_cast<std::uintptr_t>(s->ptr) == expectedPtr, "ptr");
  expect(std::memcmp(&s->guid, &kGuid, sizeof kGuid) == 0, "guid");
  expect(std::memcmp(s->text, "a, b.", 6) == 0, "text");
  expect(std::wcscmp(s->wide, L"xyz") == 0, "wide");
  expect(s->bytes[0] == 0x0A && s->bytes[1] == 0xFF && s->bytes[2] == 0, "bytes");
  expect(s->str && std::strcmp(s->str, "open") == 0, "str");
  expect(s->wstr && std::wcscmp(s->wstr, L"Zelk") == 0, "wstr");
  return wrong.empty() ? "ok" : "wrong: " + wrong;
}

}  // namespace

// The package's [Everything] values, from literals (ptr -2147483646) or from properties
// (ptr 0x80000002): 1 when every field holds its value, else 0.
E2E_EXPORT int __stdcall CheckEverything(const Everything* s, int fromProperties) {
  const std::uintptr_t ptr = fromProperties ? static_cast<std::uintptr_t>(0x80000002u)
                                            : static_cast<std::uintptr_t>(static_cast<std::intptr_t>(-2147483646));
  const std::string found = Mismatches(s, ptr);
  StructJournal("CheckEverything", std::to_string(sizeof(Everything)) + " " + found);
  return found == "ok" ? 1 : 0;
}

// Known values into every field; 0 (and nothing written) unless the size field holds the
// structure's size, as a system function checks its cbSize.
E2E_EXPORT int __stdcall FillEverything(Everything* s) {
  if (s->size != sizeof(Everything)) {
    StructJournal("FillEverything", "size " + std::to_string(s->size));
    return 0;
  }
  static const char kStr[] = "from the module";
  s->i8 = -128;
  s->u8 = 255;
  s->i16 = INT16_MIN;
  s->u16 = 0xFFFF;
  s->i32 = INT32_MIN;
  s->u32 = 0xFFFFFFFFu;
  s->i64 = INT64_MIN;
  s->u64 = UINT64_MAX;
  s->ptr = reinterpret_cast<void*>(static_cast<std::intptr_t>(-5));
  s->guid = GUID{0x01234567, 0x89AB, 0xCDEF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
  std::memcpy(s->text, "full!!", 6);  // no terminator
  std::wcscpy(s->wide, L"\u03A9\u03BC\u00E9");
  s->bytes[0] = 0xDE, s->bytes[1] = 0xAD, s->bytes[2] = 0x01;
  s->str = kStr;
  s->wstr = L"\u65E5\u672C wide";
  StructJournal("FillEverything", "filled");
  return 1;
}

// inout: the count goes up by one and the name is replaced by one of the module's texts;
// the name that came in is journaled.
struct Counter {
  std::uint32_t count;
  const char* name;
};

E2E_EXPORT int __stdcall BumpCounter(Counter* counter) {
  StructJournal("BumpCounter", std::to_string(counter->count) + " " + (counter->name ? counter->name : "(null)"));
  counter->count += 1;
  counter->name = "bumped";
  return 1;
}

// Reads the int that the structure's first field points at: a package that puts an address of
// no page there makes the call fault on it.
E2E_EXPORT int __stdcall ReadThroughFirstField(const volatile int* const* s) {
  StructJournal("ReadThroughFirstField", "reading");
  return *s[0];
}

// A wchar[4] field filled to its last unit, without a terminator.
E2E_EXPORT int __stdcall FillWideToTheEnd(wchar_t* field) {
  std::wmemcpy(field, L"abcd", 4);
  StructJournal("FillWideToTheEnd", "filled");
  return 1;
}

// A count of bytes in a 64-bit cell (the upper and lower halves as two words, which either
// width passes alike), as GetDiskFreeSpaceExA writes its ULARGE_INTEGERs; the same negated
// into a signed one.
E2E_EXPORT int __stdcall StoreBytes(std::uint64_t* bytes, std::int64_t* negated, std::uint32_t high,
                                    std::uint32_t low) {
  *bytes = static_cast<std::uint64_t>(high) << 32 | low;
  *negated = -static_cast<std::int64_t>(*bytes);
  StructJournal("StoreBytes", std::to_string(*bytes));
  return 1;
}
