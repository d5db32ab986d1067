#include "host/handler_tables.h"

namespace cx::vars {
std::span<const interp::HandlerEntry> letHandlers();
std::span<const interp::HandlerEntry> arithmeticHandlers();
std::span<const interp::HandlerEntry> dateHandlers();
}  // namespace cx::vars
namespace cx::ext {
std::span<const interp::HandlerEntry> consoleHandlers();
std::span<const interp::HandlerEntry> timerHandlers();
}  // namespace cx::ext

namespace cx::host {

void registerAllHandlers(interp::HandlerRegistry& registry) {
  registry.add(vars::letHandlers());
  registry.add(vars::arithmeticHandlers());
  registry.add(vars::dateHandlers());
  registry.add(ext::consoleHandlers());
  registry.add(ext::timerHandlers());
}

}  // namespace cx::host
