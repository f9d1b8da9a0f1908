// Quartz keyboard events as the adapter uses them: made, posted to one
// process, released.

#include "apple_model.hpp"
#include "model_parts.h"

using namespace telmon::macos_model;

@interface TelmonCGEvent : TelmonModelObject <TelmonTyped> {
 @public
  CGKeyCode _key;
  bool _down;
}
@end
@implementation TelmonCGEvent
- (CFTypeID)telmonTypeID {
  return kEventTypeID;
}
@end

extern "C" {

// Apple: a new event the caller releases, or NULL when none could be made.
CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef, CGKeyCode virtualKey, bool keyDown) {
  if (!simulation().createKeyEvent(virtualKey, keyDown)) return nullptr;
  TelmonCGEvent* event = [[TelmonCGEvent alloc] init];
  event->_key = virtualKey;
  event->_down = keyDown;
  return (__bridge CGEventRef)event;
}

// Apple: posts the event to that process; there is no result. The event stays
// the caller's to release.
void CGEventPostToPid(pid_t pid, CGEventRef eventRef) {
  id object = (__bridge id)eventRef;
  if (object == nil || ![object isKindOfClass:[TelmonCGEvent class]]) contractBroken("CGEventPostToPid: no event");
  const TelmonCGEvent* event = (TelmonCGEvent*)object;
  // A desktop on which posting fails is not one macOS can be: the call cannot say so.
  if (simulation().postKeyEvent(pid, event->_key, event->_down) != 0) {
    contractBroken("CGEventPostToPid has no result, so a desktop cannot refuse a posted event on macOS");
  }
}

}  // extern "C"
