// Without a desktop the transfer status goes to standard error, and only when a person watches it
// there: a terminal. Redirected output stays free of progress lines.
#include <ifaddrs.h>
#include <net/if.h>
#include <unistd.h>

#include <cstdio>

#include "platform/net_status.h"

namespace cx::platform {

namespace {

class PosixNetStatus : public NetStatus {
 public:
  void showStatus(uview caption) override {
    shown_ = isatty(2) == 1;
    caption_ = toUtf8(caption);
  }
  void setStatusText(uview text) override {
    if (!shown_) return;
    std::fprintf(stderr, "\r%s: %s\x1b[K", caption_.c_str(), toUtf8(text).c_str());
    std::fflush(stderr);
  }
  void closeStatus() override {
    if (shown_) std::fputs("\r\x1b[K", stderr);
    shown_ = false;
  }
  // On line when an interface other than loopback is up and running with an address.
  bool connectedToInternet() override {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool on = false;
    for (ifaddrs* a = list; a && !on; a = a->ifa_next) {
      const unsigned f = a->ifa_flags;
      on = a->ifa_addr && (f & IFF_UP) && (f & IFF_RUNNING) && !(f & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return on;
  }

 private:
  bool shown_ = false;
  std::string caption_;
};

}  // namespace

NetStatus& systemNetStatus() {
  static PosixNetStatus status;
  return status;
}

}  // namespace cx::platform
