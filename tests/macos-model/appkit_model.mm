// AppKit as the adapter uses it (the shared application, the alert, the
// workspace and its running applications, events), and the two calls of
// Foundation's NSFileManager that ask the desktop (the home directory and
// whether a file exists). GNUstep's own AppKit is never linked: these classes
// take its place, and their interfaces are the model's own.

#include <string>
#include <vector>

#include "apple_model.hpp"
#include "model_parts.h"

using namespace telmon::macos_model;

namespace {
// Apple's numbers.
constexpr NSInteger kActivationPolicyRegular = 0;
constexpr NSInteger kActivationPolicyAccessory = 1;
constexpr NSInteger kAlertFirstButtonReturn = 1000;
constexpr NSUInteger kEventTypeAppKitDefined = 13;
}  // namespace

// ---- Events: what activation sends the application

@interface NSEvent : TelmonModelObject {
 @public
  NSUInteger _type;
}
@end
@implementation NSEvent
@end

// ---- The shared application

// Apple: activation is asynchronous ("there may be a time lag before the app
// activates"); it reaches the application as an event, and the application is
// active once that event has been sent. The model queues that event on
// activateIgnoringOtherApps: and activates when the adapter sends it.
@interface NSApplication : TelmonModelObject {
 @public
  BOOL _active;
  std::vector<NSEvent*>* _queue;
}
+ (NSApplication*)sharedApplication;
- (BOOL)setActivationPolicy:(NSInteger)policy;
- (void)activateIgnoringOtherApps:(BOOL)flag;
- (BOOL)isActive;
- (NSEvent*)nextEventMatchingMask:(unsigned long long)mask
                        untilDate:(NSDate*)expiration
                           inMode:(NSString*)mode
                          dequeue:(BOOL)dequeue;
- (void)sendEvent:(NSEvent*)event;
@end

namespace {
NSApplication* sharedApplication = nil;
}  // namespace

@implementation NSApplication
+ (NSApplication*)sharedApplication {
  if (sharedApplication == nil) {
    sharedApplication = [[NSApplication alloc] init];
    sharedApplication->_queue = new std::vector<NSEvent*>;
    objectLivesForever(sharedApplication);
  }
  return sharedApplication;
}
- (BOOL)setActivationPolicy:(NSInteger)policy {
  simulation().setActivationPolicy(policy == kActivationPolicyAccessory ? "accessory"
                                   : policy == kActivationPolicyRegular ? "regular"
                                                                        : "prohibited");
  return YES;
}
- (void)activateIgnoringOtherApps:(BOOL)flag {
  if (!flag) contractBroken("activateIgnoringOtherApps: NO would leave the alert behind Resolve");
  simulation().activateIgnoringOtherApps();
  NSEvent* activated = [[NSEvent alloc] init];
  activated->_type = kEventTypeAppKitDefined;
  _queue->push_back(activated);
}
- (BOOL)isActive {
  return _active;
}
// Apple: the next event, or nil once the date has passed. The model's only
// events are activations, so with none queued nothing can come: it answers
// nil at once rather than wait for nothing.
- (NSEvent*)nextEventMatchingMask:(unsigned long long)
                             mask untilDate:(NSDate*)expiration inMode:(NSString*)mode dequeue:(BOOL)dequeue {
  if (expiration == nil || mode == nil) contractBroken("nextEventMatchingMask: needs a date and a mode");
  if (_queue->empty() || (mask & (1ULL << kEventTypeAppKitDefined)) == 0) return nil;
  NSEvent* event = _queue->front();
  if (!dequeue) return [[event retain] autorelease];
  _queue->erase(_queue->begin());
  return [event autorelease];  // the queue's reference
}
- (void)sendEvent:(NSEvent*)event {
  if (event->_type == kEventTypeAppKitDefined) _active = YES;
}
@end

namespace telmon::macos_model {
void resetApplication() {
  if (sharedApplication == nil) return;
  sharedApplication->_active = NO;
  for (NSEvent* event : *sharedApplication->_queue) [event release];
  sharedApplication->_queue->clear();
}
}  // namespace telmon::macos_model

// ---- The alert

@interface TelmonAlertButton : TelmonModelObject
@end
@implementation TelmonAlertButton
@end

@interface NSAlert : TelmonModelObject {
  std::string* _messageText;
  std::string* _informativeText;
  std::vector<std::string>* _buttons;
}
- (void)setMessageText:(NSString*)text;
- (void)setInformativeText:(NSString*)text;
- (id)addButtonWithTitle:(NSString*)title;
- (NSInteger)runModal;
@end

