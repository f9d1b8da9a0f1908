// The Accessibility API (HIServices) as the adapter uses it: the permission,
// application elements, attribute reads and writes, actions and AXValues.
// Result codes are Apple's AXError values; the desktop says which one each
// read, write or action answers.

#include <functional>
#include <limits>

#include "apple_model.hpp"
#include "model_parts.h"

using namespace telmon::macos_model;

namespace {
// AXError's "illegal argument": what the service answers for a reference that
// is not an element, or a value of a kind it does not take.
constexpr AXError kAXErrorIllegalArgument = static_cast<AXError>(-25201);
// AXValueType's numbers, as in Apple's AXValue.h.
constexpr UInt32 kPointType = 1;
constexpr UInt32 kSizeType = 2;
}  // namespace

@interface TelmonAXUIElement : TelmonModelObject <TelmonTyped> {
 @public
  std::string* _node;
}
@end
@implementation TelmonAXUIElement
- (CFTypeID)telmonTypeID {
  return kAXUIElementTypeID;
}
// As the service's elements: two references to one element of one process
// are equal (CFEqual), though each read makes a new one.
- (BOOL)isEqual:(id)other {
  if (![other isKindOfClass:[TelmonAXUIElement class]]) return NO;
  const std::string* otherNode = ((TelmonAXUIElement*)other)->_node;
  return _node != nullptr && otherNode != nullptr && *_node == *otherNode;
}
- (NSUInteger)hash {
  return _node == nullptr ? 0 : std::hash<std::string>{}(*_node);
}
- (void)dealloc {
  delete _node;
  [super dealloc];
}
@end

@interface TelmonAXValue : TelmonModelObject <TelmonTyped> {
 @public
  UInt32 _type;
  double _first;   // width or x
  double _second;  // height or y
}
@end
@implementation TelmonAXValue
- (CFTypeID)telmonTypeID {
  return kAXValueTypeID;
}
@end

namespace telmon::macos_model {

id newElement(const std::string& node) {
  TelmonAXUIElement* element = [[TelmonAXUIElement alloc] init];
  element->_node = new std::string(node);
  return element;
}

const std::string* nodeOf(CFTypeRef ref) {
  id object = (__bridge id)ref;
  if (object == nil || ![object isKindOfClass:[TelmonAXUIElement class]]) return nullptr;
  return ((TelmonAXUIElement*)object)->_node;
}

namespace {
id newAxValue(UInt32 type, double first, double second) {
  TelmonAXValue* value = [[TelmonAXValue alloc] init];
  value->_type = type;
  value->_first = first;
  value->_second = second;
  return value;
}
}  // namespace

id copyAxValue(const simulated::SizeValue& size) { return newAxValue(kSizeType, size.width, size.height); }
id copyAxValue(const simulated::PointValue& point) { return newAxValue(kPointType, point.x, point.y); }

}  // namespace telmon::macos_model

namespace {
std::string nameOf(CFStringRef name, const char* call) {
  if (name == nullptr) contractBroken(std::string(call) + " was given no name");
  return utf8Of((__bridge NSString*)name);
}
}  // namespace

extern "C" {

Boolean AXIsProcessTrusted(void) { return simulation().isProcessTrusted() ? 1 : 0; }

// Apple: "the caller is responsible for releasing" it; made for any pid.
AXUIElementRef AXUIElementCreateApplication(pid_t pid) {
  return (__bridge AXUIElementRef)newElement(simulation().applicationElement(pid));
}

// Apple: on success the caller owns the value (the Create/Copy rule). What
// the out slot holds after an error is the desktop's to say: a service may
// store a value beside an error, and the caller must release it then too.
AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef* value) {
  const std::string* node = nodeOf(element);
  if (node == nullptr || value == nullptr) return kAXErrorIllegalArgument;
  const telmon::simulated::ProgrammedRead read =
      simulation().readAttribute(*node, nameOf(attribute, "AXUIElementCopyAttributeValue"));
  if (read.value) *value = (__bridge CFTypeRef)copyValue(*read.value);
  return static_cast<AXError>(read.code);
}

AXError AXUIElementPerformAction(AXUIElementRef element, CFStringRef action) {
  const std::string* node = nodeOf(element);
  if (node == nullptr) return kAXErrorIllegalArgument;
  return static_cast<AXError>(simulation().performAction(*node, nameOf(action, "AXUIElementPerformAction")));
}

// The value is borrowed: the service copies what it needs. The model takes
// the kinds the launcher writes, a CFBoolean and a CFString.
AXError AXUIElementSetAttributeValue(AXUIElementRef element, CFStringRef attribute, CFTypeRef value) {
  const std::string* node = nodeOf(element);
  if (node == nullptr || value == nullptr) return kAXErrorIllegalArgument;
  telmon::simulated::Value written;
  if (CFGetTypeID(value) == CFBooleanGetTypeID()) {
    written.content = value == kCFBooleanTrue;
  } else if (CFGetTypeID(value) == CFStringGetTypeID()) {
    written.content = utf8Of((__bridge NSString*)value);
  } else {
    return kAXErrorIllegalArgument;
  }
  return static_cast<AXError>(
      simulation().writeAttribute(*node, nameOf(attribute, "AXUIElementSetAttributeValue"), written));
}

CFTypeID AXUIElementGetTypeID(void) { return kAXUIElementTypeID; }
CFTypeID AXValueGetTypeID(void) { return kAXValueTypeID; }

// Apple: true and the structure filled when the value holds that type; false
// otherwise. Apple does not promise to leave the structure alone on false, so
// the model fills it with NaNs then: an adapter relying on it is caught.
Boolean AXValueGetValue(AXValueRef value, AXValueType theType, void* valuePtr) {
  const auto type = static_cast<UInt32>(theType);
  if (valuePtr == nullptr || (type != kSizeType && type != kPointType)) {
    contractBroken("AXValueGetValue: the model knows sizes and points only");
  }
  // CGSize and CGPoint are both two CGFloats.
  CGFloat* pair = static_cast<CGFloat*>(valuePtr);
  id object = (__bridge id)value;
  if (object == nil || ![object isKindOfClass:[TelmonAXValue class]] || ((TelmonAXValue*)object)->_type != type) {
    pair[0] = pair[1] = std::numeric_limits<CGFloat>::quiet_NaN();
    return 0;
  }
  const TelmonAXValue* held = (TelmonAXValue*)object;
  pair[0] = static_cast<CGFloat>(held->_first);
  pair[1] = static_cast<CGFloat>(held->_second);
  return 1;
}

}  // extern "C"
