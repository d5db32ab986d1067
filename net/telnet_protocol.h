// The telnet protocol's option negotiation (RFC 854, 1091): separates the data from the commands of
// the stream and answers the server's option requests, offering only the terminal type.
#pragma once
#include <string>

namespace cx::net {

class TelnetProtocol {
 public:
  explicit TelnetProtocol(std::string terminalType) : terminal_(std::move(terminalType)) {}
  // Takes received bytes; appends their data to data and the replies due to the server to reply.
  // A command cut between two reads is kept until the rest arrives.
  void receive(std::string_view bytes, std::string& data, std::string& reply);
  // Data to send, with every byte 255 doubled.
  static std::string escape(std::string_view data);

 private:
  void option(unsigned char verb, unsigned char opt, std::string& reply);

  std::string terminal_;
  std::string pending_;
};

}  // namespace cx::net
