// macOS: the display is kept awake by an IOKit power assertion. Built on macOS only.

#include "platform/macpower.h"

#include <CoreFoundation/CoreFoundation.h>
#include <IOKit/pwr_mgt/IOPMLib.h>

namespace macpower {

namespace {

CFStringRef toCFString(const QString& s)
{
    return s.toCFString(); // the caller releases it
}

} // namespace

int createAssertion(const QString& type, std::uint32_t level, const QString& name, AssertionId* id)
{
    const CFStringRef cfType = toCFString(type);
    const CFStringRef cfName = toCFString(name);
    IOPMAssertionID assertion = 0;
    const IOReturn result = IOPMAssertionCreateWithName(
        cfType, static_cast<IOPMAssertionLevel>(level), cfName, &assertion);
    CFRelease(cfType);
    CFRelease(cfName);
    if (result == kIOReturnSuccess)
        *id = assertion;
    return result == kIOReturnSuccess ? kSuccess : static_cast<int>(result);
}

int releaseAssertion(AssertionId id)
{
    const IOReturn result = IOPMAssertionRelease(id);
    return result == kIOReturnSuccess ? kSuccess : static_cast<int>(result);
}

std::vector<HeldAssertion> heldAssertions()
{
    return {};
}

void failNextCreate(int) {}

} // namespace macpower
