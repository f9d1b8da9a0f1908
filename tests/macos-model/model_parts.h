// What the model's parts share among themselves (Objective-C++ only).

#pragma once

#include "model_objects.h"
#include "platform/simulated/desktop.hpp"

// The frameworks' C declarations, the same the adapter is compiled with.
#include "apple_availability.h"
#include "apple_c_declarations.h"

namespace telmon::macos_model {

// Type identifiers: Apple documents none of the numbers, only that each CF
// type has its own.
enum : CFTypeID {
  kOtherTypeID = 1,
  kStringTypeID,
  kArrayTypeID,
  kNumberTypeID,
  kBooleanTypeID,
  kAXUIElementTypeID,
  kAXValueTypeID,
  kEventTypeID,
  kRunLoopTypeID,
  kRunLoopTimerTypeID,
};

// A desktop value as the CF object Apple's accessibility service answers
// with, +1: CFString, CFNumber, CFBoolean, CFArray, AXUIElementRef, or an
// AXValueRef holding a CGSize or a CGPoint.
id copyValue(const simulated::Value& value);
// An AXValueRef holding a CGSize or a CGPoint, +1.
id copyAxValue(const simulated::SizeValue& size);
id copyAxValue(const simulated::PointValue& point);
// The element behind an AXUIElementRef; null for anything else.
const std::string* nodeOf(CFTypeRef element);
// An element of `node`, +1.
id newElement(const std::string& node);

// Per-launch state of each part, set back when a launch ends.
void installConstants();
std::vector<std::string> sweepObjects();
void resetRunLoop();
void resetApplication();

}  // namespace telmon::macos_model

// Model classes that answer CFGetTypeID themselves.
@protocol TelmonTyped
- (CFTypeID)telmonTypeID;
@end
