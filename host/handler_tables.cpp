/*
 * Collects every subsystem's command handler table into one registry at start-up. Each table comes
 * from a function that returns a span of entries, and registerAllHandlers hands them to
 * HandlerRegistry::add one after another. Tables whose subsystems offer no included header are
 * declared in this file instead. The calls run in a fixed order; if two tables ever share a code,
 * HandlerRegistry::add decides which entry counts, so keep that in mind when moving or adding a
 * call.
 */
#include "host/handler_tables.h"

#include "browser/browser_handlers.h"
#include "data/data_handlers.h"
#include "net/net_handlers.h"
#include "desktop/desktop_handlers.h"
#include "system/file_handlers.h"
#include "system/settings_handlers.h"
#include "system/process_handlers.h"

namespace cx::interp {
// Each declaration must match its definition's namespace and signature exactly, or the call below
// finds no definition at link time.
std::span<const HandlerEntry> macroHandlers();
}
namespace cx::vars {
// The vars tables hold the assignment, arithmetic, date, string, regex, format, array and variable
// commands.
std::span<const interp::HandlerEntry> letHandlers();
std::span<const interp::HandlerEntry> arithmeticHandlers();
std::span<const interp::HandlerEntry> dateHandlers();
std::span<const interp::HandlerEntry> stringHandlers();
std::span<const interp::HandlerEntry> regexHandlers();
std::span<const interp::HandlerEntry> formatHandlers();
std::span<const interp::HandlerEntry> arrayHandlers();
std::span<const interp::HandlerEntry> variableHandlers();
}  // namespace cx::vars
namespace cx::dialogs {
// The dialogs tables are split into message boxes, input prompts, dialog definitions and dialog
// runs.
std::span<const interp::HandlerEntry> messageHandlers();
std::span<const interp::HandlerEntry> inputHandlers();
std::span<const interp::HandlerEntry> dialogDefinitionHandlers();
std::span<const interp::HandlerEntry> dialogRunHandlers();
}  // namespace cx::dialogs
namespace cx::desktop {
// These two keyboard tables are declared here, while the other desktop tables come from the
// included desktop header.
std::span<const interp::HandlerEntry> keyboardHandlers();
std::span<const interp::HandlerEntry> keyFeedHandlers();
}  // namespace cx::desktop
namespace cx::ext {
// The ext tables cover the console, timers, the tray, DLL calls, Python and miscellaneous
// commands.
std::span<const interp::HandlerEntry> consoleHandlers();
std::span<const interp::HandlerEntry> timerHandlers();
std::span<const interp::HandlerEntry> trayHandlers();
std::span<const interp::HandlerEntry> dllHandlers();
std::span<const interp::HandlerEntry> pythonHandlers();
std::span<const interp::HandlerEntry> miscHandlers();
}  // namespace cx::ext
namespace cx::events {
std::span<const interp::HandlerEntry> eventHandlers();
}  // namespace cx::events

namespace cx::host {

// The registry must be filled before any script runs, because the interpreter finds every command
// through it.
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
  // The system, net, desktop, data and browser tables come from the included headers rather than
  // the declarations above.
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
  registry.add(net::ftpHandlers());
  registry.add(net::httpHandlers());
  registry.add(net::onlineHandlers());
  registry.add(net::smtpHandlers());
  registry.add(net::pop3Handlers());
  registry.add(net::telnetHandlers());
  registry.add(dialogs::messageHandlers());
  registry.add(dialogs::inputHandlers());
  registry.add(dialogs::dialogDefinitionHandlers());
  registry.add(dialogs::dialogRunHandlers());
  registry.add(desktop::windowCommandHandlers());
  registry.add(desktop::windowWaitHandlers());
  registry.add(desktop::windowListingHandlers());
  registry.add(desktop::mouseHandlers());
  registry.add(desktop::screenHandlers());
  registry.add(desktop::imageHandlers());
  registry.add(desktop::controlHandlers());
  registry.add(desktop::listTreeHandlers());
  registry.add(desktop::accessibilityHandlers());
  registry.add(desktop::screenTextHandlers());
  registry.add(desktop::keyboardHandlers());
  registry.add(desktop::keyFeedHandlers());
  registry.add(ext::consoleHandlers());
  registry.add(ext::timerHandlers());
  registry.add(ext::trayHandlers());
  registry.add(ext::dllHandlers());
  registry.add(ext::pythonHandlers());
  registry.add(ext::miscHandlers());
  registry.add(events::eventHandlers());
  // data::formatHandlers and vars::formatHandlers are different tables in different namespaces,
  // and both are registered.
  registry.add(data::formatHandlers());
  registry.add(data::cryptoHandlers());
  registry.add(data::zipHandlers());
  registry.add(data::csvHandlers());
  registry.add(data::databaseHandlers());
  registry.add(data::workbookHandlers());
  registry.add(browser::instanceHandlers());
  registry.add(browser::pageHandlers());
  registry.add(browser::tagHandlers());
  registry.add(browser::downloadHandlers());
}

}  // namespace cx::host
