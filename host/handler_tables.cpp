#include "host/handler_tables.h"

#include "system/file_handlers.h"
#include "system/settings_handlers.h"
#include "system/process_handlers.h"

namespace cx::interp {
std::span<const HandlerEntry> macroHandlers();
}
namespace cx::vars {
std::span<const interp::HandlerEntry> letHandlers();
std::span<const interp::HandlerEntry> arithmeticHandlers();
std::span<const interp::HandlerEntry> dateHandlers();
std::span<const interp::HandlerEntry> stringHandlers();
std::span<const interp::HandlerEntry> regexHandlers();
std::span<const interp::HandlerEntry> formatHandlers();
std::span<const interp::HandlerEntry> arrayHandlers();
std::span<const interp::HandlerEntry> variableHandlers();
}  // namespace cx::vars
namespace cx::desktop {
std::span<const interp::HandlerEntry> waitHandlers();
std::span<const interp::HandlerEntry> keyboardHandlers();
std::span<const interp::HandlerEntry> keyFeedHandlers();
}
namespace cx::ext {
std::span<const interp::HandlerEntry> consoleHandlers();
std::span<const interp::HandlerEntry> timerHandlers();
}  // namespace cx::ext

namespace cx::host {

void registerAllHandlers(interp::HandlerRegistry& registry) {
  registry.add(interp::macroHandlers());
  registry.add(vars::letHandlers());
  registry.add(vars::arithmeticHandlers());
  registry.add(vars::dateHandlers());
  registry.add(vars::stringHandlers());
  registry.add(vars::regexHandlers());
  registry.add(vars::formatHandlers());
  registry.add(vars::arrayHandlers());
  registry.add(vars::variableHandlers());
  registry.add(system::fileTextHandlers());
  registry.add(system::fileCommandHandlers());
  registry.add(system::folderHandlers());
  registry.add(system::iniHandlers());
  registry.add(system::registryHandlers());
  registry.add(system::environmentHandlers());
  registry.add(system::clipboardHandlers());
  registry.add(system::programHandlers());
  registry.add(system::processHandlers());
  registry.add(desktop::waitHandlers());
  registry.add(desktop::keyboardHandlers());
  registry.add(desktop::keyFeedHandlers());
  registry.add(ext::consoleHandlers());
  registry.add(ext::timerHandlers());
}

}  // namespace cx::host
