/*
 * Speaks the Telnet byte protocol over a raw connection. receive appends new bytes to pending_,
 * passes plain data out with doubled IAC undone, and builds replies to option negotiation through
 * option and to a terminal-type request using terminal_. An incomplete command at the end of a
 * chunk stays in pending_ for the next call. escape doubles each IAC byte in outgoing data so the
 * server reads it as data.
 */
#include "net/telnet_protocol.h"

namespace cx::net {

namespace {
constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char OPT_ECHO = 1, OPT_SGA = 3, OPT_TTYPE = 24;
constexpr unsigned char TTYPE_IS = 0, TTYPE_SEND = 1;
}  // namespace

std::string TelnetProtocol::escape(std::string_view data) {
  std::string out;
  out.reserve(data.size());
  for (char c : data) {
    out += c;
    if (static_cast<unsigned char>(c) == IAC) out += c;
  }
  return out;
}

void TelnetProtocol::option(unsigned char verb, unsigned char opt, std::string& reply) {
  auto send = [&](unsigned char v) {
    reply += char(IAC);
    reply += char(v);
    reply += char(opt);
  };
  switch (verb) {
    // Terminal type is the only option offered on our side. The server may echo and suppress
    // go-ahead; every other option is refused, and DONT or WONT is acknowledged in kind.
    case DO: send(opt == OPT_TTYPE ? WILL : WONT); break;
    case WILL: send(opt == OPT_ECHO || opt == OPT_SGA ? DO : DONT); break;
    case DONT: send(WONT); break;
    case WONT: send(DONT); break;
    default: break;
  }
}

void TelnetProtocol::receive(std::string_view bytes, std::string& data, std::string& reply) {
  pending_.append(bytes);
  size_t i = 0;
  const std::string& s = pending_;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c != IAC) {
      data += char(c);
      ++i;
      continue;
    }
    if (i + 1 >= s.size()) break;  // the rest of the command comes later
    const unsigned char verb = static_cast<unsigned char>(s[i + 1]);
    if (verb == IAC) {
      data += char(IAC);
      i += 2;
    } else if (verb >= WILL && verb <= DONT) {
      if (i + 2 >= s.size()) break;
      option(verb, static_cast<unsigned char>(s[i + 2]), reply);
      i += 3;
    } else if (verb == SB) {
      // A subnegotiation waits until its IAC SE has arrived; only a terminal-type SEND request
      // gets an answer.
      const size_t end = s.find(std::string{char(IAC), char(SE)}, i + 2);
      if (end == std::string::npos) break;
      if (end >= i + 4 && static_cast<unsigned char>(s[i + 2]) == OPT_TTYPE &&
          static_cast<unsigned char>(s[i + 3]) == TTYPE_SEND) {
        reply += std::string{char(IAC), char(SB), char(OPT_TTYPE), char(TTYPE_IS)} + terminal_ +
                 std::string{char(IAC), char(SE)};
      }
      i = end + 2;
    } else {
      i += 2;  // a command without an option (NOP, GA, ...)
    }
  }
  pending_.erase(0, i);
}

}  // namespace cx::net