@implementation NSAlert
- (instancetype)init {
  self = [super init];
  _messageText = new std::string;
  _informativeText = new std::string;
  _buttons = new std::vector<std::string>;
  return self;
}
// Apple: the alert keeps copies of its texts.
- (void)setMessageText:(NSString*)text {
  *_messageText = utf8Of(text);
}
- (void)setInformativeText:(NSString*)text {
  *_informativeText = utf8Of(text);
}
// Apple: the button made for the title, which the alert owns.
- (id)addButtonWithTitle:(NSString*)title {
  _buttons->push_back(utf8Of(title));
  return [[[TelmonAlertButton alloc] init] autorelease];
}
// Apple: runs until a button is pressed; the model presses the first at once.
// An alert run while the launcher is not active opens behind the other
// applications, where nobody sees it.
- (NSInteger)runModal {
  if (sharedApplication == nil || !sharedApplication->_active) {
    contractBroken("the alert ran while the launcher was not active: it would open behind Resolve");
  }
  simulation().runAlert(*_messageText, *_informativeText, *_buttons);
  return kAlertFirstButtonReturn;
}
- (void)dealloc {
  delete _messageText;
  delete _informativeText;
  delete _buttons;
  [super dealloc];
}
@end

// ---- The workspace and its running applications

// The bundle URL, as NSRunningApplication hands it out. The adapter only
// passes it back to openURL:, so the model keeps its text.
@interface TelmonModelURL : TelmonModelObject {
 @public
  std::string* _text;
}
@end
@implementation TelmonModelURL
- (void)dealloc {
  delete _text;
  [super dealloc];
}
@end

@interface NSRunningApplication : TelmonModelObject {
 @public
  std::size_t _index;
}
- (NSString*)bundleIdentifier;
- (id)bundleURL;
- (pid_t)processIdentifier;
@end

// Apple's properties follow the Get rule: what they return is not the
// caller's; here it is autoreleased.
@implementation NSRunningApplication
- (NSString*)bundleIdentifier {
  const std::optional<std::string> identifier = simulation().bundleIdentifier(_index);
  return identifier ? [[TelmonModelString newWithUTF8:*identifier] autorelease] : nil;
}
- (id)bundleURL {
  std::optional<std::string> url = simulation().bundleUrl(_index);
  if (!url) return nil;
  TelmonModelURL* made = [[TelmonModelURL alloc] init];
  made->_text = new std::string(std::move(*url));
  return [made autorelease];
}
- (pid_t)processIdentifier {
  return simulation().processIdentifier(_index);
}
@end

@interface NSWorkspace : TelmonModelObject
+ (NSWorkspace*)sharedWorkspace;
- (NSArray*)runningApplications;
- (BOOL)openURL:(id)url;
@end

@implementation NSWorkspace
+ (NSWorkspace*)sharedWorkspace {
  static NSWorkspace* shared = nil;
  if (shared == nil) {
    shared = [[NSWorkspace alloc] init];
    objectLivesForever(shared);
  }
  return shared;
}
// Apple: the running applications, in the workspace's order; Get rule.
- (NSArray*)runningApplications {
  const std::size_t count = simulation().runningApplicationCount();
  std::vector<id> records;
  for (std::size_t index = 0; index < count; ++index) {
    NSRunningApplication* record = [[NSRunningApplication alloc] init];
    record->_index = index;
    records.push_back(record);
  }
  TelmonModelArray* list = [TelmonModelArray newWithItems:records];
  for (id record : records) [record release];
  return [list autorelease];
}
- (BOOL)openURL:(id)url {
  if (url == nil || ![url isKindOfClass:[TelmonModelURL class]]) contractBroken("openURL: was given no bundle URL");
  simulation().openUrl(*((TelmonModelURL*)url)->_text);
  return YES;
}
@end

// ---- Foundation's file manager, where it asks the desktop

@implementation NSFileManager (TelmonModel)
// Apple (macOS 10.12 and later): the home directory as a file URL; GNUstep
// 1.28 lacks it. Made by Foundation's own NSURL, whose -path the adapter reads.
- (NSURL*)homeDirectoryForCurrentUser {
  TelmonModelString* home = [TelmonModelString newWithUTF8:simulation().homeDirectory()];
  NSURL* url = [NSURL fileURLWithPath:home isDirectory:YES];
  [home release];
  return url;
}
// Takes the place of GNUstep's (a category's method wins over the class's own
// in GCC's runtime): the answer is the desktop's, not this machine's.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wobjc-protocol-method-implementation"
- (BOOL)fileExistsAtPath:(NSString*)path {
  if (path == nil) contractBroken("fileExistsAtPath: was given nil");
  return simulation().fileExists(utf8Of(path)) ? YES : NO;
}
#pragma clang diagnostic pop
@end
