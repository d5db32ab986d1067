// DDERequest and DDEPoke against a DDE server of the test's own, in the same thread: the client's
// transactions pump the messages the server needs.
#include <windows.h>

#include <ddeml.h>

#include "platform/processes.h"
#include "script_harness.h"
#include "vars/params.h"

using namespace cx;
using namespace cx::test;

namespace {

// Holds what the callback reads: the instance, the service and topic handles, and the text of the
// last poke.
struct Server {
  DWORD inst = 0;
  HSZ service = nullptr, topic = nullptr;
  std::string poked;
};
// The DDEML callback receives no user pointer, so it reaches the test's Server through this
// pointer, which is set before DdeInitializeW and cleared at the end.
Server* gServer = nullptr;

HDDEDATA CALLBACK serverCallback(UINT type, UINT fmt, HCONV, HSZ hszTopic, HSZ hszItem, HDDEDATA data, ULONG_PTR,
                                 ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      // The returned handle is 1 or 0, so only the Sheet topic connects and OtherTopic is refused.
      return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DdeCmpStringHandles(hszTopic, gServer->topic) == 0));
    case XTYP_REQUEST: {
      if (fmt != CF_TEXT) return nullptr;
      static const char text[] = "caf\xe9 served";  // 8-bit text of the system code page
      // sizeof counts the terminating zero, so the reply reaches the client zero-terminated.
      return DdeCreateDataHandle(gServer->inst, reinterpret_cast<BYTE*>(const_cast<char*>(text)), sizeof text, 0,
                                 hszItem, CF_TEXT, 0);
    }
    case XTYP_POKE: {
      DWORD size = 0;
      const BYTE* bytes = DdeAccessData(data, &size);
      // strnlen stops at the first zero within the data, so a terminator sent along with the text
      // is not kept.
      if (bytes) gServer->poked.assign(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
      DdeUnaccessData(data);
      return reinterpret_cast<HDDEDATA>(static_cast<ULONG_PTR>(DDE_FACK));
    }
  }
  return nullptr;
}

TEST(Dde, RequestAndPokeReachAServer) {
  Server server;
  gServer = &server;
  ASSERT_EQ(DdeInitializeW(&server.inst, serverCallback, APPCLASS_STANDARD, 0), UINT(DMLERR_NO_ERROR));
  server.service = DdeCreateStringHandleW(server.inst, L"CxTestServer", CP_WINUNICODE);
  server.topic = DdeCreateStringHandleW(server.inst, L"Sheet", CP_WINUNICODE);
  ASSERT_TRUE(DdeNameService(server.inst, server.service, nullptr, DNS_REGISTER));

  ScriptHarness h;
  // The system process layer replaces the fake one so that the DDE commands open real
  // conversations with this server.
  h.fp.platform.processes = &platform::systemProcesses();
  h.run("DDERequest>CxTestServer,Sheet,R1C1,v,x\nDDEPoke>CxTestServer,Sheet,R1C1,new value\n"
        "DDERequest>CxTestServer,OtherTopic,R1C1,w,x");
  auto& ctx = *h.interpreter.lastContext();
  // The 8-bit reply is converted from the ANSI code page before it lands in v.
  EXPECT_EQ(vars::resolveParam(ctx, u"v"), platform::fromAnsi("caf\xe9 served"));
  EXPECT_EQ(server.poked, "new value");
  // A refused connection is reported in the variable, without a message.
  EXPECT_EQ(vars::resolveParam(ctx, u"w"), u"DDE_SERVICE_INVALID");
  EXPECT_TRUE(h.messages().empty());

  DdeNameService(server.inst, server.service, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(server.inst, server.service);
  DdeFreeStringHandle(server.inst, server.topic);
  DdeUninitialize(server.inst);
  gServer = nullptr;
}

}  // namespace
