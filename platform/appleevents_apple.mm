// macOS: the quit Apple event, the launch notification and terminate, from Cocoa. Built on
// macOS only.

#include "platform/appleevents.h"

#import <AppKit/AppKit.h>

#include <utility>

namespace {

std::function<void()> g_quitHandler;

} // namespace

@interface PLCQuitHandler : NSObject
- (void)handleQuit:(NSAppleEventDescriptor*)event withReplyEvent:(NSAppleEventDescriptor*)reply;
@end

@implementation PLCQuitHandler
- (void)handleQuit:(NSAppleEventDescriptor*)event withReplyEvent:(NSAppleEventDescriptor*)reply
{
    (void)event;
    (void)reply;
    if (g_quitHandler)
        g_quitHandler();
}
@end

namespace appleevents {

bool hasFinishedLaunching()
{
    return [NSRunningApplication currentApplication].finishedLaunching;
}

void whenFinishedLaunching(std::function<void()> then)
{
    __block id observer = nil;
    __block std::function<void()> pending = std::move(then);
    observer = [[NSNotificationCenter defaultCenter]
        addObserverForName:NSApplicationDidFinishLaunchingNotification
                    object:nil
                     queue:nil
                usingBlock:^(NSNotification*) {
                  [[NSNotificationCenter defaultCenter] removeObserver:observer];
                  pending();
                }];
}

void setQuitEventHandler(std::function<void()> handler)
{
    static PLCQuitHandler* instance =
        [[PLCQuitHandler alloc] init]; // kept for the program's lifetime
    g_quitHandler = std::move(handler);
    [[NSAppleEventManager sharedAppleEventManager] setEventHandler:instance
                                                       andSelector:@selector(handleQuit:
                                                                         withReplyEvent:)
                                                     forEventClass:kCoreEventClass
                                                        andEventID:kAEQuitApplication];
}

void terminateApplication()
{
    [NSApp terminate:nil];
}

void finishLaunching() {}

void sendQuitEvent() {}

} // namespace appleevents
