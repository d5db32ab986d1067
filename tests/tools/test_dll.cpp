// A library of functions the DLL-call tests call: every argument kind, buffers filled to their edge,
// and the load/stop/end functions of an imported command library. Built as a DLL for the Windows
// builds and as a shared object natively.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#define EXPORT extern "C" __declspec(dllexport)
#define CALL __stdcall
#else
#define EXPORT extern "C" __attribute__((visibility("default")))
#define CALL
#endif

namespace {

// Appends a line to the file named by CX_TEST_DLL_LOG, so that a test can count the calls of the
// functions that run when the library is loaded, stopped and released.
void note(const char* what) {
  const char* path = std::getenv("CX_TEST_DLL_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "ab")) {
    std::fputs(what, f);
    std::fputs("\n", f);
    std::fclose(f);
  }
}

}  // namespace

EXPORT int32_t CALL AddInts(int32_t a, int32_t b) { return a + b; }
EXPORT int32_t CALL Negative() { return -5; }
EXPORT int32_t CALL SetRef(int32_t* p) {
  const int32_t old = *p;
  *p = 7;
  return old;
}
// Fills exactly size characters (no terminator of its own) and returns how many it wrote.
EXPORT int32_t CALL FillA(char* buffer, int32_t size) {
  for (int32_t i = 0; i < size; ++i) buffer[i] = char('a' + i % 26);
  return size;
}
EXPORT int32_t CALL FillW(char16_t* buffer, int32_t size) {
  for (int32_t i = 0; i < size; ++i) buffer[i] = char16_t(u'A' + i % 26);
  return size;
}
EXPORT int32_t CALL LengthA(const char* text) { return int32_t(std::strlen(text)); }
EXPORT int32_t CALL LengthW(const char16_t* text) {
  int32_t n = 0;
  while (text[n]) ++n;
  return n;
}
// Writes "hello" into the buffer and returns its length (the imported command's RESULT length).
EXPORT int32_t CALL Greeting(char* buffer, int32_t value) {
  std::memcpy(buffer, "hello", 5);
  return 5 + 0 * value;
}
EXPORT int32_t CALL SixArgs(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
  return a - b + c - d + e - f;
}
// A function that crashes: it writes through a null pointer.
EXPORT int32_t CALL WriteNull(int32_t value) {
  volatile int32_t* nowhere = nullptr;
  *nowhere = value;
  return value;
}
EXPORT void CALL ImportInit() { note("init"); }
EXPORT void CALL ImportTerm() { note("term"); }
EXPORT void CALL ImportFin() { note("fin"); }
// The image matcher's contract, faulting when the needle's name says so (the guarded call of an
// external library); otherwise no match.
EXPORT int32_t CALL FindMatch(const char*, const char* needle, double, const char*) {
  if (std::strstr(needle, "fault")) {
    int32_t* volatile nowhere = nullptr;  // volatile: the compiler cannot see the fault coming
    return *nowhere;
  }
  return 0;
}
