/*
 * Chooses the printer that DevicePrinter forwards to from the target's first character, handing
 * each kind just the settings it uses.
 */
#include "platform/printer.h"

namespace trevol {
namespace {

std::unique_ptr<PrinterPort> printerOfKind(const std::string& target, PrinterCommandLimits limits,
                                           WaitTick whileWaiting, PrinterRefusal refuse) {
  // "|cat" runs "cat", without the bar; "/dev/lp0" is passed on whole.
  if (target.starts_with('|')) {
    return std::make_unique<CommandPrinter>(target.substr(1), std::move(limits), std::move(whileWaiting));
  }
  return std::make_unique<DeviceFilePrinter>(target, std::move(refuse));
}

}  // namespace

DevicePrinter::DevicePrinter(const std::string& target, PrinterCommandLimits limits, WaitTick whileWaiting,
                             PrinterRefusal refuse)
    : kind_(printerOfKind(target, std::move(limits), std::move(whileWaiting), std::move(refuse))) {}

}  // namespace trevol
